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

# Unpacks package $1 at version $2 into $3 (Debian's patches applied).
fetch_source() {
  local pkg=$1 version=$2 dest=$3 dl
  dl=$(mktemp -d "$cache/download.XXXXXX")
  (cd "$dl" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$version" >/dev/null)
  dpkg-source --no-check -x "$dl"/*.dsc "$dest" >/dev/null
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

# Builds (or finds) one library; prints its install prefix.
build_library() {
  local pkg=$1 recipe=recipe_${1//-/_} version key prefix work start extra=""
  version=$(source_version "$pkg")
  [ -n "$version" ] || { echo "web-libs: no Debian source for $pkg" >&2; return 1; }
  [ "$pkg" = icu ] && extra=$(cat "$root/scripts/web/icu-common/CMakeLists.txt")
  key=$( (echo "$em_version $common_flags"; declare -f "$recipe"; echo "$extra") | sha256sum | cut -c1-12)
  prefix="$cache/$pkg-$version-$key"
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
  echo "web-libs: $pkg built in $(($(date +%s) - start)) s" >&2
  echo "$prefix"
}

prefixes=()
for pkg in fmtlib nlohmann-json3 icu googletest; do
  prefixes+=("$(build_library "$pkg")")
done

mkdir -p "$(dirname "$out_cmake")"
{
  echo "# Written by scripts/web/libs.sh: the Debian-source libraries built for the web build."
  echo "set(TOMMERLY_WEB_LIB_PREFIXES \"${prefixes[*]}\")"
  echo "string(REPLACE \" \" \";\" TOMMERLY_WEB_LIB_PREFIXES \"\${TOMMERLY_WEB_LIB_PREFIXES}\")"
} >"$out_cmake"
echo "web-libs: ready ($out_cmake)" >&2
