#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent and non-interactive; does nothing when all are present.
set -euo pipefail

packages=(
    # build
    cmake ninja-build ccache g++ pkg-config lld
    # windows, printouts, charts
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev
    # Qt's own texts (buttons of question boxes, file dialogs) in Polish and Ukrainian
    qt6-translations-l10n
    # database: embedded engine, client library, gbak
    firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
    # network, cryptography, QR codes, regular expressions, compression
    libcurl4-openssl-dev libssl-dev libqrencode-dev libboost-regex-dev
    libboost-filesystem-dev zlib1g-dev ca-certificates
    # archives, fonts
    zip unzip fonts-dejavu-core
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libxml2-utils libxml2-dev
    poppler-utils xvfb xauth zbar-tools
    # the mail tests send to a real SMTP server on loopback
    python3-aiosmtpd openssl
    # the network database tests start their own Firebird server on loopback
    firebird3.0-server
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# Packages with a system service (the Firebird server) must not start it: the tests run
# a server of their own with its own configuration, and nothing here needs the system one.
# A policy already in place is left as it is.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod 755 "$policy"
    trap '$SUDO rm -f "$policy"' EXIT
fi
$SUDO apt-get update -q
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
