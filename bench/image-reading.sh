#!/bin/bash
# Peak memory and time of reading an image whole: zedrin scan and insert on one image, for each
# zedrin given, side by side in rounds so that every program meets the same load; and the threads
# a scan starts under taskset.
#
#   bench/image-reading.sh [-m MiB] [-r ROUNDS] NAME=ZEDRIN...
#   e.g. bench/image-reading.sh before=/tmp/zedrin-old after=build/release/cli/zedrin
#
# Needs GNU time (/usr/bin/time) and taskset. Prints one line a measurement: the median of the
# rounds of the peak resident set (MiB) and of the elapsed time (s).
set -euo pipefail

mib=256
rounds=3
while getopts m:r: option; do
    case $option in
        m) mib=$OPTARG ;;
        r) rounds=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-m MiB] [-r ROUNDS] NAME=ZEDRIN..." >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "$0: needs /usr/bin/time (GNU time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
image=$work/image.bin
size=$((mib << 20))
head -c "$size" /dev/urandom >"$image"
printf '\001\003\140\007\360' >"$work/new.pk"

# Each case: a name and the command, with Z for the program.
cases=(
    "read only|\$Z scan IMG --from $size --to $size"
    "scan|\$Z scan IMG"
    "scan of a pipe, read only|cat IMG | \$Z scan - --from $size --to $size"
    "insert|\$Z insert IMG -s 100 NEW --room 5 --new-count -o OUT -q"
    "insert, offset outside|\$Z insert IMG -s $size NEW -q"
)

# One run: the peak resident set in KiB and the elapsed time in seconds of the last command of
# a pipe, through GNU time.
measure() {
    local zedrin=$1 command=$2
    command=${command//IMG/$image}
    command=${command//NEW/$work/new.pk}
    command=${command//OUT/$work/out.bin}
    command=${command//\$Z//usr/bin/time -f \"%M %e\" -o $work/time \"$zedrin\"}
    bash -c "$command" >/dev/null 2>&1 || true
    tail -n 1 "$work/time"
}

declare -A results
for ((round = 1; round <= rounds; ++round)); do
    for entry in "${cases[@]}"; do
        name=${entry%%|*}
        for program in "$@"; do
            label=${program%%=*}
            results["$name|$label"]+="$(measure "${program#*=}" "${entry#*|}")"$'\n'
        done
    done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "image: $mib MiB of random bytes; $rounds rounds; peak RSS (MiB) and elapsed time (s), medians"
for entry in "${cases[@]}"; do
    name=${entry%%|*}
    for program in "$@"; do
        label=${program%%=*}
        lines=${results["$name|$label"]}
        rss=$(awk 'NF { print $1 / 1024 }' <<<"$lines" | median)
        took=$(awk 'NF { print $2 }' <<<"$lines" | median)
        printf '%-28s %-10s %8.1f MiB  %6.2f s  (%.2fx the image)\n' "$name" "$label" "$rss" "$took" \
            "$(awk -v r="$rss" -v m="$mib" 'BEGIN { print r / m }')"
    done
done

# The threads of a scan under taskset, the most seen in /proc while it ran.
if command -v taskset >/dev/null; then
    for program in "$@"; do
        label=${program%%=*}
        taskset -c 0,1 "${program#*=}" scan "$image" --to $((16 << 20)) >/dev/null 2>&1 &
        pid=$!
        most=0
        # A program that has ended stays a zombie, of one thread, until it is waited for.
        while status=$(cat "/proc/$pid/status" 2>/dev/null) && ! grep -q '^State:.*Z' <<<"$status"; do
            threads=$(awk '/^Threads:/ { print $2 }' <<<"$status")
            [ "${threads:-0}" -gt "$most" ] && most=$threads
            sleep 0.05
        done
        wait "$pid" || true
        printf '%-28s %-10s %3d threads on %d processors\n' "scan under taskset -c 0,1" "$label" "$most" 2
    done
fi
