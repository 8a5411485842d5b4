#!/usr/bin/env bash
# check-format.sh FILE...: checks the files against .clang-format without
# changing them. On failure, names the files that are not formatted and the
# files it checked. Run through the format-check target, which passes the
# format target's file list.
set -uo pipefail

if [ $# -eq 0 ]; then
    echo "check-format: no files given, nothing checked" >&2
    exit 1
fi
report=$(clang-format --dry-run -Werror "$@" 2>&1)
status=$?
if [ $status -eq 0 ]; then
    echo "check-format: $# files are formatted"
    exit 0
fi
bad=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -z "$bad" ]; then
    printf '%s\n' "$report" >&2 # clang-format itself failed
    exit $status
fi
{
    echo "check-format: these files are not formatted (cmake --build <build> --target format fixes them):"
    printf '  %s\n' $bad
    echo "check-format: checked $# files:"
    printf '  %s\n' "$@"
} >&2
exit 1
