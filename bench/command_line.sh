#!/usr/bin/env bash
# Figures of the batch command line: wall time of `-a all` over every output
# of every benchmark PLA with one thread and with two (best of RUNS runs
# each), best and exact mode under a time limit of 1 s, and the program's
# start-up (`--version`).
# Usage: bench/command_line.sh [PROGRAM] [PLA_FOLDER] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
program="${1:-build/brevot}"
folder="${2:-../shared/bench/pla}"
runs="${3:-5}"
if ! ls "$folder"/*.pla >/dev/null 2>&1; then
  echo "no PLA files in $folder (give the folder as the second argument)" >&2
  exit 1
fi

# Best wall time in seconds of RUNS runs of the command.
best_of() {
  python3 - "$runs" "$@" <<'PY'
import subprocess, sys, time
runs = int(sys.argv[1]); cmd = sys.argv[2:]
best = None
for _ in range(runs):
    t = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    t = time.perf_counter() - t
    best = t if best is None else min(best, t)
print(f"{best:.3f}")
PY
}

outputs=$("$program" --format json -a A "$folder"/*.pla 2>/dev/null | grep -c '"heuristic"' || true)
failed=$("$program" -a A "$folder"/*.pla 2>&1 >/dev/null | grep -c . || true)
echo "outputs minimised: $outputs (messages for outputs or files over the limits: $failed)"
one=$(best_of "$program" -a all -j 1 "$folder"/*.pla)
two=$(best_of "$program" -a all -j 2 "$folder"/*.pla)
echo "-a all, -j 1: $one s"
echo "-a all, -j 2: $two s"
python3 -c "print(f'ratio -j 2 / -j 1: {$two / $one:.2f}')"

# The time limit bounds the whole run of best and exact mode over all the PLAs.
for mode in best exact; do
  limited=$(best_of "$program" -a "$mode" --time-limit 1 "$folder"/*.pla)
  echo "-a $mode --time-limit 1 over every PLA: $limited s"
done

if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 20 -r 300 --export-json /tmp/brevot-startup.$$.json "$program --version" >/dev/null 2>&1
  python3 - /tmp/brevot-startup.$$.json <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
t = sorted(r["times"])
print(f"start-up (--version): median {t[len(t)//2]*1000:.2f} ms, fastest {t[0]*1000:.2f} ms")
PY
  rm -f /tmp/brevot-startup.$$.json
else
  python3 - "$program" <<'PY'
import subprocess, sys, time
times = []
for _ in range(300):
    t = time.perf_counter()
    subprocess.run([sys.argv[1], "--version"], stdout=subprocess.DEVNULL)
    times.append(time.perf_counter() - t)
times.sort()
print(f"start-up (--version): median {times[len(times)//2]*1000:.2f} ms, fastest {times[0]*1000:.2f} ms")
PY
fi
