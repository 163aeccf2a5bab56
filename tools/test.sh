#!/usr/bin/env bash
# The README's test command: installs what is needed, builds (warnings are errors), and runs
# every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh -DARVIK_WERROR=ON
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 900
