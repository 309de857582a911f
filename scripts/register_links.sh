#!/usr/bin/env bash
# Registers the built program for the user as the handler of its two link
# schemes (the browser's return from a web sign-in, the desktop widgets' deep
# links), so a click on such a link starts it or hands the link to it.
set -euo pipefail
cd "$(dirname "$0")/.."
program="$(pwd)/build/src/app/tavik"
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
sed "s|^Exec=tavik %u$|Exec=\"$program\" %u|" packaging/tavik.desktop > "$apps/tavik.desktop"
if command -v update-desktop-database >/dev/null; then update-desktop-database "$apps" || true; fi
if command -v xdg-mime >/dev/null; then
  xdg-mime default tavik.desktop x-scheme-handler/tavik-native x-scheme-handler/tavik-widget || true
fi
