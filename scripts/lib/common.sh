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
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

ulmora_jobs() { # ULMORA_JOBS overrides the core count (several builds sharing one machine)
    if [[ -n "${ULMORA_JOBS:-}" ]]; then echo "$ULMORA_JOBS"; else nproc 2>/dev/null || echo 2; fi
}
