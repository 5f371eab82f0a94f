#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need.
# Idempotent: packages already present are skipped; apt runs only when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcups2-dev libcups2 cups-daemon cups-client   # libcups2 is loaded at run time; -dev: headers
  clang libclang-rt-14-dev
  qt6-base-dev xvfb xauth
  libzint-dev fonts-dejavu-core
  libpng-dev libjpeg62-turbo-dev
  valgrind
  man-db dpkg-dev file                              # the package test: man, dpkg-shlibdeps
  libcpp-httplib-dev libsqlite3-dev chromium chromium-driver
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Instalando pacotes: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
