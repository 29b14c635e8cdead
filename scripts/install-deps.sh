#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Does nothing when everything is present; uses sudo only when not root.
#
#   install-deps.sh        what the build, the tests and the program need
#   install-deps.sh fuzz   that, and clang's libFuzzer for `make fuzz`
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  liballegro5-dev liballegro-image5-dev liballegro-ttf5-dev
  liballegro-audio5-dev liballegro-acodec5-dev liballegro-physfs5-dev
  libphysfs-dev libx11-dev libxcb1-dev liblzma-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool xclip imagemagick fonts-dejavu-core
  libx11-dev libxtst-dev libxdamage-dev libxfixes-dev
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0
)

# Only the fuzz targets need them: the test run does not pay for them.
if [[ "${1:-}" == "fuzz" ]]; then
  packages+=(clang-14 libclang-rt-14-dev)
elif [[ $# -gt 0 ]]; then
  echo "usage: $0 [fuzz]" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${missing[@]}"
