#!/usr/bin/env bash
# The game in a browser: builds the WebAssembly version into build/web/site,
# serves it on localhost, or runs its browser test.
#   scripts/web.sh build          build the site
#   scripts/web.sh serve [PORT]   build, then serve it at http://localhost:PORT/ (8080)
#   scripts/web.sh test           build, then play a short game in headless Chromium
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build/web
site=$out/site
export NODE_PATH=/usr/share/nodejs  # emscripten's JavaScript optimiser needs acorn from there

build() {
  command -v emcmake >/dev/null || { echo "web.sh: emscripten is missing (scripts/setup.sh installs it)" >&2; exit 1; }
  # The pack is written by the native torii, which checks the scene first.
  cmake --preset release >/dev/null
  cmake --build --preset release --target torii -j6
  emcmake cmake -S hosts/web -B $out/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build $out/wasm -j6
  rm -rf $site.new
  mkdir -p $site.new/temple $site.new/fonts
  build/release/torii pack content/temple $site.new/temple/scene.pack
  cp -r content/temple/pictures content/temple/sounds $site.new/temple/
  cp hosts/web/site/index.html hosts/web/site/web.js hosts/web/site/manifest.webmanifest \
     hosts/web/site/icon.svg $site.new/
  cp $out/wasm/torii.js $out/wasm/torii.wasm $site.new/
  rsvg-convert -w 192 -h 192 hosts/web/site/icon.svg -o $site.new/icon-192.png
  rsvg-convert -w 512 -h 512 hosts/web/site/icon.svg -o $site.new/icon-512.png
  fonts
  # The service worker lists every file of the site; its version changes with any of them.
  local files version list
  files=$(cd $site.new && find . -type f ! -name sw.js | sed 's|^\./||' | sort)
  version=$(cd $site.new && echo "$files" | xargs sha256sum | sha256sum | cut -c1-16)
  list=$( (echo "./"; echo "$files") | sed "s|.*|'&'|" | paste -sd, -)
  sed -e "s|@VERSION@|$version|" -e "s|/\*@FILES@\*/|$list|" hosts/web/site/sw.js >$site.new/sw.js
  rm -rf $site && mv $site.new $site
  echo "web.sh: the site is in $site ($(du -sh $site | cut -f1)); torii.wasm $(stat -c %s $site/torii.wasm) bytes"
}

# The texts' font: only the characters the game can show, from the Noto Sans
# CJK JP the desktop draws with (fonts-noto-cjk), as WOFF2, in two parts per
# weight: Latin, kana and punctuation, which the page waits for before the
# title, and the kanji, which come after it (a face per part, by unicode-range).
fonts() {
  local chars=$out/font-chars.txt
  python3 - "$chars" <<'PY'
import pathlib, sys
text = set(chr(c) for c in range(0x20, 0x7f)) | set("、。「」・…ー！？（）")
for folder in ["content", "game", "help_ads", "items", "locks", "walls", "services", "hosts/web"]:
    for p in pathlib.Path(folder).rglob("*"):
        if p.suffix in {".yaml", ".cpp", ".h", ".html"}:
            text |= set(p.read_text(encoding="utf-8", errors="ignore"))
chars = sorted(c for c in text if c >= " ")
kana = [c for c in chars if ord(c) < 0x3100 or 0xFF00 <= ord(c) <= 0xFFEF]
out = pathlib.Path(sys.argv[1])
out.with_suffix(".kana").write_text("".join(kana), encoding="utf-8")
out.with_suffix(".kanji").write_text("".join(c for c in chars if c not in kana), encoding="utf-8")
PY
  local noto=/usr/share/fonts/opentype/noto weight file part
  for weight in 400 700; do
    [ $weight = 400 ] && file=NotoSansCJK-Regular.ttc || file=NotoSansCJK-Bold.ttc
    for part in kana kanji; do
      # The layout features browsers apply to horizontal text are kept (the default set).
      pyftsubset $noto/$file --font-number=0 --text-file=${chars%.txt}.$part --flavor=woff2 \
        --output-file=$site.new/fonts/torii-jp-$weight-$part.woff2
    done
  done
}

case "${1:-build}" in
  build) build ;;
  serve)
    build
    port=${2:-8080}
    echo "web.sh: open http://localhost:$port/ (on a phone in the same network: http://$(hostname -I | cut -d' ' -f1):$port/)"
    exec python3 -m http.server --directory $site --bind 0.0.0.0 "$port"
    ;;
  test)
    build
    [ -d tests/web/node_modules/playwright-core ] || (cd tests/web && npm ci --no-audit --no-fund)
    node tests/web/play.mjs $site
    ;;
  *) echo "usage: scripts/web.sh build|serve [PORT]|test" >&2; exit 2 ;;
esac
