#!/usr/bin/env bash
# Writes the released db/schema.sql files of this repository's history into this
# folder, numbered by the order they were released in and named by the commit that
# released them, so that the upgrade test has them even in a shallow clone.
#
# A release is a schema that stood on the main line: the commits of the first
# parents from the tip (HEAD, or the commit given), so the work-in-progress schemas
# of branches merged into it are none. Besides them, the schemas of the commits in
# `release_points` below, which floors ran although they never stood on the main
# line by themselves. The schema of the checkout is the upgrade's target, not a
# start. Run it in a full clone of the main branch after a change of db/schema.sql
# has landed there by a merge commit of its own (a fast-forward would put the
# merged branch's first parents, its unreleased schemas, on the line); the files it
# wrote before are replaced.
set -euo pipefail
cd "$(dirname "$0")"
tip=${1:-HEAD}
top=$(git rev-parse --show-toplevel)
current=$(git rev-parse HEAD:db/schema.sql)

# Version 1, the first schema with a version row, as its branch released it before
# the schemas merged beside it took it on.
release_points=(1a8e2ed)

commits=$(git rev-list --reverse --first-parent "$tip" -- "$top/db/schema.sql")
for point in "${release_points[@]}"; do
    commits+=$'\n'$(git rev-parse --verify "$point^{commit}") ||
        { echo "extract.sh: release point $point is not in this clone" >&2; exit 1; }
done

rm -f [0-9][0-9]_*.sql
n=0
declare -A seen=()
for commit in $commits; do
    blob=$(git rev-parse -q --verify "$commit:db/schema.sql" 2>/dev/null) || continue
    [ -z "${seen[$blob]:-}" ] || continue
    seen[$blob]=1
    [ "$blob" != "$current" ] || continue
    n=$((n + 1))
    git cat-file blob "$blob" >"$(printf '%02d' "$n")_$(git rev-parse --short=7 "$commit").sql"
done
