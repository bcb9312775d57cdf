#!/usr/bin/env bash
# Writes every distinct db/schema.sql of this repository's history into this folder,
# named by the order it first appeared in and the commit that brought it, so that the
# upgrade test has them even in a shallow clone. Run it in a full clone after a change
# of db/schema.sql has landed; the current schema is the upgrade's target, not a start.
set -euo pipefail
cd "$(dirname "$0")"
current=$(git rev-parse HEAD:db/schema.sql)
n=0
declare -A seen=()
for commit in $(git rev-list --reverse --topo-order HEAD -- "$(git rev-parse --show-toplevel)/db/schema.sql"); do
    blob=$(git rev-parse -q --verify "$commit:db/schema.sql" 2>/dev/null) || continue
    [ -z "${seen[$blob]:-}" ] || continue
    seen[$blob]=1
    [ "$blob" != "$current" ] || continue
    n=$((n + 1))
    git cat-file blob "$blob" >"$(printf '%02d' "$n")_$(git rev-parse --short=7 "$commit").sql"
done
