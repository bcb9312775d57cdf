# A private PostgreSQL cluster for the tests, the demo and development.
# Source this file, then:
#
#   pgc_start DIR [throwaway]   initialise (first time) and start a server in DIR
#   pgc_start_standby DIR PRIMARY_SOCKET
#                               the same for a throwaway hot standby: DIR starts as a
#                               copy of the running server on PRIMARY_SOCKET (whose
#                               password file PGPASSFILE names) and follows it by
#                               streaming replication, read-only
#   pgc_stop                    stop it
#
# Every server allows streaming replication over its socket (wal_level replica and a
# "local replication" line in pg_hba.conf), so any of them can be copied so.
#
# The server listens on a Unix socket in DIR/socket only (port 5432, no TCP),
# so that socket folder is the SERVER of the client's connection string and
# no port can clash with another server on the machine. The superuser is
# "piecework"; its password is made up once and kept in DIR/pgpass, which
# libpq reads through PGPASSFILE. "throwaway" trades durability for speed
# (fsync off): only for clusters that are deleted afterwards.
#
# Run as root, the server runs as the unprivileged system user "piecework"
# (PostgreSQL refuses to run as root). When that user cannot reach DIR (a
# folder under /root, say), the server's files live in
# /var/lib/piecework/clusters/ and DIR/pgdata and DIR/socket link to them.
#
# With PGC_TCP_PORT set (a number, or "free" for one that nothing listens on), the
# server also listens on 127.0.0.1 at that port, for clients that cannot reach a
# Unix socket (the Windows build under Wine); PIECEWORK_PGTCP_PORT then names it.
#
# After pgc_start these are exported: PIECEWORK_PGHOST, PIECEWORK_PGUSER,
# PGPASSFILE, PGHOST, PGUSER, PGPORT, PGDATABASE, so psql works as is.
#
# No shell options are set here: this file runs inside the caller's shell.

PGC_BIN=/usr/lib/postgresql/15/bin
PGC_USER=piecework

PGC_DATADIR=     # DIR as given to pgc_start, absolute
PGC_PGDATA=      # the real data directory
PGC_SOCKET=      # the real socket folder
PGC_LOG=         # the server log
PGC_RUN_AS=      # user the server runs as when we are root
PGC_DETACHED=    # the server's own folder when it is away from DIR
PGC_THROWAWAY=
PGC_STANDBY_OF=  # the primary's socket folder, for a standby
PGC_SLOT=        # the standby's replication slot on the primary
PGC_SLOT_ON=     # the primary that holds it
PGC_PORT=5432    # the server's port (its socket's name carries it too)
PGC_LISTEN=      # the TCP address it listens on, if any

pgc_fail() {
    echo "pgcluster: $*" >&2
    return 1
}

# Runs a server program as the user that owns the cluster.
pgc_as_server() {
    if [ -n "$PGC_RUN_AS" ]; then
        runuser -u "$PGC_RUN_AS" -- "$@"
    else
        "$@"
    fi
}

pgc_show_log() {
    local log=$1
    if [ -s "$log" ]; then
        echo "pgcluster: last lines of $log:" >&2
        tail -n 25 "$log" >&2
    fi
}

# As root: pick the user the server runs as and make its folders reachable.
# Sets PGC_RUN_AS and the real locations of the data, socket and log.
pgc_prepare_as_root() {
    local dir=$1 owner
    PGC_RUN_AS=$PGC_USER
    # A cluster a normal user made keeps running as that user.
    if [ -d "$dir/pgdata" ]; then
        owner=$(stat -L -c %U "$dir/pgdata") || return 1
        if [ "$owner" != root ]; then PGC_RUN_AS=$owner; fi
    fi
    if ! id -u "$PGC_RUN_AS" >/dev/null 2>&1; then
        useradd --system --user-group --no-create-home --home-dir /nonexistent \
            --shell /usr/sbin/nologin "$PGC_USER" ||
            pgc_fail "cannot create the system user $PGC_USER" || return 1
    fi

    if [ -L "$dir/pgdata" ]; then
        # Set up by an earlier start: the server's files live elsewhere.
        PGC_DETACHED=$(dirname "$(readlink "$dir/pgdata")")
    elif [ "$(stat -c %U "$dir")" = root ] &&
        runuser -u "$PGC_RUN_AS" -- test -x "$(dirname "$dir")"; then
        # The server only passes through DIR, whose other files (pgpass)
        # stay root's.
        chgrp "$(id -gn "$PGC_RUN_AS")" "$dir" && chmod g+x "$dir" || return 1
    fi
    if [ -z "$PGC_DETACHED" ] && ! runuser -u "$PGC_RUN_AS" -- test -x "$dir"; then
        if [ -d "$dir/pgdata" ]; then
            pgc_fail "the user $PGC_RUN_AS cannot reach the cluster in $dir"
            return 1
        fi
        PGC_DETACHED=/var/lib/piecework/clusters/$(printf '%s' "$dir" | sha256sum | cut -c1-16)
    fi

    local home=$dir
    if [ -n "$PGC_DETACHED" ]; then
        home=$PGC_DETACHED
        install -d -m 0755 /var/lib/piecework /var/lib/piecework/clusters &&
            install -d -m 0700 -o "$PGC_RUN_AS" -g "$(id -gn "$PGC_RUN_AS")" "$home" || return 1
        ln -sfn "$home/pgdata" "$dir/pgdata" && ln -sfn "$home/socket" "$dir/socket" &&
            ln -sfn "$home/server.log" "$dir/server.log" || return 1
    fi
    PGC_PGDATA=$home/pgdata
    PGC_SOCKET=$home/socket
    PGC_LOG=$home/server.log
    install -d -m 0700 -o "$PGC_RUN_AS" -g "$(id -gn "$PGC_RUN_AS")" "$PGC_PGDATA" "$PGC_SOCKET"
}

pgc_prepare_as_user() {
    local dir=$1 owner
    PGC_RUN_AS=
    PGC_PGDATA=$dir/pgdata
    PGC_SOCKET=$dir/socket
    PGC_LOG=$dir/server.log
    if [ -e "$PGC_PGDATA" ]; then
        owner=$(stat -L -c %U "$PGC_PGDATA") || return 1
        [ "$owner" = "$(id -un)" ] ||
            pgc_fail "$PGC_PGDATA belongs to $owner; start this cluster as $owner or as root" || return 1
    fi
    mkdir -p -m 0700 "$PGC_PGDATA" "$PGC_SOCKET"
}

pgc_initdb() {
    local pwfile=$PGC_PGDATA/../initdb.pw initlog=$PGC_PGDATA/../initdb.log
    if [ ! -s "$PGC_DATADIR/pgpass" ]; then
        local password
        password=$(od -An -N24 -tx1 /dev/urandom | tr -d ' \n') || return 1
        (umask 077 && printf '*:*:*:%s:%s\n' "$PGC_USER" "$password" >"$PGC_DATADIR/pgpass") || return 1
    fi
    # initdb reads the password from a file the server's user can read.
    (umask 077 && cut -d: -f5- "$PGC_DATADIR/pgpass" >"$pwfile") || return 1
    [ -n "$PGC_RUN_AS" ] && chown "$PGC_RUN_AS" "$pwfile"
    [ -n "$PGC_RUN_AS" ] && touch "$initlog" && chown "$PGC_RUN_AS" "$initlog"
    if ! pgc_as_server "$PGC_BIN/initdb" -D "$PGC_PGDATA" -E UTF8 --locale=C.UTF-8 \
        -U "$PGC_USER" --auth=scram-sha-256 --pwfile="$pwfile" >"$initlog" 2>&1; then
        rm -f "$pwfile"
        pgc_show_log "$initlog"
        pgc_fail "initdb failed in $PGC_PGDATA"
        return 1
    fi
    rm -f "$pwfile" "$initlog"
    # The settings of this cluster are kept in a file of their own.
    printf "\ninclude_if_exists = 'piecework.conf'\n" >>"$PGC_PGDATA/postgresql.conf"
}

# Copies the primary instead of initdb: a base backup with the standby's settings
# (standby.signal, primary_conninfo). The standby keeps the primary's password, and
# a copy of its password file that the server's user can read, for streaming. A
# replication slot of its own keeps the primary from removing log the standby has not
# received yet (a busy primary recycles its log within seconds); pgc_stop drops it.
pgc_basebackup() {
    local primary_pass=${PGPASSFILE:-}
    [ -s "$primary_pass" ] || { pgc_fail "no password file of the primary (PGPASSFILE)"; return 1; }
    local streaming_pass=$PGC_PGDATA/../replication.pgpass backuplog=$PGC_PGDATA/../basebackup.log
    (umask 077 && cp "$primary_pass" "$PGC_DATADIR/pgpass" && cp "$primary_pass" "$streaming_pass") || return 1
    if [ -n "$PGC_RUN_AS" ]; then
        chown "$PGC_RUN_AS" "$streaming_pass" && touch "$backuplog" && chown "$PGC_RUN_AS" "$backuplog" || return 1
    fi
    streaming_pass=$(cd "$(dirname "$streaming_pass")" && pwd -P)/replication.pgpass
    local slot
    slot=pgc_$(printf '%s' "$PGC_DATADIR" | sha256sum | cut -c1-16)
    if ! pgc_as_server env PGPASSFILE="$streaming_pass" "$PGC_BIN/pg_basebackup" -h "$PGC_STANDBY_OF" -p 5432 \
        -U "$PGC_USER" -D "$PGC_PGDATA" -R -X stream -c fast --create-slot --slot="$slot" >"$backuplog" 2>&1; then
        pgc_show_log "$backuplog"
        pgc_fail "cannot copy the server on $PGC_STANDBY_OF"
        return 1
    fi
    rm -f "$backuplog"
    PGC_SLOT=$slot
    PGC_SLOT_ON=$PGC_STANDBY_OF
}

# Quotes a value for postgresql.conf.
pgc_conf_quote() {
    printf "'%s'" "${1//\'/\'\'}"
}

# A port on 127.0.0.1 that nothing listens on now.
pgc_free_port() {
    local port tries=0
    while [ "$tries" -lt 200 ]; do
        port=$((20000 + RANDOM % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
        tries=$((tries + 1))
    done
    pgc_fail "no free port found on 127.0.0.1"
}

pgc_write_settings() {
    local conf=$PGC_PGDATA/piecework.conf
    {
        echo "# Written by scripts/pgcluster.sh at every start."
        echo "listen_addresses = $(pgc_conf_quote "$PGC_LISTEN")"
        echo "port = $PGC_PORT"
        echo "unix_socket_directories = $(pgc_conf_quote "$PGC_SOCKET")"
        echo "unix_socket_permissions = 0700"
        echo "max_connections = 50"
        echo "wal_level = replica"
        echo "max_wal_senders = 4"
        if [ -n "$PGC_THROWAWAY" ]; then
            echo "fsync = off"
            echo "synchronous_commit = off"
            echo "full_page_writes = off"
        fi
    } >"$conf.new" || return 1
    [ -n "$PGC_RUN_AS" ] && chown "$PGC_RUN_AS" "$conf.new"
    mv "$conf.new" "$conf" || return 1
    # Streaming replication over the socket, for a standby made of this server.
    local hba=$PGC_PGDATA/pg_hba.conf
    if [ -f "$hba" ] && ! grep -Eq '^[[:space:]]*local[[:space:]]+replication[[:space:]]' "$hba"; then
        printf 'local   replication     %s                                scram-sha-256\n' "$PGC_USER" >>"$hba"
    fi
}

pgc_start() {
    local dir=${1:?usage: pgc_start DIR [throwaway]} mode=${2:-}
    case $mode in
    "" | throwaway) ;;
    *) pgc_fail "pgc_start: unknown mode '$mode' (only 'throwaway')"; return 1 ;;
    esac
    [ -x "$PGC_BIN/pg_ctl" ] || { pgc_fail "no PostgreSQL 15 in $PGC_BIN (run scripts/deps)"; return 1; }
    mkdir -p "$dir" && dir=$(cd "$dir" && pwd -P) || { pgc_fail "cannot use $1"; return 1; }

    PGC_DATADIR=$dir
    PGC_THROWAWAY=$mode
    PGC_PORT=5432
    PGC_LISTEN=
    if [ -n "${PGC_TCP_PORT:-}" ]; then
        PGC_PORT=$PGC_TCP_PORT
        [ "$PGC_PORT" = free ] && { PGC_PORT=$(pgc_free_port) || return 1; }
        PGC_LISTEN=127.0.0.1
    fi
    PGC_DETACHED=
    if [ "$(id -u)" -eq 0 ]; then
        pgc_prepare_as_root "$dir" || { pgc_fail "cannot prepare $dir"; return 1; }
    else
        pgc_prepare_as_user "$dir" || return 1
    fi
    # A Unix socket path holds at most 107 bytes; the server and the clients
    # each need theirs to fit.
    local socket
    for socket in "$PGC_SOCKET" "$dir/socket"; do
        if [ "${#socket}" -gt 85 ]; then
            pgc_fail "the socket folder $socket is too long for a Unix socket; use a shorter folder than $dir"
            return 1
        fi
    done

    if [ ! -s "$PGC_PGDATA/PG_VERSION" ] && [ -n "$PGC_STANDBY_OF" ]; then
        pgc_basebackup || return 1
    elif [ ! -s "$PGC_PGDATA/PG_VERSION" ]; then
        pgc_initdb || return 1
    elif [ ! -s "$dir/pgpass" ]; then
        pgc_fail "$dir/pgpass is missing: the cluster's password is lost (remove $dir to start afresh)"
        return 1
    fi
    pgc_write_settings || { pgc_fail "cannot write the server settings"; return 1; }

    if pgc_as_server "$PGC_BIN/pg_ctl" status -D "$PGC_PGDATA" >/dev/null 2>&1; then
        echo "pgcluster: the server in $dir is already running; using it" >&2
        pgc_as_server "$PGC_BIN/pg_ctl" reload -D "$PGC_PGDATA" >/dev/null
    else
        [ -f "$PGC_LOG" ] && mv -f "$PGC_LOG" "$PGC_LOG.old"
        if [ -n "$PGC_RUN_AS" ]; then
            touch "$PGC_LOG" && chown "$PGC_RUN_AS" "$PGC_LOG"
        fi
        if ! pgc_as_server "$PGC_BIN/pg_ctl" start -D "$PGC_PGDATA" -l "$PGC_LOG" -w -t 60 >/dev/null; then
            pgc_show_log "$PGC_LOG"
            pgc_fail "the PostgreSQL server in $dir did not start"
            return 1
        fi
    fi

    local tries=0
    until "$PGC_BIN/pg_isready" -q -h "$PGC_SOCKET" -p "$PGC_PORT"; do
        tries=$((tries + 1))
        if [ "$tries" -ge 60 ]; then
            pgc_show_log "$PGC_LOG"
            pgc_fail "the PostgreSQL server in $dir does not accept connections"
            return 1
        fi
        sleep 0.5
    done

    export PIECEWORK_PGHOST=$dir/socket
    export PIECEWORK_PGUSER=$PGC_USER
    export PGPASSFILE=$dir/pgpass
    export PGHOST=$PIECEWORK_PGHOST
    export PGUSER=$PGC_USER
    export PGPORT=$PGC_PORT
    export PGDATABASE=postgres
    if [ -n "$PGC_LISTEN" ]; then
        export PIECEWORK_PGTCP_PORT=$PGC_PORT
    fi
}

pgc_start_standby() {
    local dir=${1:?usage: pgc_start_standby DIR PRIMARY_SOCKET} primary=${2:?usage: pgc_start_standby DIR PRIMARY_SOCKET}
    PGC_STANDBY_OF=$primary
    pgc_start "$dir" throwaway
    local status=$?
    PGC_STANDBY_OF=
    return "$status"
}

# Stops the server that pgc_start started; harmless when none runs.
pgc_stop() {
    [ -n "$PGC_PGDATA" ] || return 0
    local status=0
    if [ -s "$PGC_PGDATA/postmaster.pid" ]; then
        if ! pgc_as_server "$PGC_BIN/pg_ctl" stop -D "$PGC_PGDATA" -m fast -w -t 60 >/dev/null; then
            status=1
            pgc_show_log "$PGC_LOG"
            pgc_fail "the PostgreSQL server in $PGC_DATADIR did not stop"
        fi
    fi
    # A throwaway cluster kept away from its folder goes with it.
    if [ -n "$PGC_THROWAWAY" ] && [ -n "$PGC_DETACHED" ]; then
        rm -rf "$PGC_DETACHED"
    fi
    # A standby's slot would keep the primary's log for ever.
    if [ -n "$PGC_SLOT" ]; then
        PGPASSFILE=$PGC_DATADIR/pgpass "$PGC_BIN/psql" -X -q -h "$PGC_SLOT_ON" -p 5432 -U "$PGC_USER" -d postgres \
            -c "select pg_drop_replication_slot('$PGC_SLOT')" >/dev/null 2>&1 ||
            { status=1; pgc_fail "cannot drop the replication slot $PGC_SLOT on $PGC_SLOT_ON"; }
        PGC_SLOT=
        PGC_SLOT_ON=
    fi
    PGC_PGDATA=
    return "$status"
}
