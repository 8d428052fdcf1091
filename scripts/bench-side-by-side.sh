#!/usr/bin/env bash
# Wall-time medians of two builds' benchmarks side by side, as one Markdown table.
# usage: scripts/bench-side-by-side.sh NEW_BENCH OLD_BENCH [FILTER] [REPETITIONS] [pinned [CPU] | unpinned]
#   e.g. scripts/bench-side-by-side.sh build-rel/bench/wb_bench ../old/build/bench/wb_bench '_32767' 9 pinned
# Each case runs in its own process, the two builds one after the other (which goes first alternates),
# so both see the same machine load. "pinned" runs both on one CPU (default: the last one this
# process may use). A case only one build has shows "—", one that failed "error". Times are real
# (wall) time, in ms.
set -euo pipefail
[ $# -ge 2 ] || { sed -n 3,4p "$0" >&2; exit 2; }
new=$1 old=$2 filter=${3:-.} reps=${4:-9} mode=${5:-unpinned}
pin=()
case $mode in
  pinned) cpu=${6:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}
          pin=(taskset -c "$cpu") ;;
  unpinned) ;;
  *) echo "mode is pinned or unpinned, not '$mode'" >&2; exit 2 ;;
esac
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Case names without the "/real_time" Google Benchmark adds, so both builds' names match.
names() { "$1" --benchmark_list_tests --benchmark_filter="$filter" 2>/dev/null | sed 's#/real_time##'; }
names "$new" >"$out/new.names"; names "$old" >"$out/old.names"
mapfile -t cases < <(cat "$out/new.names" "$out/old.names" | awk '!seen[$0]++')
[ ${#cases[@]} -gt 0 ] || { echo "no case matches '$filter'" >&2; exit 1; }

run() {  # run SIDE BIN CASE_INDEX: one case, its repetitions summarised in a JSON file
  local c=${cases[$3]}
  grep -qxF "$c" "$out/$1.names" || return 0
  "${pin[@]}" "$2" --benchmark_filter="^$c(/real_time)?\$" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_out_format=json \
    --benchmark_out="$out/$1-$3.json" >"$out/log" 2>&1 || { cat "$out/log" >&2; exit 1; }
}
for i in "${!cases[@]}"; do
  echo "[$((i + 1))/${#cases[@]}] ${cases[$i]}" >&2
  if (( i % 2 )); then run old "$old" "$i"; run new "$new" "$i"
  else run new "$new" "$i"; run old "$old" "$i"; fi
done

echo "Wall-time medians, $reps repetitions, ${mode}${cpu:+ (CPU $cpu)}; new: $new, old: $old"
echo
python3 - "$out" "${cases[@]}" <<'EOF'
import json, math, os, statistics, sys
out, cases = sys.argv[1], sys.argv[2:]
to_ms = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

def median_ms(path):
    if not os.path.exists(path):
        return None
    runs = [r for r in json.load(open(path))["benchmarks"] if not r.get("error_occurred")]
    # A case with fixed single repetitions has no aggregates: take its runs as they are.
    use = [r for r in runs if r.get("aggregate_name") == "median"] or \
          [r for r in runs if r.get("run_type") == "iteration"]
    # nan: the case ran but reported an error (SkipWithError) or no time.
    return statistics.median(r["real_time"] * to_ms[r["time_unit"]] for r in use) if use else math.nan

def fmt(v):
    return "—" if v is None else "error" if math.isnan(v) else f"{v:.3g}" if v < 100 else f"{v:.0f}"

print("| case | new median ms | old median ms | new/old |")
print("|---|---:|---:|---:|")
for i, case in enumerate(cases):
    n, o = (median_ms(f"{out}/{side}-{i}.json") for side in ("new", "old"))
    timed = all(v is not None and not math.isnan(v) for v in (n, o))
    ratio = f"{n / o:.2f}" if timed and o > 0 else "—"
    print(f"| {case} | {fmt(n)} | {fmt(o)} | {ratio} |")
EOF
