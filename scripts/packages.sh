# The Debian packages the build, the game and the tests need; sourced by the other scripts.
# plo_install_packages <package>...: installs those that are missing (sudo only when not root).
PLO_BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libgl-dev libglu1-mesa-dev libglew-dev libgl1-mesa-dri
  libopenal-dev libopenal1 libvorbis-dev libogg-dev
  libcurl4-openssl-dev libxml2-dev libx11-dev libxi-dev libxtst-dev libxdamage-dev
  libfreetype-dev fonts-dejavu-core fonts-league-spartan fonts-inter librsvg2-dev libcairo2-dev espeak-ng
  xdg-utils libgtk-3-dev
  libfluidsynth-dev fluid-soundfont-gm
)
PLO_TEST_PACKAGES=(
  googletest libgtest-dev xvfb xauth xdotool x11-utils imagemagick vorbis-tools openssl coreutils unrtf
  libssl-dev gsoap libgsoap-dev zlib1g-dev clang-format
)

plo_install_packages() {
  # One dpkg-query for all of them: one a package costs half a second, more on a busy machine.
  local installed
  installed=$(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null | awk '/ install ok installed$/ { print $1 }')
  local missing=()
  local package
  for package in "$@"; do
    if ! grep -qxF -- "$package" <<<"$installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
