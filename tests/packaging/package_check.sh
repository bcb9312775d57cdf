#!/usr/bin/env bash
# The Debian package as a floor's machine gets it: made with CPack from this build,
# unpacked into a temporary root, the program there answers --version and --help
# without any display, the desktop files, the schema, the roles, the upgrade steps
# and the database's notes are in place, piecework-db from there upgrades a
# database, the dependencies name the ODBC driver and the libraries the binary
# links, the recommendations Qt's Russian texts and the desktop's opener, the binary
# carries Debian's hardening (fortified functions, stack protector, full RELRO,
# immediate binding), and lintian finds no error and no hardening tag.
#
# Run by CTest with the test server's environment; argument: the build folder.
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
    usr/share/piecework/roles.sql \
    usr/share/piecework/upgrades/rules.sql \
    usr/share/doc/piecework/README.database.md \
    usr/share/man/man1/piecework-db.1.gz \
    usr/share/doc/piecework/copyright \
    usr/share/doc/piecework/changelog.gz; do
    [ -s "$root/$file" ] || fail "the package lacks /$file"
done
grep -qx 'Categories=Office;Finance;' "$root/usr/share/applications/ru.piecework.Piecework.desktop" ||
    fail "the desktop entry is not in Office and Finance"
source_dir=$(cd "$(dirname "$0")/../.." && pwd -P)
for file in schema.sql roles.sql; do
    cmp -s "$root/usr/share/piecework/$file" "$source_dir/db/$file" || fail "the packed $file is not db/$file"
done
cmp -s "$root/usr/share/doc/piecework/README.database.md" "$source_dir/db/README.md" ||
    fail "the packed notes of the database are not db/README.md"
# Every numbered step and nothing else (no unfinished delta, upgrades/next-*.sql).
diff <(cd "$source_dir/db/upgrades" && ls [0-9][0-9][0-9][0-9]_*.sql rules.sql) \
     <(cd "$root/usr/share/piecework/upgrades" && ls) >&2 ||
    fail "the packed upgrade steps are not those of db/upgrades"
[ -x "$root/usr/bin/piecework-db" ] || fail "the package lacks an executable /usr/bin/piecework-db"

# The packed piecework-db finds its steps beside it and upgrades an earlier schema.
export PGHOST=${PIECEWORK_PGHOST:?} PGUSER=${PIECEWORK_PGUSER:?}
database=package_check_$$
createdb -E UTF8 --lc-ctype=C.UTF-8 --lc-collate=C.UTF-8 -T template0 "$database"
trap 'dropdb --if-exists --force "$database" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
earliest=$(ls "$source_dir"/tests/db/earlier_schemas/[0-9]*.sql | head -n 1)
PGOPTIONS='-c client_min_messages=warning' psql -X -q -v ON_ERROR_STOP=1 -d "$database" -f "$earliest" >/dev/null
"$root/usr/bin/piecework-db" upgrade "$database" >"$work/upgrade.log" 2>&1 ||
    { cat "$work/upgrade.log" >&2; fail "the packed piecework-db did not upgrade a database"; }
grep -q 'обновлена с версии 0' "$work/upgrade.log" || { cat "$work/upgrade.log" >&2; fail "piecework-db said no upgrade"; }
"$root/usr/bin/piecework-db" --help | grep -q 'restore' || fail "piecework-db --help names no restore"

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

recommends=$(dpkg-deb -f "$package" Recommends)
for wanted in qt6-translations-l10n xdg-utils; do
    case ", $recommends," in
    *", $wanted,"*) ;;
    *) fail "the package does not recommend $wanted: $recommends" ;;
    esac
done

# The hardening, in the binary itself: immediate binding and full RELRO, the stack
# protector and fortified functions called.
binary=$root/usr/bin/piecework
readelf -d "$binary" | grep -q 'FLAGS.*BIND_NOW' || fail "the binary is not bound immediately (bindnow)"
readelf -lW "$binary" | grep -q 'GNU_RELRO' || fail "the binary has no RELRO segment"
symbols=$(readelf --dyn-syms -W "$binary")
grep -q '__stack_chk_fail' <<<"$symbols" || fail "the binary has no stack protector"
grep -Eq '__[a-z_]+_chk(@|$| )' <<<"$symbols" || fail "the binary calls no fortified function"

lintian --fail-on error --display-info "$package" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian found errors"; }
if grep 'hardening-' "$work/lintian.log" >&2; then
    fail "lintian finds the hardening incomplete"
fi
echo "package_check: passed"
