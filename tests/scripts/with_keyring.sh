#!/bin/sh
# Runs one test process with a keyring of its own: a private D-Bus session, an
# unlocked gnome-keyring and fresh home folders, so cases that run side by side
# never see each other's secrets or files. Listing the cases needs none of it.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  dbus-run-session -- sh -c '
    printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    exec "$@"' sh "$@"
