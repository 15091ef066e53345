#!/usr/bin/env bash
# Fails, naming each file, when a C++ file of the tree differs from what clang-format makes of it
# with the root .clang-format. `scripts/lib/check_format.sh --fix` formats them in place.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ULMORA_ROOT"

files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h'
    else
        find backend bench src tests tools -name '*.cpp' -o -name '*.h'
    fi
}

if [[ "${1:-}" == "--fix" ]]; then
    files | xargs -r -n 50 clang-format -i --style=file
    exit 0
fi

report=$(mktemp)
trap 'rm -f "$report"' EXIT
# clang-format names each file that it would change, with the lines, on standard error.
if ! files | xargs -r -P "$(ulmora_jobs)" -n 25 clang-format --style=file --dry-run --Werror 2>"$report"; then
    echo "These files are not formatted by .clang-format (scripts/lib/check_format.sh --fix formats them):" >&2
    grep -o '^[^:]*\.\(cpp\|h\):' "$report" | sort -u | sed 's/:$//; s/^/  /' >&2
    exit 1
fi
echo "Every C++ file is formatted by .clang-format."
