#!/bin/sh
# Minimises every binary-valued PLA of the given folders and checks each
# result three ways: --verify, --compare against its input, and the standard
# minimiser's own equivalence check (-Dverify IN OUT).
#
#   tools/check-plas.sh BREVOT STANDARD_MINIMISER FOLDER... [-- BREVOT_OPTIONS...]
#
# A multiple-valued or symbolic PLA (.mv, .kiss, .symbolic, ...) must instead
# be refused with status 1 and a message saying so.
#
# Prints one line per PLA (status of each check, rows, seconds) and a summary;
# exits 1 when any check failed.
set -u
if [ $# -lt 3 ]; then
  echo "usage: $0 BREVOT STANDARD_MINIMISER FOLDER... [-- BREVOT_OPTIONS...]" >&2
  exit 2
fi
brevot=$1
standard=$2
shift 2
folders=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  folders="$folders $1"
  shift
done
[ $# -gt 0 ] && shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
total=0
failed=0
refused=0
for folder in $folders; do
  for input in "$folder"/*; do
    [ -f "$input" ] || continue
    total=$((total + 1))
    out="$work/out.pla"
    rm -f "$out"
    if grep -Eq '^[[:space:]]*\.(mv|kiss|symbolic|symbolic-output|label|pair)([[:space:]]|$)' "$input"; then
      "$brevot" "$@" -o "$out" "$input" 2>"$work/err"
      run=$?
      if [ $run -eq 1 ] && grep -q 'multiple-valued PLAs are not supported' "$work/err" && [ ! -e "$out" ]; then
        refused=$((refused + 1))
        echo "ok   $(basename "$input") refused: multiple-valued"
      else
        failed=$((failed + 1))
        echo "FAIL $(basename "$input") multiple-valued, not refused: run=$run: $(head -c 300 "$work/err")"
      fi
      continue
    fi
    start=$(date +%s.%N)
    "$brevot" --verify "$@" -o "$out" "$input" 2>"$work/err"
    run=$?
    end=$(date +%s.%N)
    "$brevot" --compare "$input" "$out" 2>/dev/null
    cmp=$?
    if "$standard" -Dverify "$input" "$out" 2>/dev/null | grep -q "compared equal"; then std=0; else std=1; fi
    rows=$(grep -c '^[^.#]' "$out" 2>/dev/null)
    seconds=$(echo "$end - $start" | bc)
    line="$(basename "$input") run=$run compare=$cmp standard=$std rows=$rows seconds=$seconds"
    if [ $run -ne 0 ] || [ $cmp -ne 0 ] || [ $std -ne 0 ]; then
      failed=$((failed + 1))
      echo "FAIL $line: $(head -c 300 "$work/err")"
    else
      echo "ok   $line"
    fi
  done
done
echo "$total PLAs, $failed failed, $refused of them multiple-valued and refused"
[ $failed -eq 0 ]
