#!/usr/bin/env bash
# Builds the libraries the web build links, each from its Debian source package with Debian's emscripten, into
# a cache outside the tree: $TOMMERLY_WEB_CACHE (default /var/cache/tommerly-web), one folder per library named
# by a key of the source version, the emscripten version and this script's recipe for it. A folder whose key
# still matches is reused; a changed version or recipe builds a new one. Writes the CMake file that points the
# web build at them (the first argument, default build-web/web-libs.cmake).
#
# No emscripten port is used: ports download at build time. Sources come through apt from the signed Debian
# archive (apt checks each file's hash against the signed index), unpacked with dpkg-source so Debian's
# patches are applied.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/../.." && pwd)
out_cmake=${1:-$root/build-web/web-libs.cmake}
cache=${TOMMERLY_WEB_CACHE:-/var/cache/tommerly-web}
# Without root the system cache folder may not be ours to write: the user's own cache then.
if [ -z "${TOMMERLY_WEB_CACHE:-}" ] && ! { mkdir -p "$cache" && [ -w "$cache" ]; } 2>/dev/null; then
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/tommerly-web
fi
jobs=${TOMMERLY_WEB_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$cache"

# One build of the cache at a time; what an interrupted one left half done goes.
exec 9>"$cache/.lock"
flock 9
rm -rf "$cache"/work.* "$cache"/download.*

em_version=$(emcc --version | head -n1 | grep -oE "[0-9]+\.[0-9]+\.[0-9]+" | head -n1)

# A private apt configuration that knows the deb-src lines, so the machine's own sources stay as they are.
apt_dir="$cache/apt"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
apt_ready=""
prepare_apt() {
  [ -n "$apt_ready" ] && return
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  cat >"$apt_dir/sources.list" <<'SOURCES'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
SOURCES
  apt-get "${apt_opts[@]}" update -qq
  apt_ready=1
}

# The source version apt would give, without downloading it.
source_version() {
  prepare_apt
  apt-cache "${apt_opts[@]}" showsrc "$1" | awk '/^Version:/ {print $2}' | sort -V | tail -n1
}

# Unpacks package $1 at version $2 into $3 (Debian's patches applied). When the archive has lost a
# package's Debian diff (pixman's .diff.gz answers 404), the upstream tarball alone is used, once its SHA-256
# matches the one the .dsc names (apt checked the .dsc against the signed index); that build then has no
# Debian patches, and says so.
fetch_source() {
  local pkg=$1 version=$2 dest=$3 dl
  dl=$(mktemp -d "$cache/download.XXXXXX")
  if (cd "$dl" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$version" >/dev/null 2>"$dl/err"); then
    dpkg-source --no-check -x "$dl"/*.dsc "$dest" >/dev/null
  else
    local dsc orig sum
    dsc=$(ls "$dl"/*.dsc 2>/dev/null | head -n1)
    orig=$(ls "$dl"/*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n1)
    if [ -z "$dsc" ] || [ -z "$orig" ]; then
      cat "$dl/err" >&2
      return 1
    fi
    sum=$(awk '/^Checksums-Sha256:/ {on = 1; next} /^[^ ]/ {on = 0} on {print $1, $3}' "$dsc" |
      awk -v f="$(basename "$orig")" '$2 == f {print $1}')
    if [ -z "$sum" ] || [ "$(sha256sum "$orig" | cut -d' ' -f1)" != "$sum" ]; then
      echo "web-libs: $(basename "$orig") does not match its .dsc" >&2
      return 1
    fi
    echo "web-libs: $pkg's Debian diff is missing from the archive; building the checked upstream tarball without it" >&2
    mkdir -p "$dest"
    tar -xf "$orig" -C "$dest" --strip-components=1
  fi
  rm -rf "$dl"
}

common_flags="-O2 -fexceptions"

recipe_fmtlib() {
  emcmake cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
    -DCMAKE_CXX_FLAGS="$common_flags" -DFMT_TEST=OFF -DFMT_DOC=OFF >/dev/null
  cmake --build "$1/build" -j"$jobs" >/dev/null && cmake --install "$1/build" >/dev/null
}

recipe_nlohmann_json3() {
  emcmake cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_INSTALL_PREFIX="$2" -DJSON_BuildTests=OFF \
    -DJSON_Install=ON >/dev/null
  cmake --install "$1/build" >/dev/null
}

recipe_googletest() {
  emcmake cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
    -DCMAKE_CXX_FLAGS="$common_flags" -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON >/dev/null
  cmake --build "$1/build" -j"$jobs" >/dev/null && cmake --install "$1/build" >/dev/null
}

# ICU's common part only, compiled straight from its sources with the stub data library: the app needs case
# mapping and character classes, whose tables are compiled in, and no ICU data file ships with the page.
# (ICU's own configure for a cross build wants a native ICU build first, for tools only the data needs.)
recipe_icu() {
  emcmake cmake -S "$root/scripts/web/icu-common" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DICU_SOURCE="$1/source" -DCMAKE_INSTALL_PREFIX="$2" -DCMAKE_CXX_FLAGS="$common_flags" >/dev/null
  cmake --build "$1/build" -j"$jobs" >/dev/null && cmake --install "$1/build" >/dev/null
}

recipe_zlib() {
  (cd "$1" && CFLAGS="-O2" emconfigure ./configure --static --prefix="$2" >/dev/null &&
    emmake make -j"$jobs" libz.a >/dev/null && emmake make install >/dev/null)
}

# brotli's CMake installs nothing under emscripten: the two static libraries FreeType needs and the headers
# are copied from the build, under the names FreeType looks for.
recipe_brotli() {
  emcmake cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DBROTLI_DISABLE_TESTS=ON >/dev/null
  cmake --build "$1/build" -j"$jobs" --target brotlicommon-static brotlidec-static >/dev/null
  mkdir -p "$2/lib" "$2/include"
  cp "$1/build/libbrotlicommon-static.a" "$2/lib/libbrotlicommon.a"
  cp "$1/build/libbrotlidec-static.a" "$2/lib/libbrotlidec.a"
  cp -r "$1/c/include/brotli" "$2/include/"
}

# FreeType against the separate zlib (its bundled gzip code would export zlib's symbols too) and brotli for
# WOFF2; no PNG, HarfBuzz or bzip2.
recipe_freetype() {
  emcmake cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
    -DCMAKE_FIND_ROOT_PATH="$(lib_prefix zlib);$(lib_prefix brotli)" -DCMAKE_C_FLAGS="-O2" \
    -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BZIP2=ON -DBROTLIDEC_INCLUDE_DIRS="$(lib_prefix brotli)/include" \
    -DBROTLIDEC_LIBRARIES="$(lib_prefix brotli)/lib/libbrotlidec.a;$(lib_prefix brotli)/lib/libbrotlicommon.a" \
    >/dev/null
  cmake --build "$1/build" -j"$jobs" >/dev/null && cmake --install "$1/build" >/dev/null
}

recipe_glm() {
  mkdir -p "$2/include" && cp -r "$1/glm" "$2/include/"
}

# Debian's own Makefile for libstb, with emscripten's compiler; headers under include/stb as Debian has them.
recipe_libstb() {
  # Only the two parts the engine uses: a few others do not compile under emscripten's stricter defaults.
  (cd "$1" && emmake make -j"$jobs" CC=emcc CFLAGS="-O2" stb_image.o stb_image_write.o >/dev/null &&
    emar rcs libstb.a stb_image.o stb_image_write.o)
  mkdir -p "$2/include/stb" "$2/lib"
  cp "$1"/*.h "$2/include/stb/" && cp "$1/libstb.a" "$2/lib/"
}

recipe_tinygltf() {
  emcmake cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
    -DCMAKE_CXX_FLAGS="$common_flags" -DCMAKE_FIND_ROOT_PATH="$(lib_prefix nlohmann-json3);$(lib_prefix libstb)" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DTINYGLTF_BUILD_LOADER_EXAMPLE=OFF \
    -DTINYGLTF_BUILD_GL_EXAMPLES=OFF -DTINYGLTF_BUILD_VALIDATOR_EXAMPLE=OFF >/dev/null
  cmake --build "$1/build" -j"$jobs" >/dev/null && cmake --install "$1/build" >/dev/null
}

# SHA-256 for the app's password and token hashes: no assembly, no public-key part (which needs GMP).
recipe_nettle() {
  (cd "$1" && CFLAGS="-O2" emconfigure ./configure --host=wasm32-unknown-linux --prefix="$2" \
    --disable-assembler --disable-public-key --disable-shared --disable-documentation --disable-openssl \
    --disable-fat >/dev/null && emmake make -j"$jobs" libnettle.a >/dev/null &&
    emmake make install-headers >/dev/null)
  mkdir -p "$2/lib" && cp "$1/libnettle.a" "$2/lib/"
}

recipe_pixman() {
  (cd "$1" && CFLAGS="-O2" emconfigure ./configure --host=wasm32-unknown-linux --prefix="$2" \
    --disable-shared --enable-static --disable-gtk --disable-libpng --disable-openmp --disable-arm-simd \
    --disable-arm-neon --disable-mmx --disable-sse2 --disable-ssse3 --disable-vmx >/dev/null &&
    emmake make -j"$jobs" -C pixman >/dev/null && emmake make -C pixman install >/dev/null)
  mkdir -p "$2/lib/pkgconfig" && cp "$1/pixman-1.pc" "$2/lib/pkgconfig/"
}

# cairo with its PDF surface drawing FreeType faces; no fontconfig, PNG, X or GL. config.sub does not know
# wasm32-unknown-emscripten, the float word order cannot be run-tested, and emconfigure's pkg-config does not
# look outside its sysroot: those three are given.
#
# Debian's patches to cairo's build files (perf utilities, maintainer mode, the shared library's symbol list)
# would have make rerun automake, which is not on the machine and not needed for a static library: the
# release's generated files are marked current, and its code patches still apply.
recipe_cairo() {
  local ft=$(lib_prefix freetype) px=$(lib_prefix pixman) z=$(lib_prefix zlib) br=$(lib_prefix brotli)
  (cd "$1" && touch aclocal.m4 && touch configure config.h.in && find . -name Makefile.in -exec touch {} +)
  (cd "$1" && ax_cv_c_float_words_bigendian=no CFLAGS="-O2" \
    FREETYPE_CFLAGS="-I$ft/include/freetype2" \
    FREETYPE_LIBS="-L$ft/lib -lfreetype -L$z/lib -lz -L$br/lib -lbrotlidec -lbrotlicommon" \
    pixman_CFLAGS="-I$px/include/pixman-1" pixman_LIBS="-L$px/lib -lpixman-1" \
    CPPFLAGS="-I$z/include" LDFLAGS="-L$z/lib" \
    emconfigure ./configure --host=wasm32-unknown-linux --prefix="$2" --disable-shared --enable-static \
    --enable-ft --disable-fc --enable-pdf --disable-png --disable-svg --disable-ps --disable-script \
    --disable-xlib --disable-xcb --disable-xlib-xrender --disable-gl --disable-glesv2 --disable-egl \
    --disable-interpreter --disable-trace --disable-gobject --disable-full-testing --disable-valgrind \
    --without-x >/dev/null &&
    emmake make -j"$jobs" -C src >/dev/null && emmake make -C src install >/dev/null)
}
deps_cairo="freetype pixman zlib"

deps_freetype="zlib brotli"
deps_tinygltf="nlohmann-json3 libstb"

# The prefix a library built earlier in this run went to.
declare -A built=()
lib_prefix() { echo "${built[$1]}"; }

# Builds (or finds) one library; prints its install prefix.
build_library() {
  local pkg=$1 recipe=recipe_${1//-/_} version key prefix work start extra=""
  version=$(source_version "$pkg")
  [ -n "$version" ] || { echo "web-libs: no Debian source for $pkg" >&2; return 1; }
  [ "$pkg" = icu ] && extra=$(cat "$root/scripts/web/icu-common/CMakeLists.txt")
  # A library built against others is rebuilt when they are.
  local deps=deps_${1//-/_}
  for dep in ${!deps:-}; do extra+=" ${built[$dep]}"; done
  key=$( (echo "$em_version $common_flags"; declare -f "$recipe"; echo "$extra") | sha256sum | cut -c1-12)
  # No epoch in the folder's name: a ':' breaks make's dependency files of whoever builds against it.
  prefix="$cache/$pkg-${version#*:}-$key"
  if [ -e "$prefix/.complete" ]; then
    echo "web-libs: $pkg $version (cached)" >&2
    echo "$prefix"
    return
  fi
  echo "web-libs: building $pkg $version with emcc $em_version" >&2
  start=$(date +%s)
  rm -rf "$prefix"
  work=$(mktemp -d "$cache/work.XXXXXX")
  fetch_source "$pkg" "$version" "$work/src"
  "$recipe" "$work/src" "$prefix"
  rm -rf "$work"
  echo "$(($(date +%s) - start)) s" >"$prefix/.complete"
  # Earlier builds of the same library (another version or recipe) go, so the cache does not grow.
  local old
  for old in "$cache/$pkg-"*; do
    [ "$old" != "$prefix" ] && [ -d "$old" ] && rm -rf "$old"
  done
  echo "web-libs: $pkg built in $(($(date +%s) - start)) s" >&2
  echo "$prefix"
}

prefixes=()
# In order: a library comes after those it is built against.
for pkg in fmtlib nlohmann-json3 icu googletest zlib brotli freetype glm libstb tinygltf nettle pixman cairo; do
  built[$pkg]=$(build_library "$pkg")
  prefixes+=("${built[$pkg]}")
done

mkdir -p "$(dirname "$out_cmake")"
{
  echo "# Written by scripts/web/libs.sh: the Debian-source libraries built for the web build."
  echo "set(TOMMERLY_WEB_LIB_PREFIXES \"${prefixes[*]}\")"
  echo "string(REPLACE \" \" \";\" TOMMERLY_WEB_LIB_PREFIXES \"\${TOMMERLY_WEB_LIB_PREFIXES}\")"
} >"$out_cmake"
echo "web-libs: ready ($out_cmake)" >&2
