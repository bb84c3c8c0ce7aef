#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds, or reuses, the prefix of static Windows libraries the cross build
# links against, made from Debian's own source packages with Debian's MinGW-w64:
# zlib, libpng, libjpeg-turbo, libtiff, libwebp, expat, giflib, libspng,
# oneTBB, wxWidgets 3.2 for MSW, GoogleTest and the header-only stb and
# nlohmann-json.
#
#   scripts/mingw_prefix.sh [-j N]     (prints the prefix's path on stdout)
#
# It lives in ${XDG_CACHE_HOME:-~/.cache}/tessaloom-mingw/KEY, KEY being a
# hash of this script, the toolchain file, the compiler and the source
# versions; it is rebuilt whenever it is missing or incomplete. Progress goes
# to stderr; the first step that fails stops it with its log.
# scripts/windows.sh runs it and installs the packages it needs.
set -euo pipefail
# Only the prefix's path goes to stdout.
exec 3>&1 1>&2

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    *) echo "usage: scripts/mingw_prefix.sh [-j N]" >&2; exit 2 ;;
  esac
done

fail() { echo "mingw_prefix.sh: $*" >&2; exit 1; }
step() { printf '== %s\n' "$*" >&2; }

triple=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
command -v $triple-g++-posix >/dev/null || fail "$triple-g++-posix is not on PATH (run scripts/windows.sh)"

cache=${XDG_CACHE_HOME:-$HOME/.cache}/tessaloom-mingw
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"

# A private deb-src list for the release the machine runs, on the mirror its
# own apt sources name; the system's apt configuration is never touched.
suite=bookworm
# One-line entries ("deb [options] URL SUITE COMPONENTS") first, then the
# stanzas of .sources files; the first that carries SUITE main.
mirror=$(
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk -v suite=$suite '$1 == "deb" {
      i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
      if ($(i + 1) == suite && / main( |$)/) { print $i; exit } }' || true
)
if [ -z "$mirror" ]; then
  mirror=$(
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
      awk -v suite=$suite '
        function check() { if (!done && types ~ /(^| )deb( |$)/ && suites ~ ("(^| )" suite "( |$)") && comps ~ /(^| )main( |$)/ && uris != "") { split(uris, u, " "); print u[1]; done = 1 } }
        /^[[:space:]]*$/ { check(); types = suites = comps = uris = ""; next }
        /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0 }
        /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
        /^Components:/ { sub(/^Components:[[:space:]]*/, ""); comps = $0 }
        /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
        END { check() }' || true
  )
fi
[ -n "$mirror" ] || fail "no apt source for $suite main found in /etc/apt/sources.list or /etc/apt/sources.list.d"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" >"$apt_dir/tessaloom.list"
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir"
  -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" -qq update || fail "could not read the source lists of $mirror $suite"

sources=(zlib libpng1.6 libjpeg-turbo tiff libwebp expat giflib libspng libdeflate onetbb wxwidgets3.2
  libstb nlohmann-json3 googletest)
versions=""
for s in "${sources[@]}"; do
  v=$(apt-cache "${apt_opts[@]}" showsrc "$s" | awk '/^Version:/ { print $2; exit }')
  [ -n "$v" ] || fail "source package $s not found in $suite main"
  versions+="$s $v"$'\n'
done
key=$({ cat "$0" "$toolchain"; $triple-g++-posix --version | head -1; printf '%s' "$versions"; } |
  sha256sum | cut -c1-16)
prefix=$cache/$key

build_prefix() {
  local work=$cache/$key.build
  rm -rf "$prefix" "$work"
  mkdir -p "$work/src" "$work/logs" "$prefix"
  local logs=$work/logs started=$SECONDS t
  local -a times=()

  step "Downloading the sources ($mirror $suite)"
  t=$SECONDS
  (cd "$work/src" && apt-get "${apt_opts[@]}" -qq source --download-only "${sources[@]}") >"$logs/sources.log" 2>&1 ||
    { tail -20 "$logs/sources.log" >&2; fail "downloading the sources failed (log: $logs/sources.log)"; }
  for dsc in "$work"/src/*.dsc; do
    (cd "$work/src" && dpkg-source --no-check -x "$dsc") >>"$logs/sources.log" 2>&1 ||
      fail "unpacking $dsc failed (log: $logs/sources.log)"
  done
  times+=("sources $((SECONDS - t)) s")

  srcdir() { local d; d=$(find "$work/src" -maxdepth 1 -type d -name "$1-*" | head -1); [ -n "$d" ] || fail "no source of $1"; echo "$d"; }
  # run NAME COMMAND...: one library's step, its output in its log.
  run() {
    local name=$1; shift
    if ! "$@" >>"$logs/$name.log" 2>&1; then
      tail -30 "$logs/$name.log" >&2
      fail "building $name failed (log: $logs/$name.log)"
    fi
  }
  cmake_lib() { # NAME SOURCE_DIR [TARGET|-] CMAKE_ARGS...
    local name=$1 dir=$2 target=$3; shift 3
    run "$name" cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTESSALOOM_MINGW_PREFIX="$prefix" \
      -DTESSALOOM_WINEPREFIX="$work/wine" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@"
    if [ "$target" = - ]; then
      run "$name" cmake --build "$work/build-$name" -j "$jobs"
      run "$name" cmake --install "$work/build-$name"
    else
      run "$name" cmake --build "$work/build-$name" -j "$jobs" --target "$target"
    fi
  }
  local cc=$triple-gcc-posix cxx=$triple-g++-posix

  step "Building the libraries (-j$jobs)"
  t=$SECONDS
  # zlib: its configure (the CMake build wants a Windows resource file the
  # tarball lacks).
  local d; d=$(srcdir zlib)
  run zlib env -C "$d" CHOST=$triple CC=$cc AR=$triple-ar RANLIB=$triple-ranlib ./configure --static --prefix="$prefix"
  run zlib make -C "$d" -j "$jobs" libz.a
  run zlib make -C "$d" install

  cmake_lib libpng "$(srcdir libpng1.6)" - -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
  cmake_lib libjpeg-turbo "$(srcdir libjpeg-turbo)" - -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
  cmake_lib libwebp "$(srcdir libwebp)" - -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
    -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
  cmake_lib tiff "$(srcdir tiff)" - -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
    -Dcxx=OFF -Djbig=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlerc=OFF -Dlibdeflate=OFF -Djpeg=ON -Dzlib=ON

  # expat: Debian's backported fix tests "#if XML_DTD == 1", but CMake
  # defines XML_DTD empty.
  d=$(srcdir expat)
  sed -i -E 's/^(#[[:space:]]*)if XML_DTD == 1$/\1if defined(XML_DTD)/' "$d/expat/lib/xmlparse.c"
  cmake_lib expat "$d/expat" - -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON

  # giflib: a plain Makefile; the static library and its header only.
  d=$(srcdir giflib)
  run giflib make -C "$d" -j "$jobs" CC=$cc AR=$triple-ar libgif.a
  run giflib install -D -m644 "$d/libgif.a" "$prefix/lib/libgif.a"
  run giflib install -D -m644 "$d/gif_lib.h" "$prefix/include/gif_lib.h"

  # libspng: its CMake cannot turn the shared library off, so build the
  # static target alone and install it under the name the project asks for.
  d=$(srcdir libspng)
  cmake_lib libspng "$d" spng_static -DBUILD_EXAMPLES=OFF -DZLIB_ROOT="$prefix"
  run libspng install -D -m644 "$work/build-libspng/libspng_static.a" "$prefix/lib/libspng.a"
  run libspng install -D -m644 "$d/spng/spng.h" "$prefix/include/spng.h"
  local spng_version; spng_version=$(sed -n 's/^libspng (\([0-9.]*\).*/\1/p;q' "$d/debian/changelog")
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/spng.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: spng
Description: PNG decoding and encoding library
Version: $spng_version
Requires.private: zlib
Cflags: -I\${includedir} -DSPNG_STATIC
Libs: -L\${libdir} -lspng
EOF

  # libdeflate: a plain Makefile (this version has no CMake), which names the
  # static library for MinGW libdeflatestatic.lib; it, its header and a
  # pkg-config file.
  d=$(srcdir libdeflate)
  run libdeflate make -C "$d" -j "$jobs" CC=$cc AR=$triple-ar libdeflatestatic.lib
  run libdeflate install -D -m644 "$d/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
  run libdeflate install -D -m644 "$d/libdeflate.h" "$prefix/include/libdeflate.h"
  local deflate_version; deflate_version=$(sed -n 's/^libdeflate (\([0-9.]*\).*/\1/p;q' "$d/debian/changelog")
  cat >"$prefix/lib/pkgconfig/libdeflate.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libdeflate
Description: Fast implementation of DEFLATE, zlib, and gzip
Version: $deflate_version
Cflags: -I\${includedir}
Libs: -L\${libdir} -ldeflate
EOF

  # oneTBB: static (it warns that this is unusual), without its allocator.
  cmake_lib onetbb "$(srcdir onetbb)" - -DTBB_TEST=OFF -DTBB_EXAMPLES=OFF -DTBB_STRICT=OFF \
    -DTBBMALLOC_BUILD=OFF -DTBB_ENABLE_IPO=OFF
  # Its package file uses Threads::Threads without finding it first.
  local tbbconfig=$prefix/lib/cmake/TBB/TBBConfig.cmake
  [ -f "$tbbconfig" ] || fail "oneTBB installed no $tbbconfig"
  { printf 'include(CMakeFindDependencyMacro)\nfind_dependency(Threads)\n'; cat "$tbbconfig"; } >"$tbbconfig.new"
  mv "$tbbconfig.new" "$tbbconfig"

  # Header-only: stb where Debian puts it (stb/stb_image.h), nlohmann-json
  # with its CMake package.
  d=$(srcdir libstb)
  mkdir -p "$prefix/include/stb"
  cp "$d"/*.h "$prefix/include/stb/"
  cmake_lib nlohmann-json "$(srcdir nlohmann-json3)" - -DJSON_BuildTests=OFF -DJSON_Install=ON
  cmake_lib googletest "$(srcdir googletest)" - -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF
  times+=("libraries $((SECONDS - t)) s")

  step "Building wxWidgets for MSW (-j$jobs)"
  t=$SECONDS
  d=$(srcdir wxwidgets3.2)
  mkdir -p "$work/build-wx"
  # The image libraries come from the prefix (Debian's tarball has its own
  # copies removed); the libraries the programs do not use are left out.
  run wxwidgets env -C "$work/build-wx" CC=$cc CXX=$cxx \
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig" PKG_CONFIG_PATH= \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" LIBS="-ljpeg -lz" \
    "$d/configure" --host=$triple --build="$(gcc -dumpmachine)" --prefix="$prefix" \
    --with-msw --disable-shared --disable-debug_info --disable-precomp-headers \
    --with-zlib=sys --with-libpng=sys --with-libjpeg=sys --with-libtiff=sys --with-expat=sys \
    --with-regex=builtin --without-liblzma --without-libcurl --without-opengl --without-libmspack \
    --disable-webview --disable-mediactrl --disable-stc --disable-richtext --disable-aui \
    --disable-propgrid --disable-ribbon --disable-xrc --disable-html --disable-tests
  run wxwidgets make -C "$work/build-wx" -j "$jobs"
  run wxwidgets make -C "$work/build-wx" install
  [ -x "$prefix/bin/wx-config" ] || fail "wxWidgets installed no wx-config (log: $logs/wxwidgets.log)"
  times+=("wxWidgets $((SECONDS - t)) s")

  printf '%s' "$versions" >"$prefix/versions.txt"
  { printf '%s\n' "${times[@]}"; echo "total $((SECONDS - started)) s with -j$jobs on $(nproc) cores"; } >"$prefix/timings.txt"
  cp -r "$logs" "$prefix/logs"
  rm -rf "$work"
  # Keep only this prefix: older ones were made from other sources or scripts.
  find "$cache" -mindepth 1 -maxdepth 1 ! -name apt ! -name "$key" -exec rm -rf {} +
  touch "$prefix/.complete"
}

if [ -f "$prefix/.complete" ]; then
  step "Reusing the prefix $prefix"
else
  step "Building the prefix $prefix (key: script, toolchain, compiler and source versions)"
  build_prefix
  sed 's/^/   /' "$prefix/timings.txt"
fi

echo "$prefix" >&3
