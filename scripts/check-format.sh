#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from what clang-format-14 makes of it (.clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' '*.c' | grep -v '/corpus/' | xargs clang-format-14 --dry-run --Werror
