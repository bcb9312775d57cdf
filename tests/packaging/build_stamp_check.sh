#!/usr/bin/env bash
# The build stamp names the moment of the source, so two builds of one commit (the
# Linux package and the Windows installer, or a rebuild) pass the same version
# gate: the stamp's texts follow SOURCE_DATE_EPOCH, else the last commit's time,
# in UTC, in the compiler's __DATE__/__TIME__ forms that the program reads.
#   build_stamp_check.sh SOURCE_DIR PROGRAM
set -euo pipefail
source_dir=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

stamp_texts() {   # epoch -> the two texts, one per line
    env SOURCE_DATE_EPOCH="$1" cmake -DSOURCE_DIR="$source_dir" -DOUT="$work/stamp.cpp" \
        -P "$source_dir/cmake/build_stamp.cmake"
    sed -n 's/.*return "\(.*\)";.*/\1/p' "$work/stamp.cpp"
}

# epoch | __DATE__ | __TIME__  (a one-digit day is padded with a blank; UTC midnight)
while IFS='|' read -r epoch date time; do
    got=$(stamp_texts "$epoch" | paste -sd'|')
    if [ "$got" != "$date|$time" ]; then
        echo "FAIL: SOURCE_DATE_EPOCH=$epoch gives '$got', expected '$date|$time'"
        status=1
    fi
done <<'CASES'
0|Jan  1 1970|00:00:00
1796083200|Dec  1 2026|00:00:00
1798117199|Dec 24 2026|12:59:59
1798243199|Dec 25 2026|23:59:59
CASES

# Unchanged moment: the file is left alone, so nothing is recompiled or relinked.
stamp_texts 1798117199 >/dev/null
before=$(stat -c %y "$work/stamp.cpp")
sleep 1.1
stamp_texts 1798117199 >/dev/null
after=$(stat -c %y "$work/stamp.cpp")
if [ "$before" != "$after" ]; then
    echo "FAIL: an unchanged stamp rewrote its file"
    status=1
fi

# The built program carries its checkout's last commit time when the builder set no
# SOURCE_DATE_EPOCH (a clone or a work tree; a source without git history falls
# back to the moment of the build).
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    commit=$(git -C "$source_dir" log -1 --format=%ct)
    expected=$(date -u -d "@$commit" +%Y%m%d).$(( $(date -u -d "@$commit" +%s) % 86400 ))
    got=$("$program" --version | sed -n 's/.*(build \([0-9.]*\)).*/\1/p')
    if [ "$got" != "$expected" ]; then
        echo "FAIL: the program's stamp is $got, the last commit's $expected"
        status=1
    fi
fi
[ $status -eq 0 ] && echo "build stamp: all cases hold"
exit $status
