#!/usr/bin/env bash
# Fails, naming each line, when the program's code reads the wall clock itself rather than the
# program's clock (src/platform/clock/), which tests and tools can set. The session's token expiry
# is the authentication service's moment and is compared with the real time (supabase_auth.cpp).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

pattern='QDate::currentDate|QDateTime::currentDateTime|QDateTime::current(M)?SecsSinceEpoch|QTime::currentTime'
pattern+='|system_clock|\btime\(nullptr\)|\btime\(NULL\)|\blocaltime(_r)?\('
found=$(grep -rnE "$pattern" src --include='*.cpp' --include='*.h' |
    grep -v -e '^src/platform/clock/' -e '^src/platform/supabase/supabase_auth\.cpp:' || true)
if [[ -n "$found" ]]; then
    echo "These lines read the wall clock; ask Clock (platform/clock/clock.h) instead:" >&2
    sed 's/^/  /' <<<"$found" >&2
    exit 1
fi
echo "Only the program's clock reads the wall clock."
