#!/usr/bin/env bash
# Installs the built project into a temporary prefix, builds examples/consumer
# against the installed package (find_package(brevot)) and checks that it
# prints the same cover as the installed program.
# Usage: tools/check-package.sh [BUILD_DIR]   (default: build, already built)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S examples/consumer -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/consumer" -j2 >/dev/null

got="$("$work/consumer/consumer" examples/example.dat 2>/dev/null)"
want="$("$work/prefix/bin/brevot" -a all --format cubes examples/example.dat)"
if [ -z "$got" ] || [ "$got" != "$want" ]; then
  echo "package check failed: the example printed"
  echo "$got"
  echo "the program printed"
  echo "$want"
  exit 1
fi
echo "package check passed: examples/consumer built against the installed package"
