#!/usr/bin/env bash
# The packaging stage of the tests: Glucolamp as a packager builds it and as a user installs it.
# - tools/package.sh: the plain Release build (warnings not as errors) and the Debian package;
# - `cmake --install` into a DESTDIR and under another prefix puts every file in its place; the
#   desktop entry and the metainfo validate, the icons have their sizes, the manual pages format
#   without a warning;
# - lintian finds no error in the package (its whole report is printed) and the package has no
#   maintainer scripts, so that removing it never touches a user's settings or token;
# - apt-get installs it, both programs answer --version from PATH, and apt-get removes it
#   (not on a machine where glucolamp is installed already: that one is left alone).
# Usage: tools/package-check.sh [build folder, default build/package]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/as-root.sh"
build=$(realpath -m "${1:-$root/build/package}")
started=$SECONDS
work=$(mktemp -d /tmp/glucolamp-package-check.XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "package-check: FAILED: $*" >&2
  exit 1
}
say() { echo "package-check: $*"; }

package=$(bash "$root/tools/package.sh" "$build" | tail -n 1)
version=$(dpkg-deb -f "$package" Version)
say "built $(basename "$package"), $(du -k "$package" | cut -f1) KiB, in $((SECONDS - started)) s"
[[ "$(dpkg-parsechangelog -l "$root/data/debian/changelog" -S Version)" == "$version" ]] ||
  fail "data/debian/changelog has no entry for $version at its top"

# The install, into a DESTDIR as a distribution stages it.
stage=$work/stage
DESTDIR=$stage cmake --install "$build" >/dev/null
expected=(
  usr/bin/glucolamp usr/bin/glucolamp-line
  usr/share/applications/org.glucolamp.Glucolamp.desktop
  usr/share/metainfo/org.glucolamp.Glucolamp.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/org.glucolamp.Glucolamp.svg
  usr/share/man/man1/glucolamp.1.gz usr/share/man/man1/glucolamp-line.1.gz
  usr/share/doc/glucolamp/README.md usr/share/doc/glucolamp/copyright
)
for size in 16 22 24 32 48 64 128 256 512; do
  icon=usr/share/icons/hicolor/${size}x${size}/apps/org.glucolamp.Glucolamp.png
  expected+=("$icon")
  [[ ! -f "$stage/$icon" ]] || file "$stage/$icon" | grep -q "PNG image data, $size x $size," ||
    fail "$icon is not a $size by $size PNG"
done
for path in "${expected[@]}"; do [[ -f "$stage/$path" ]] || fail "the install has no $path"; done
for program in glucolamp glucolamp-line; do
  [[ -x "$stage/usr/bin/$program" ]] || fail "usr/bin/$program is not executable"
done
desktop-file-validate "$stage/usr/share/applications/org.glucolamp.Glucolamp.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$stage/usr/share/metainfo/org.glucolamp.Glucolamp.metainfo.xml" ||
  fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$stage/usr/share/metainfo/org.glucolamp.Glucolamp.metainfo.xml" ||
  fail "the metainfo does not name version $version"
for manual in "$stage"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$manual" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "$(basename "$manual"): $warnings"
done
# Another prefix, as a user installs by hand.
cmake --install "$build" --prefix "$work/opt" >/dev/null
[[ -x "$work/opt/bin/glucolamp-line" && -f "$work/opt/share/applications/org.glucolamp.Glucolamp.desktop" ]] ||
  fail "cmake --install --prefix did not install under the prefix"
say "install: ${#expected[@]} files in place; desktop entry, metainfo and manual pages valid"

# The package itself.
dpkg-deb -f "$package" Package Version Architecture Depends Recommends | sed 's/^/package-check:   /'
controls=$(dpkg-deb --ctrl-tarfile "$package" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[[ "$controls" == "control md5sums " ]] || fail "the package has maintainer scripts or more: $controls"
dpkg-deb -f "$package" Depends | grep -Eq '(^|, )curl(,|$)' || fail "the package does not depend on curl"
# The sample service (cpp-httplib, OpenSSL) is the tests' and the demo's, not the product's.
! dpkg-deb -f "$package" Depends | grep -Eqi 'httplib|libssl' || fail "the package depends on the sample service's libraries"
! dpkg-deb -c "$package" | grep -q sample-service || fail "the package holds the sample service"
say "lintian:"
lintian_status=0
lintian --fail-on error --display-info "$package" 2>&1 | sed 's/^/package-check:   /' ||
  lintian_status=$?
((lintian_status == 0)) || fail "lintian reported errors"

# Installed from the package, as a user does.
if dpkg-query -W -f='${Status}' glucolamp 2>/dev/null | grep -q 'install ok installed'; then
  say "glucolamp is installed on this machine already: not installing over it"
else
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$package" >/dev/null
  removed=0
  remove() {
    if ((!removed)); then
      removed=1
      as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq glucolamp >/dev/null
    fi
  }
  trap 'remove; rm -rf "$work"' EXIT
  for program in glucolamp glucolamp-line; do
    [[ "$(command -v "$program")" == /usr/bin/$program ]] || fail "$program is not on PATH"
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version) || fail "$program --version failed"
    [[ "$answer" == "$program $version" ]] || fail "$program --version said '$answer'"
  done
  desktop-file-validate /usr/share/applications/org.glucolamp.Glucolamp.desktop || fail "installed desktop entry"
  remove
  [[ ! -e /usr/bin/glucolamp && ! -e /usr/share/applications/org.glucolamp.Glucolamp.desktop ]] ||
    fail "apt-get remove left the programs behind"
  say "installed with apt-get, both programs answered --version from PATH, removed again"
fi
say "passed in $((SECONDS - started)) s"
