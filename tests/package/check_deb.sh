#!/usr/bin/env bash
# check_deb.sh <CPackConfig.cmake> <output-dir>
# Builds the Debian package into output-dir and runs lintian on it. Fails on
# any error or warning; info and pedantic tags are shown but pass. Exits 77
# (skipped) when lintian is not installed.
set -euo pipefail
config=$1
out=$2

if ! command -v lintian >/dev/null; then
  echo "SKIPPED: lintian is not installed (Debian: apt-get install lintian)"
  exit 77
fi

rm -rf "$out"
mkdir -p "$out"
if ! cpack --config "$config" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
fi
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack wrote no single .deb"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"
dpkg-deb --contents "$deb" | awk '{print $1, $6}'

# F1 opens the help installed with the program, where the freedesktop help
# layout puts it (outside /usr/share/doc, which a minimal install leaves out).
help=./usr/share/help/C/tovel/index.html
if ! dpkg-deb --contents "$deb" | awk '{print $6}' | grep -qxF "$help"; then
  echo "FAIL: the package does not hold the help F1 opens, $help"
  exit 1
fi

# The labels need a Japanese font: a dependency, not a recommendation, which
# a minimal install (--no-install-recommends) would leave out.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
font='fonts-ipafont-gothic | fonts-japanese-gothic'
case ", $depends," in
  *", $font,"*) ;;
  *) echo "FAIL: the package does not depend on a Japanese font ($font)"; exit 1 ;;
esac

# Info tags pass, and these are known: binary-has-unneeded-section (CPack
# strips symbols but keeps the compiler's .comment) and
# spelling-error-in-binary (words read out of machine code).
status=0
lintian --fail-on error,warning --display-info --pedantic "$deb" >"$out/lintian.log" 2>&1 ||
  status=$?
grep -v '^running with root privileges is not recommended!$' "$out/lintian.log" || true
if [ "$status" -ne 0 ]; then
  echo "FAIL: lintian reports errors or warnings (status $status)"
  exit 1
fi
echo "lintian: no errors, no warnings"
