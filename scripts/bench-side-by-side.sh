#!/usr/bin/env bash
# Wall-time medians of two builds' benchmarks side by side: one Markdown table for each
# benchmark program, wb_bench (core) and wb_ui_bench (the windows, on the offscreen platform).
# usage: scripts/bench-side-by-side.sh NEW_BUILD OLD_BUILD [FILTER] [REPETITIONS] [pinned [CPU] | unpinned]
#   e.g. scripts/bench-side-by-side.sh build ../old/build '_32767' 9 pinned
# NEW_BUILD and OLD_BUILD are build folders (their bench/wb_bench and bench/ui/wb_ui_bench are
# run). Each case runs in its own process, the two builds one after the other (which goes
# first alternates), so both see the same machine load. "pinned" runs both on one CPU
# (default: the last one this process may use). A case only one build has shows "—", one that
# failed "error". Times are real (wall) time, in ms.
set -euo pipefail
[ $# -ge 2 ] || { sed -n 4,5p "$0" >&2; exit 2; }
new_build=$1 old_build=$2 filter=${3:-.} reps=${4:-9} mode=${5:-unpinned}
pin=()
case $mode in
  pinned) cpu=${6:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}
          pin=(taskset -c "$cpu") ;;
  unpinned) ;;
  *) echo "mode is pinned or unpinned, not '$mode'" >&2; exit 2 ;;
esac
programs=(bench/wb_bench bench/ui/wb_ui_bench)
for b in "$new_build" "$old_build"; do
  for p in "${programs[@]}"; do
    [ -x "$b/$p" ] || { echo "no $b/$p: build the benchmark targets (wb_bench wb_ui_bench) first" >&2; exit 2; }
  done
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The window benchmarks open their windows on the offscreen platform's 1920 x 1200 screen (the
# laptop cases on the 1366 x 768 screen beside it), whatever display this shell has.
export QT_QPA_PLATFORM=offscreen

# Case names without the "/real_time" Google Benchmark adds, so both builds' names match.
names() { "$1" --benchmark_list_tests --benchmark_filter="$filter" 2>/dev/null | sed 's#/real_time##'; }

run() {  # run SIDE BIN CASE_INDEX: one case, its repetitions summarised in a JSON file
  local c=${cases[$3]}
  grep -qxF "$c" "$out/$1.names" || return 0
  "${pin[@]}" "$2" --benchmark_filter="^$c(/real_time)?\$" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_out_format=json \
    --benchmark_out="$out/$1-$3.json" >"$out/log" 2>&1 || { cat "$out/log" >&2; exit 1; }
}

table() {  # the cases run so far, one row each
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
}

echo "Wall-time medians, $reps repetitions, ${mode}${cpu:+ (CPU $cpu)}; new: $new_build, old: $old_build"
for p in "${programs[@]}"; do
  rm -f "$out"/*.json
  names "$new_build/$p" >"$out/new.names"; names "$old_build/$p" >"$out/old.names"
  mapfile -t cases < <(cat "$out/new.names" "$out/old.names" | awk '!seen[$0]++')
  echo
  echo "### ${p##*/}"
  echo
  if [ ${#cases[@]} -eq 0 ]; then
    echo "no case matches '$filter'"
    continue
  fi
  for i in "${!cases[@]}"; do
    echo "[${p##*/} $((i + 1))/${#cases[@]}] ${cases[$i]}" >&2
    if (( i % 2 )); then run old "$old_build/$p" "$i"; run new "$new_build/$p" "$i"
    else run new "$new_build/$p" "$i"; run old "$old_build/$p" "$i"; fi
  done
  table
done
