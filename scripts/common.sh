# Sourced by the other scripts. Leaves them in the project's root.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

install_missing_packages() {
  local package missing=() as_root=()
  for package in $(sed 's/#.*//' scripts/packages.txt); do
    dpkg-query -W -f '${db:Status-Status}\n' "$package" 2>/dev/null | grep -x installed >/dev/null || missing+=("$package")
  done
  ((${#missing[@]})) || return 0

  echo "Installing ${missing[*]}"
  ((EUID == 0)) || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -qq --no-install-recommends "${missing[@]}"
}

# quietly COMMAND...: shows the output only when the command fails.
quietly() {
  local output
  output=$("$@" 2>&1) || { echo "$output" >&2; return 1; }
}

# configure PRESET
configure() {
  install_missing_packages
  quietly cmake --preset "$1"
}

# build PRESET [TARGET...]
build() {
  configure "$1"
  echo "Building $1 ..." >&2
  quietly cmake --build --preset "$1" ${2:+--target "${@:2}"} -- --quiet -k 4
}

# Sets $scratch to a new folder that is removed when the script ends.
make_scratch() {
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
}

# with_simulator COMMAND...: runs the command with the port of a new simulator as its last argument.
with_simulator() (
  exec {output}< <(exec build/release/tools/simulator/simulator)
  simulator=$!
  trap 'kill "$simulator"' EXIT
  read -r port <&"$output" && "$@" "$port"
)
