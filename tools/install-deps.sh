#!/usr/bin/env bash
# Installs with apt-get what a Debian machine lacks for one purpose:
#   build  the program (CLI11)
#   python the program and the Python module (python3 with its headers, pybind11)
#   test   the program, the Python module and every test (adds GoogleTest, GoogleMock, NumPy,
#          chromium for the SVG rendering test, CBC for exact mode)
#   web    the web page and its browser test (Emscripten, chromium, python3)
#   ci     the test set plus the sanitizer, fuzzing and leak checks (clang, valgrind) and the web page
# Nothing is installed that is already there; root runs apt-get itself, others through sudo.
set -euo pipefail
purpose="${1:-build}"

missing=()
need() {  # need PACKAGE TEST...: PACKAGE unless the test succeeds
  local package="$1"
  shift
  "$@" >/dev/null 2>&1 || missing+=("$package")
}
has_file() { [ -e "$1" ]; }
has_glob() { compgen -G "$1" >/dev/null; }

need cmake command -v cmake
need g++ command -v g++
need make command -v make
need libcli11-dev has_file /usr/include/CLI/CLI.hpp
if [ "$purpose" = python ] || [ "$purpose" = test ] || [ "$purpose" = ci ]; then
  need python3 command -v python3
  need python3-dev has_glob '/usr/include/python3*/Python.h'
  need pybind11-dev has_file /usr/include/pybind11/pybind11.h
fi
if [ "$purpose" = test ] || [ "$purpose" = ci ]; then
  need libgtest-dev has_file /usr/include/gtest/gtest.h
  need libgmock-dev has_file /usr/include/gmock/gmock.h
  need python3-numpy has_file /usr/lib/python3/dist-packages/numpy/__init__.py
  need chromium command -v chromium
  need coinor-libcbc-dev has_file /usr/include/coin/CbcModel.hpp
fi
if [ "$purpose" = web ]; then
  need chromium command -v chromium
  need python3 command -v python3
fi
if [ "$purpose" = web ] || [ "$purpose" = ci ]; then
  need emscripten command -v emcmake
fi
if [ "$purpose" = ci ]; then
  need clang command -v clang++
  need valgrind command -v valgrind
  need libclang-rt-dev has_glob '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a'
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
