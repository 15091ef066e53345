# Shared by scripts/run, scripts/test and scripts/backend.
ULMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Installs every package of scripts/lib/packages.txt that is not installed yet.
ulmora_ensure_packages() {
    local missing=()
    local pkg
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done < "$ULMORA_ROOT/scripts/lib/packages.txt"
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [[ $(id -u) -ne 0 ]] && sudo="sudo"
        # scripts/run and scripts/test may start side by side, or beside another use of apt: each
        # waits for the package manager's locks rather than failing on them.
        local wait=(-o DPkg::Lock::Timeout=900)
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" update -q
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
    fi
}

ulmora_jobs() { # ULMORA_JOBS overrides the core count (several builds sharing one machine)
    if [[ -n "${ULMORA_JOBS:-}" ]]; then echo "$ULMORA_JOBS"; else nproc 2>/dev/null || echo 2; fi
}
ulmora_test_jobs() { # tests spend much of their time waiting on the local back end: two per core
    echo $(($(ulmora_jobs) * 2))
}
