#!/usr/bin/env bash
# Builds the MLS engine's fuzz target with clang (libFuzzer, ASan, UBSan)
# and runs it for a bounded time, seeded with valid messages of real states.
# Any crash, sanitizer report, leak or malformed reply fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "ok installed"; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi
seconds="${TAVIK_FUZZ_SECONDS:-60}"
build="${TAVIK_FUZZ_BUILD:-build-fuzz}"
cmake -S tests/mls_engine/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$build" -j "$(nproc)"
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
TAVIK_FUZZ_SEED_DIR="$corpus" "$build/mls_engine_fuzz" -max_total_time="$seconds" -max_len=16384 \
  -rss_limit_mb=4096 -timeout=30 -print_final_stats=1 "$corpus"
