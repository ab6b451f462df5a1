#!/usr/bin/env bash
# Installs the Debian packages torii needs to build, test and play.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3
  libyaml-cpp-dev                       # the scene description format
  libcairo2-dev librsvg2-dev libpango1.0-dev fonts-noto-cjk  # drawing: vector pictures, Japanese text
  libzstd-dev                           # the rasters the window keeps, packed
  libsdl2-dev                           # the desktop window, input and sound
  libgtest-dev libgmock-dev libbenchmark-dev  # tests and benchmarks
  xvfb xauth xdotool                    # a display for the window test
  clang-format
  clang libclang-rt-dev                 # fuzzing: clang with libFuzzer and its sanitizers' run-time
  emscripten                            # the web build
  fonttools python3-brotli librsvg2-bin # the fonts cut to the game's characters (window and web), the web's icons and compressed copies
  opus-tools lame                       # the web build's sounds: Opus, and MP3 where Opus does not play
  scour                                 # the web build's pictures, written in fewer bytes
  nginx libnginx-mod-http-brotli-static openssl  # serving the site as a host does (web.sh serve, --https)
  chromium firefox-esr webkit2gtk-driver # the browser test in the three engines (WebKit under xvfb)
  dpkg-dev lintian appstream desktop-file-utils  # the Debian package, and checking it
)
# The browser test runs under node with playwright-core and puppeteer-core
# from npm; a node already installed serves.
command -v node >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
