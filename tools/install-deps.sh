#!/usr/bin/env bash
# Installs what Glucolamp needs, when something is missing: as root directly, as another user
# through sudo (which then asks for the password), and only then.
# Usage: tools/install-deps.sh [--tests]
# - without an option: what building and running needs (tools/packages.txt);
# - --tests: that and what the tests need (tools/packages-test.txt), with the Russian locale.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

source "$here/as-root.sh"

lists=("$here/packages.txt")
tests=0
if [[ ${1:-} == --tests ]]; then
  lists+=("$here/packages-test.txt")
  tests=1
fi
mapfile -t wanted < <(cat "${lists[@]}" | grep -v -E '^\s*(#|$)')
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The number tests run under a Russian locale, as a Qt application does.
if ((tests)) && ! locale -a 2>/dev/null | grep -qi '^ru_RU.utf8$'; then
  as_root localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
