#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests, the tools and the benchmarks
# need. Installs only what is missing; silent when everything is there.
set -euo pipefail

# libjpeg and Boost are used by nothing built yet: the installer itself will need them
# (its pictures, its install worker), so they are kept here from the start.
packages=(
  build-essential cmake ninja-build ccache pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libjpeg62-turbo-dev libcrypto++-dev libboost-dev libcurl4-openssl-dev
  libx11-dev libxtst-dev libpng-dev libfreetype-dev libfontconfig-dev
  fonts-dejavu-core unicode-data
  xvfb xauth
  tcsh
  pigz
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "deps.sh: these Debian packages are missing and installing them needs root:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

# Another package manager run (an unattended upgrade, another build) holds the lock:
# wait for it rather than fail at once.
lock_wait=(-o DPkg::Lock::Timeout="${WYN_APT_LOCK_TIMEOUT:-600}")
export DEBIAN_FRONTEND=noninteractive
echo "deps.sh: updating the package lists (waiting for the package manager's lock if another run holds it)"
apt-get "${lock_wait[@]}" update -qq
echo "deps.sh: installing ${missing[*]}"
apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "deps.sh: done"
