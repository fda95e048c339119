#!/usr/bin/env bash
# Installs the packages the build and the tests need (Debian 12, as root), then configures
# and builds the project into ./build (staged tree in ./build/stage).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ g++-multilib clang libclang-rt-14-dev libfuzzer-14-dev
          libgtest-dev libgmock-dev libbenchmark-dev uuid-dev nettle-dev libtomlplusplus-dev
          libcli11-dev libfreetype-dev fonts-dejavu-core libpng-dev libsndfile1-dev sox
          pkg-config qt6-base-dev xvfb xauth xdotool x11-apps libxcb1-dev libasound2-dev
          libjack-jackd2-dev jackd2 libnova-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # jackd2 asks whether to allow realtime scheduling; the answer is no (the tests run the JACK
  # server without realtime), given beforehand so that the install never waits for it.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | debconf-set-selections
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${WARBLEX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DWARBLEX_WERROR=ON ${WARBLEX_CMAKE_ARGS:-}
cmake --build "$build_dir" --parallel "$(nproc)"
