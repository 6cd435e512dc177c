#!/usr/bin/env bash
# Builds the fuzz target with clang in build-fuzz and runs it for a bounded
# time over the committed seed corpus. New inputs go to a temporary
# directory; a crash leaves its reproducer in build-fuzz/artifacts/.
# Usage: tests/fuzz/run_ci.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVOT_WERROR=ON \
  -DBREVOT_FUZZ=ON -DBREVOT_TESTS=OFF -DBREVOT_BENCH=OFF
cmake --build build-fuzz -j2 --target problem_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/artifacts
build-fuzz/tests/fuzz/problem_fuzz -max_len=1024 -timeout=20 -rss_limit_mb=2048 \
  -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ \
  "$work" tests/fuzz/corpus
