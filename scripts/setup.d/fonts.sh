#!/usr/bin/env bash
# Installs the app's three font faces into assets/fonts/ (git-ignored) from pinned npm packages. Safe to run
# again: a face already in place is kept. Without npm or the registry the app still runs on its built-in font.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dest="$root/assets/fonts"
mkdir -p "$dest"

# package@version, then the files it must give (from its files/ folder)
faces=(
  "@fontsource/archivo@5.3.0 archivo-latin-400-normal.woff2 archivo-latin-700-normal.woff2"
  "@fontsource/ibm-plex-mono@5.3.0 ibm-plex-mono-latin-400-normal.woff2 ibm-plex-mono-latin-700-normal.woff2"
  "@fontsource/architects-daughter@5.3.0 architects-daughter-latin-400-normal.woff2"
)

need=()
for line in "${faces[@]}"; do
  read -r pkg files <<<"$line"
  for f in $files; do
    [ -s "$dest/$f" ] || { need+=("$line"); break; }
  done
done
[ ${#need[@]} -eq 0 ] && exit 0

if ! command -v npm >/dev/null 2>&1; then
  echo "fonts: npm is missing; the app will draw every face with its built-in font" >&2
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for line in "${need[@]}"; do
  read -r pkg files <<<"$line"
  echo "fonts: fetching $pkg"
  if ! (cd "$work" && npm pack --silent "$pkg" >/dev/null 2>"$work/npm.err"); then
    echo "fonts: could not fetch $pkg ($(tail -n1 "$work/npm.err")); that face falls back to the built-in font" >&2
    continue
  fi
  tarball=$(ls "$work"/*.tgz | head -n1)
  for f in $files; do
    tar -xzf "$tarball" -C "$work" "package/files/$f"
    install -m 0644 "$work/package/files/$f" "$dest/$f"
  done
  rm -rf "$work/package" "$tarball"
done
