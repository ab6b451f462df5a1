#!/usr/bin/env bash
# The game in a browser: builds the WebAssembly version into build/web/site,
# serves it as a static host would, or runs its browser test.
#   scripts/web.sh build                  build the site
#   scripts/web.sh serve [--https] [PORT] build, then serve it at http://localhost:PORT/ (8080)
#                                         (https with a self-signed certificate: a phone in the
#                                         same network can install it and play offline)
#   scripts/web.sh host [--https] [--local] [--root DIR] PORT
#                                         serve the site as it was last built (nginx; --local:
#                                         on 127.0.0.1 only; --root: another site folder)
#   scripts/web.sh test [ENGINE...]       build, then play a short game in headless Chromium,
#                                         Firefox and WebKit (or the engines named)
# Builds use every core; JOBS=N caps them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build/web
site=$out/site
export NODE_PATH=/usr/share/nodejs  # emscripten's JavaScript optimiser needs acorn from there
jobs=${JOBS:-$(nproc)}  # JOBS=4 scripts/web.sh build: fewer, on a machine others share

build() {
  command -v emcmake >/dev/null || { echo "web.sh: emscripten is missing (scripts/setup.sh installs it)" >&2; exit 1; }
  # The pack is written by the native torii, which checks the scene first.
  cmake --preset release >/dev/null
  cmake --build --preset release --target torii -j"$jobs"
  emcmake cmake -S hosts/web -B $out/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build $out/wasm -j"$jobs"
  rm -rf $site.new
  mkdir -p $site.new/temple/sounds $site.new/fonts
  build/release/torii pack content/temple $site.new/temple/scene.pack
  pictures content/temple/pictures $site.new/temple/pictures
  sounds content/temple/sounds $site.new/temple/sounds
  cp hosts/web/site/index.html hosts/web/site/web.js hosts/web/site/manifest.webmanifest \
     hosts/web/site/icon.svg $site.new/
  cp $out/wasm/torii.js $out/wasm/torii.wasm $site.new/
  rsvg-convert -w 192 -h 192 hosts/web/site/icon.svg -o $site.new/icon-192.png
  rsvg-convert -w 512 -h 512 hosts/web/site/icon.svg -o $site.new/icon-512.png
  rsvg-convert -w 512 -h 512 hosts/web/site/icon-maskable.svg -o $site.new/icon-maskable-512.png
  rsvg-convert -w 180 -h 180 hosts/web/site/icon-maskable.svg -o $site.new/apple-touch-icon.png
  fonts
  # Names with the content's hash, the service worker's lists, brotli and gzip copies.
  # Debian's python, which has python3-brotli.
  /usr/bin/python3 hosts/web/publish.py $site.new hosts/web/site/sw.js $out/files.json
  rm -rf $site && mv $site.new $site
  echo "web.sh: the site is in $site ($(du -sh $site | cut -f1) with its compressed copies)"
}

# The pictures as browsers download them: the same drawings in fewer bytes,
# by scour (no comments or XML prolog, paths and numbers written shorter at
# 8 significant digits; definitions kept even where only an SVG 2 href, which
# scour does not follow, uses them). librsvg draws them the same to the
# pixel; Chromium's edges differ by a shade at a few dozen pixels of some.
# Kept in build/web/pictures between builds; made again when a picture changes.
pictures() {
  local from=$1 to=$2
  command -v scour >/dev/null || { echo "web.sh: scour is missing (scripts/setup.sh installs it)" >&2; exit 1; }
  (cd "$from" && find . -name '*.svg' -printf '%P\0') | FROM="$from" TO="$to" KEEP="$out/pictures" xargs -0 -P"$jobs" -n1 sh -c '
    src="$FROM/$1" small="$KEEP/$1"
    if [ ! "$small" -nt "$src" ]; then
      mkdir -p "$(dirname "$small")"
      if ! scour -q --set-precision=8 --strip-xml-prolog --remove-metadata --enable-comment-stripping \
             --keep-unreferenced-defs --indent=none --no-line-breaks -i "$src" -o "$small.new" 2>/dev/null; then
        echo "web.sh: $src: scour cannot read it; it is sent as it is" >&2
        cp "$src" "$small.new"
      fi
      mv "$small.new" "$small"
    fi
    mkdir -p "$(dirname "$TO/$1")"
    cp "$small" "$TO/$1"' sh
}

# The sounds as browsers download them: Opus (in Ogg) where the browser plays
# it, MP3 for the others (Safari before 17 decodes no Opus). Mono at 22 kHz,
# as made: Opus at 32 kbit/s for the music and 24 for the short cues, rates
# at which it loses little of a mono source that a phone's speaker plays
# (the first visit holds both pieces of music; 40 and 32 cost 125 KB more).
# A piece decodes to its exact length, so the music's loop is as written.
sounds() {
  local from=$1 to=$2
  find "$from" -name '*.wav' -print0 | TO="$to" xargs -0 -P"$jobs" -n1 sh -c '
    name=$(basename "$1" .wav)
    case "$name" in music_*) opus=32 mp3=7 ;; *) opus=24 mp3=7 ;; esac
    opusenc --quiet --bitrate $opus "$1" "$TO/$name.opus"
    lame --quiet --noreplaygain -V $mp3 "$1" "$TO/$name.mp3"' sh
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

# The site served as a static host serves it, by nginx: the brotli or gzip
# copy the browser accepts, connections kept alive, hashed names cached for
# good and the rest revalidated. With https, a self-signed certificate for
# this machine's names and addresses, made once and kept in build/web/tls.
host() {
  local tls=no bind="" served=$root/$site
  while [[ "${1:-}" == --* ]]; do
    case $1 in
      --https) tls=yes ;;
      --local) bind=127.0.0.1: ;;  # the tests': nothing outside this machine reaches it
      --root) served=$(realpath -s "$2"); shift ;;  # another built site (the update test's)
      *) echo "web.sh host: unknown option $1" >&2; exit 2 ;;
    esac
    shift
  done
  local port=${1:?web.sh host: a port}
  [ -f $served/index.html ] || { echo "web.sh: no site in $served (scripts/web.sh build)" >&2; exit 1; }
  local run=$root/$out/nginx
  mkdir -p $run/tmp
  local listen="listen $bind$port;" certs="" offer=""
  if [ $tls = yes ]; then
    certificate
    listen="listen $bind$port ssl http2;"
    certs="ssl_certificate $root/$out/tls/cert.pem; ssl_certificate_key $root/$out/tls/key.pem;"
    # For the phone to trust: a worker runs only where the certificate is trusted.
    offer="location = /certificate.pem { alias $root/$out/tls/cert.pem; default_type application/x-x509-ca-cert; }"
  fi
  local user=""
  [ "$(id -u)" -eq 0 ] && user="user root;"  # the site is the builder's; nobody else need read it
  cat >$run/nginx-$port.conf <<EOF
$user
daemon off;
worker_processes 2;
pid $run/nginx-$port.pid;
error_log stderr warn;
load_module /usr/lib/nginx/modules/ngx_http_brotli_static_module.so;
events { worker_connections 512; }
http {
  types {
    text/html html; text/javascript js; application/json json; application/wasm wasm; image/svg+xml svg;
    image/png png; font/woff2 woff2; audio/ogg opus; audio/mpeg mp3; application/manifest+json webmanifest;
    application/octet-stream pack;
  }
  default_type application/octet-stream;
  charset utf-8;
  charset_types text/javascript application/json image/svg+xml application/manifest+json;
  access_log off;
  client_body_temp_path $run/tmp/body; proxy_temp_path $run/tmp/proxy; fastcgi_temp_path $run/tmp/fastcgi;
  uwsgi_temp_path $run/tmp/uwsgi; scgi_temp_path $run/tmp/scgi;
  sendfile on;
  tcp_nopush on;
  keepalive_timeout 75s;
  keepalive_requests 1000;
  server {
    $listen
    $certs
    root $served;
    brotli_static on;
    gzip_static on;
    gzip_vary on;
    location / {
      add_header Cache-Control "no-cache";
    }
    $offer
    location ~ "\.[0-9a-f]{12}\.[a-z0-9]+\$" {
      add_header Cache-Control "public, max-age=31536000, immutable";
    }
  }
}
EOF
  exec nginx -e stderr -p $run -c $run/nginx-$port.conf
}

certificate() {
  local dir=$out/tls
  [ -f $dir/cert.pem ] && return
  mkdir -p $dir
  local names="DNS:localhost,DNS:$(hostname),IP:127.0.0.1" ip
  for ip in $(hostname -I 2>/dev/null); do names="$names,IP:$ip"; done
  openssl req -x509 -newkey rsa:2048 -nodes -days 825 -subj "/CN=torii on $(hostname)" \
    -addext "subjectAltName=$names" -keyout $dir/key.pem -out $dir/cert.pem 2>/dev/null
  echo "web.sh: made a self-signed certificate in $dir for $names"
}

case "${1:-build}" in
  build) build ;;
  serve)
    shift
    https=""
    [ "${1:-}" = --https ] && { https=--https; shift; }
    port=${1:-8080}
    build
    scheme=http
    [ -n "$https" ] && scheme=https
    echo "web.sh: open $scheme://localhost:$port/ (on a phone in the same network: $scheme://$(hostname -I | cut -d' ' -f1):$port/)"
    [ -n "$https" ] && echo "web.sh: for offline play the phone must trust the certificate: $scheme://$(hostname -I | cut -d' ' -f1):$port/certificate.pem"
    host $https $port
    ;;
  host) shift; host "$@" ;;
  release)
    # One archive of the static site as built (hashed names, compressed
    # copies, the service worker), with the checksums of its files inside:
    # unpacked into any static host's folder, it plays.
    build
    version=$(cat VERSION)
    (cd build/web/site && find . -type f ! -name SHA256SUMS -print0 | sort -z | xargs -0 sha256sum > SHA256SUMS)
    archive=build/web/torii-web-$version.tar.gz
    tar -C build/web -czf "$archive" --transform "s,^site,torii-web-$version," site
    echo "web.sh: $archive ($(du -h "$archive" | cut -f1)); check it with: tar -xzf $archive && (cd torii-web-$version && sha256sum -c SHA256SUMS)"
    ;;
  test)
    shift
    build
    [ -d tests/web/node_modules/puppeteer-core ] || (cd tests/web && npm ci --no-audit --no-fund)
    engines=("$@")
    ((${#engines[@]})) || engines=(chromium firefox webkit)
    failed=0
    for engine in "${engines[@]}"; do
      echo "== web: $engine"
      started=$SECONDS
      if [ $engine = webkit ]; then  # WebKitGTK draws only with a display; GTK's scale is the pixel ratio
        GDK_SCALE=3 xvfb-run -a -s "-screen 0 1400x2800x24" node tests/web/play.mjs $engine || failed=1
      else
        node tests/web/play.mjs $engine || failed=1
      fi
      echo "web.sh: $engine took $((SECONDS - started)) s"
    done
    if [[ " ${engines[*]} " == *" chromium "* ]]; then
      echo "== web: an update while the game is open (chromium)"
      node tests/web/update.mjs || failed=1
    fi
    exit $failed
    ;;
  *) echo "usage: scripts/web.sh build | serve [--https] [PORT] | host [--https] [--local] [--root DIR] PORT | test [ENGINE...] | release" >&2; exit 2 ;;
esac
