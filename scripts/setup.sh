#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and quick when all is there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git python3
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-multimedia-dev libqt6opengl6-dev
  qt6-qpa-plugins qt6-translations-l10n
  libcurl4-openssl-dev ca-certificates libpcre2-dev libsqlcipher-dev sqlcipher libsodium-dev
  libx11-dev libxtst-dev libxres-dev libxss-dev libxi-dev x11-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-noto-cjk xdotool xclip imagemagick openbox ngircd hexchat xterm x11-apps chromium dunst trayer
  wine wine64 gcc-mingw-w64-x86-64-win32 sway xwayland x11-xserver-utils dbus-daemon wl-clipboard kwin-wayland
  mutter gnome-shell qt6-wayland qt6-base-private-dev libwayland-dev wayland-protocols
  kwin-x11 ukwm marco mate-settings-daemon-common xfwm4 x11-session-utils
  libxkbcommon-dev weston qtwayland5 wtype
  espeak-ng sox clang-format clang libclang-rt-14-dev
  libatspi2.0-dev at-spi2-core libatk-adaptor konversation plasma-wayland-protocols polari telepathy-idle telepathy-mission-control-5 libglib2.0-bin stress-ng
  gstreamer1.0-plugins-base
  desktop-file-utils appstream lintian dpkg-dev librsvg2-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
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
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
