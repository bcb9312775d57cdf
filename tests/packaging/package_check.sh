#!/usr/bin/env bash
# The Debian package as a floor's machine gets it: made with CPack from this build,
# unpacked into a temporary root, the program there answers --version and --help
# without any display, the desktop files and the schema are in place, the
# dependencies name the ODBC driver and the libraries the binary links, and lintian
# finds no error.
#
# Run by CTest; argument: the build folder.
set -euo pipefail
build_dir=${1:?usage: package_check.sh BUILD_DIR}

fail() {
    echo "package_check: $*" >&2
    exit 1
}

work=$(mktemp -d /tmp/pwpackage.XXXXXX)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
package=$(ls "$work"/out/piecework_*.deb)
[ -f "$package" ] || fail "no package made"

root=$work/root
dpkg-deb -x "$package" "$root"
for file in usr/bin/piecework \
    usr/share/applications/ru.piecework.Piecework.desktop \
    usr/share/icons/hicolor/scalable/apps/ru.piecework.Piecework.svg \
    usr/share/metainfo/ru.piecework.Piecework.metainfo.xml \
    usr/share/man/man1/piecework.1.gz \
    usr/share/piecework/schema.sql \
    usr/share/doc/piecework/copyright \
    usr/share/doc/piecework/changelog.gz; do
    [ -s "$root/$file" ] || fail "the package lacks /$file"
done
grep -qx 'Categories=Office;Finance;' "$root/usr/share/applications/ru.piecework.Piecework.desktop" ||
    fail "the desktop entry is not in Office and Finance"
cmp -s "$root/usr/share/piecework/schema.sql" "$(dirname "$0")/../../db/schema.sql" ||
    fail "the packed schema is not db/schema.sql"

# No display of any kind, and no way for Qt to find one.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE)
version=$("${no_display[@]}" "$root/usr/bin/piecework" --version) || fail "--version failed"
case $version in
"piecework 1.0 (build "*) ;;
*) fail "--version said: $version" ;;
esac
help=$("${no_display[@]}" "$root/usr/bin/piecework" --help) || fail "--help failed"
case $help in
*"--set-code="*"--report="*"Коды завершения"*) ;;
*) fail "--help said: $help" ;;
esac
man_page=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/piecework.1.gz" 2>&1) || fail "the manual page does not format"
case $man_page in
*"EXIT STATUS"*"PIECEWORK_ACCESS_CODE"*) ;;
*) fail "the manual page lacks its sections" ;;
esac

depends=$(dpkg-deb -f "$package" Depends)
for needed in odbc-postgresql libqt6sql6-odbc libqt6widgets6 libc6; do
    case ", $depends," in
    *", $needed "* | *", $needed,"*) ;;
    *) fail "the package does not depend on $needed: $depends" ;;
    esac
done

lintian --fail-on error "$package" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian found errors"; }
echo "package_check: passed"
