#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, only those missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libqt6sql6-sqlite qt6-charts-dev qt6-svg-dev
    libxlsxwriter-dev libsodium-dev
    xvfb xauth fonts-noto-cjk
    # the tests read exported workbooks back with a spreadsheet reader that is not ours
    python3-openpyxl
    # the web console's auto-login page is opened in a real browser (headless) by the tests
    chromium
    # clang builds, libFuzzer with its sanitizer runtimes, symbolized reports, formatting
    clang libclang-rt-14-dev llvm clang-format
    # faster links; without it the build uses the default linker
    mold
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
