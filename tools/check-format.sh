#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format (.clang-format) makes of it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- 'Source/*.cpp' 'Source/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h')

if ! clang-format --dry-run --Werror "${files[@]}" 2> /tmp/mivo-format.$$; then
    grep -E '^[^ ].*(warning|error):' /tmp/mivo-format.$$ | cut -d: -f1 | sort -u | sed 's/^/format: differs from clang-format: /'
    rm -f /tmp/mivo-format.$$
    echo "format: run clang-format -i on the files above"
    exit 1
fi

rm -f /tmp/mivo-format.$$
echo "format: ${#files[@]} files as clang-format writes them"
