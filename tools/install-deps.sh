#!/usr/bin/env bash
# Installs what Glucolamp needs to build, run and test, when something is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/packages.txt")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The number tests run under a Russian locale, as a Qt application does.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU.utf8$'; then
  if [[ $(id -u) -eq 0 ]]; then localedef -i ru_RU -f UTF-8 ru_RU.UTF-8; fi
fi
