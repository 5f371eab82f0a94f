#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, then builds and runs a small POS program
# against it three ways: the CMake package's static engine, its shared engine, and pkg-config.
# Usage: consumer-test.sh BUILD_DIR CONSUMER_SOURCE_DIR "EXTRA_CXX_FLAGS"
set -euo pipefail
build=$1 source=$2 flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
test -f "$prefix/include/dovrapos/engine/DovraPosPrinter.h"
test -f "$prefix/lib/pkgconfig/dovrapos.pc"
soname=$(objdump -p "$prefix/lib/libdovra_engine.so" | awk '/SONAME/ {print $2}')
[ "$soname" = libdovra_engine.so.0 ] || { echo "SONAME: $soname"; exit 1; }

# The prefix is not in the loader's path: the engine finds the libraries it needs through this.
export LD_LIBRARY_PATH="$prefix/lib"
for shared in OFF ON; do
  cmake -S "$source" -B "$work/build-$shared" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DUSE_SHARED=$shared -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" > /dev/null
  cmake --build "$work/build-$shared" > /dev/null
  "$work/build-$shared/pdv_consumer" "$work/out-$shared.prn"
done
if [ "$shared" = ON ]; then
  # (grep -q would end the pipe early, and pipefail would take ldd's SIGPIPE for a failure)
  ldd "$work/build-ON/pdv_consumer" | grep "libdovra_engine.so.0 => $prefix" > /dev/null
fi

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046,SC2086
g++ -std=c++20 $flags "$source/main.cpp" -o "$work/pkgconfig-consumer" \
  $(pkg-config --cflags --libs dovrapos)
"$work/pkgconfig-consumer" "$work/out-pkgconfig.prn"
echo "ok: CMake package (static, shared) and pkg-config"
