#!/usr/bin/env bash
# Builds the web page: the library compiled to WebAssembly with Debian's
# Emscripten (web/CMakeLists.txt), then the page assembled in one folder that
# any static file server can serve.
#
#   tools/build-web.sh [BUILD_DIR]      (default build-web; the page is BUILD_DIR/site)
#
# Emscripten 3.1.6's C++ library is LLVM 14's, which lacks the std::ranges
# algorithms: a library source that uses them stops this build, and the
# files that failed are named at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-web}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"

if ! command -v emcmake >/dev/null; then
  echo "build-web: Emscripten is missing (apt-get install -y emscripten, or tools/install-deps.sh web)" >&2
  exit 1
fi
# Debian's Emscripten runs its JavaScript optimiser with the system's Node.js,
# which finds the packaged modules only through NODE_PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# Emscripten's own compiler wrapper keeps ccache in front of clang.
if command -v ccache >/dev/null; then export EM_COMPILER_WRAPPER=ccache; fi

log="$build/build.log"
if ! { emcmake cmake -S "$root/web" -B "$build/wasm" -DCMAKE_BUILD_TYPE=Release &&
  cmake --build "$build/wasm" -j2; } >"$log" 2>&1; then
  cat "$log" >&2
  rm -rf "$build/site"  # no page of an older build to test by mistake
  failed=$(grep -oE '^[^ :]+\.(cpp|hpp):[0-9]+:[0-9]+: (fatal )?error' "$log" | cut -d: -f1 |
    sed -E 's|^(\.\./)+||; s|^'"$root"'/||' | sort -u || true)
  echo >&2
  echo "build-web: the WebAssembly build failed (log: $log)." >&2
  if [ -n "$failed" ]; then
    # What Emscripten 3.1.6 lacks most often: LLVM 14's libc++ has no std::ranges
    # algorithms (use the iterator forms), and long is 32 bits wide.
    echo "build-web: these files do not compile with Emscripten 3.1.6 (LLVM 14's libc++ without the" >&2
    echo "std::ranges algorithms; 32-bit long):" >&2
    echo "$failed" | sed 's/^/  /' >&2
  fi
  exit 1
fi

site="$build/site"
rm -rf "$site"
mkdir -p "$site"
cp "$root"/web/*.html "$root"/web/*.css "$root"/web/*.js "$site"/
cp "$build/wasm/brevot.js" "$build/wasm/brevot.wasm" "$site"/
# The service worker's cache is named after the build, so a new build
# replaces the page's offline copy.
stamp=$(cat "$site"/* | sha256sum | cut -c1-12)
sed -i "s/@BUILD@/$stamp/" "$site/sw.js"
echo "build-web: page in $site (serve it with: python3 -m http.server -d $site)"
