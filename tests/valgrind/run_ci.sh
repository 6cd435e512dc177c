#!/usr/bin/env bash
# Whole dialogues under valgrind's memory checker, standard input from a
# pipe, in a temporary directory. Fails on any valgrind error, on a definite
# or indirect leak, on an unexpected exit status, and on a run that ends
# normally with blocks still in use at its end.
# Usage: tests/valgrind/run_ci.sh path/to/brevot
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 path/to/brevot" >&2
  exit 2
fi
brevot="$(realpath "$1")"
here="$(cd "$(dirname "$0")/../.." && pwd)"
corpus="$here/tests/fuzz/corpus"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A problem file from the seed corpus (its first byte is the fuzz target's).
problem() { tail -c +2 "$corpus/$1" > "$work/$2"; }
problem mixed_regions mixed.dat
problem four_vars four.dat
problem on_all_x on_x.dat
problem dc_all_x_no_on dc_x.dat
problem cube_too_short short.dat

failed=0
# run NAME EXPECTED_STATUS COVERS INPUT: COVERS is the number of covers the
# dialogue must show.
# A fatal end (status 1) leaves its blocks allocated on purpose: the program
# stops at once without freeing anything, so only memory errors count there;
# what it left is shown in the figures.
run() {
  local name="$1" want="$2" covers="$3" input="$4" log="$work/$1.log" status=0 kinds=definite,indirect
  [ "$want" = 0 ] || kinds=none
  (cd "$work" && printf '%s' "$input" |
    valgrind --leak-check=full --errors-for-leak-kinds="$kinds" --error-exitcode=3 \
      --log-file="$log" "$brevot" > "$work/$name.out") || status=$?
  local usage errors in_use lost
  usage="$(grep -o 'total heap usage: .*' "$log" || true)"
  errors="$(grep -o 'ERROR SUMMARY: [0-9]* errors' "$log" || true)"
  in_use="$(grep -o 'in use at exit: .*' "$log" || true)"
  lost="$(grep -o 'definitely lost: .*' "$log" || echo 'definitely lost: 0 bytes in 0 blocks')"
  printf '%-22s status %s; %s; %s; %s; %s\n' "$name" "$status" "$usage" "$in_use" "$lost" "$errors"
  if [ "$status" != "$want" ] || [ "$errors" != "ERROR SUMMARY: 0 errors" ]; then
    echo "  FAILED: expected status $want and no error; valgrind log:"
    sed 's/^/  /' "$log"
    failed=1
  elif [ "$(grep -c '^Results obtained running algorithm' "$work/$name.out")" != "$covers" ]; then
    echo "  FAILED: the dialogue did not show $covers cover(s):"
    sed 's/^/  /' "$work/$name.out"
    failed=1
  elif [ "$want" = 0 ] && [ "$in_use" != "in use at exit: 0 bytes in 0 blocks" ]; then
    echo "  FAILED: blocks still in use at a normal end; valgrind log:"
    sed 's/^/  /' "$log"
    failed=1
  fi
}

# Dialogue input of one problem file run: algorithm, entry 2, the two file
# names, the answer to the closing question.
file_run() { printf '%s\n2\n%s\n%s\n%s\n' "$1" "$2" "$3" "$4"; }

run algorithm_a 0 1 "k
$(file_run 1 mixed.dat out.dat n)"
run algorithm_c 0 1 "k
$(file_run 3 four.dat out.dat n)"
run algorithm_h 0 1 "k
$(file_run 8 mixed.dat out.dat n)"
run four_runs_one_session 0 4 "k
$(file_run 2 mixed.dat out.dat y)
$(file_run 5 four.dat out.dat y)
$(file_run 6 mixed.dat other.dat Y)
$(file_run 7 four.dat out.dat n)"
run keyboard_entry 0 1 'k
4
1
3
3
0X1
110
01
1
x1x
0
out.dat
n
'
run on_all_x 0 1 "k
$(file_run 1 on_x.dat out.dat n)"
run dc_all_x_no_on 0 1 "k
$(file_run 4 dc_x.dat out.dat n)"
run end_of_input 0 0 'k
3
'
run malformed_file 1 0 "k
$(file_run 3 short.dat out.dat n)"
run missing_file 1 0 "k
$(file_run 3 no_such.dat out.dat n)"

# out.dat holds every complete run but the one written to other.dat, each
# closed by its line.
[ "$(grep -c '^==================================================$' "$work/out.dat")" -ge 9 ] || {
  echo "FAILED: the result file lacks runs"
  failed=1
}
exit "$failed"
