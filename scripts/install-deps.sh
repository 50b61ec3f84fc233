#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Safe to run again: it only asks apt for what is missing.
set -euo pipefail

PACKAGES=(
  qt6-base-dev libzip-dev libqpdf-dev qpdf libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev libpugixml-dev libxlsxwriter-dev cmake ninja-build
  pkg-config g++ lld googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth poppler-utils unzip libxml2-utils
  python3-dbf python3-stdnum python3-aiosmtpd python3-cryptography python3-jsonschema python3-openpyxl 7zip xdg-utils
  openssl clang-format libdbd-xbase-perl pgdbf
  libreoffice-writer-nogui libreoffice-calc-nogui
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
