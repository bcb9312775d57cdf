#!/usr/bin/env bash
# `scripts/demo` as a newcomer meets it, in a home folder of its own: the first start
# makes the demo's server and database and opens the client up to its login window
# (Qt's offscreen platform; the client says when the window is shown and ends). The
# client logs in as a workstation's user of the administrator's group role, never as
# the owner or a superuser; the settings live in ~/.config/Piecework, the client's
# own folder. `scripts/demo --fresh` then starts afresh, also as root, whose server
# keeps its files outside the home folder.
#
# Run by CTest, alone (it builds the program in the test build); argument: the build folder.
set -euo pipefail
build_dir=${1:?usage: start.sh BUILD_DIR}
source_dir=${PIECEWORK_SOURCE_DIR:?}
work=$(mktemp -d /tmp/pwdemo.XXXXXX)
home=$work/home
mkdir -p "$home"
demo_dir=$home/.local/share/piecework/demo
detached=
cleanup() {
    pgc_stop >/dev/null 2>&1 || true
    # The server's files kept apart (as root) go too, however far the test came.
    if [ -z "$detached" ] && [ -L "$demo_dir/pgdata" ]; then
        detached=$(dirname "$(readlink "$demo_dir/pgdata")")
    fi
    [ -z "$detached" ] || rm -rf "$detached"
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "demo/start: $*" >&2
    exit 1
}

demo() {
    env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen PIECEWORK_EXIT_AT_LOGIN=1 \
        PIECEWORK_BUILD_DIR="$build_dir" PIECEWORK_JOBS=4 XDG_RUNTIME_DIR="$work" \
        timeout 300 "$source_dir/scripts/demo" "$@"
}

# An earlier demo's settings file, in the other spelling of the folder.
mkdir -p "$home/.config/piecework"
printf '[export]\nopen=false\n' >"$home/.config/piecework/demo.conf"

demo >"$work/first.out" 2>"$work/first.err" || { tail -n 40 "$work/first.err" >&2; fail "the first start failed"; }
grep -qx 'login window shown' "$work/first.out" || { cat "$work/first.out" "$work/first.err" >&2; fail "no login window"; }
grep -q 'creating the demo database' "$work/first.out" || fail "the first start made no database"
grep -q 'Demo access codes: economist econom' "$work/first.out" || fail "the access codes were not shown"
settings=$home/.config/Piecework/demo.conf
[ -f "$settings" ] || fail "no settings in ~/.config/Piecework"
[ ! -e "$home/.config/piecework/demo.conf" ] || fail "the settings of the other spelling stayed"
user=$(sed -n 's/^user="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$settings")
[ -n "$user" ] || fail "the settings name no database user"
[ "$(stat -c %a "$demo_dir/client.pgpass")" = 600 ] || fail "the client's password file is readable by others"

# What that user may do, asked of the demo's server.
. "$source_dir/scripts/pgcluster.sh"
pgc_start "$demo_dir" >/dev/null
[ -L "$demo_dir/pgdata" ] && detached=$(dirname "$(readlink "$demo_dir/pgdata")")
# As root, in a home folder the server's user cannot enter, the server keeps its
# files elsewhere: the case a start afresh must clear too.
if [ "$(id -u)" -eq 0 ]; then
    [ -n "$detached" ] && [ -d "$detached/pgdata" ] || fail "as root, the demo's server files are not kept apart"
fi
ask() { psql -X -At -v ON_ERROR_STOP=1 -d orv_erp -c "$1"; }
while IFS='#' read -r what query expected; do
    got=$(ask "$query")
    [ "$got" = "$expected" ] || fail "$what: '$query' gave '$got', not '$expected'"
done <<CASES
the client's user is no superuser#select rolsuper or rolcreaterole or rolcreatedb or rolbypassrls from pg_roles where rolname = '$user'#f
the client's user is an administrator's workstation#select pg_has_role('$user', 'piecework_administrator', 'member')#t
the client's user owns nothing#select count(*) from pg_class where relowner = (select oid from pg_roles where rolname = '$user')#0
the client's user may not empty the change log#select has_table_privilege('$user', 'accounts_dep.change_log', 'truncate') or has_table_privilege('$user', 'accounts_dep.change_log', 'delete')#f
the client's user may not switch the log's triggers off#select pg_has_role('$user', (select relowner from pg_class where oid = 'accounts_dep.smena'::regclass), 'member')#f
the demo database has the current schema#select version from accounts_dep.schema_version#$(sed -n 's/^insert into accounts_dep.schema_version (version) values (\([0-9]*\));$/\1/p' "$source_dir/db/schema.sql")
the client connected as that user#select count(*) > 0 from accounts_dep.ver#t
CASES
# The user's password is the one the client is given, and it opens the database.
PGPASSFILE=$demo_dir/client.pgpass psql -X -At -U "$user" -d orv_erp -c 'select current_user' | grep -qx "$user" ||
    fail "the client's password file does not log in as $user"
pgc_stop >/dev/null
echo "demo/start: the first start is an administrator's workstation"

# Afresh: the database is made again, wherever the server kept its files.
ask_fresh_marker() { psql -X -At -d orv_erp -c "select count(*) from accounts_dep.vid_oper where vid = 'МЕТКА'"; }
pgc_start "$demo_dir" >/dev/null
ask "insert into accounts_dep.vid_oper (vid) values ('МЕТКА')" >/dev/null
pgc_stop >/dev/null
demo --fresh >"$work/fresh.out" 2>"$work/fresh.err" || { tail -n 40 "$work/fresh.err" >&2; fail "the start afresh failed"; }
grep -qx 'login window shown' "$work/fresh.out" || { cat "$work/fresh.out" "$work/fresh.err" >&2; fail "no login window afresh"; }
grep -q 'creating the demo database' "$work/fresh.out" || fail "the start afresh made no new database"
pgc_start "$demo_dir" >/dev/null
[ -L "$demo_dir/pgdata" ] && detached=$(dirname "$(readlink "$demo_dir/pgdata")")
[ "$(ask_fresh_marker)" = 0 ] || fail "the start afresh kept the old database"
pgc_stop >/dev/null
echo "demo/start: passed"
