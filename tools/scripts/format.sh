#!/usr/bin/env bash
# Lays out every source file. With --check it only reports those that differ.
set -euo pipefail
cd "$(dirname "$0")/../.."

mode=(-i)
[[ ${1:-} == --check ]] && mode=(--dry-run --Werror)
find src tests tools \( -name '*.h' -o -name '*.cpp' \) -print0 | xargs -0 -n 40 -P "$(nproc)" clang-format-19 "${mode[@]}"
