#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (GL and window tests under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELLUMA_WERROR=ON
cmake --build build -j"$jobs"
cd build
# The tests get a temporary folder of their own, which must be empty when they are done.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
# A test that hangs fails after five minutes; every test runs once and a failure counts.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$jobs" --timeout 300
# The same tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
bash ../scripts/sanitizer_test.sh
if [ -n "$(ls -A "$scratch")" ]; then
  echo "The tests left these in the temporary folder:" >&2
  ls -A "$scratch" >&2
  exit 1
fi
