#!/usr/bin/env bash
# install-deps.sh SECTION...: installs the Debian packages of the named sections of
# deps/debian-packages.txt ("engine", "tests") that are not installed yet.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
list="$root/deps/debian-packages.txt"
(($#)) || { echo "usage: install-deps.sh SECTION... (the sections of $list)" >&2; exit 2; }
for section in "$@"; do
  grep -qx "\[$section\]" "$list" || { echo "install-deps.sh: $list has no section [$section]" >&2; exit 2; }
done
# The package lines of the sections asked for, without comments and blanks.
mapfile -t wanted < <(awk -v sections=" $* " '
  { sub(/#.*/, ""); gsub(/[[:space:]]/, "") }
  /^\[.*\]$/ { inside = index(sections, " " substr($0, 2, length($0) - 2) " ") > 0; next }
  inside && $0 != "" { print }' "$list")
# One query for the whole list: a query per package took seconds on every run.
declare -A installed=()
while read -r name status; do
  [[ $status == "install ok installed" ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null)
missing=()
for p in "${wanted[@]}"; do
  [[ -n ${installed[$p]:-} ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
