#!/usr/bin/env python3
"""Turns the built site into what a static host or a CDN serves as it is.

  publish.py SITE SW_TEMPLATE MAP_OUT

- Every file the page asks for by itself gets its content's hash in its name
  (web.0123456789ab.js), so that it can be cached for good: a new build is new
  names, and one index.html always names files of one build. Only the names a
  browser asks for without being told (the page, the service worker, the
  manifest and the icons) keep theirs and are revalidated.
- index.html gets the table from the plain names to the hashed ones, and
  the size of each file as it reads once any compression is undone (a list
  in the table's order), which the loading bar counts against whatever the
  server sends.
- sw.js gets the build's version, the files needed to reach the title (cached
  at install) and every other file (cached when first used, or after the
  title).
- Text files get a brotli (.br) and a gzip (.gz) copy next to them, for the
  server to send as they are.
The table is also written to MAP_OUT, outside the site, for tools.
"""
import gzip
import hashlib
import json
import pathlib
import re
import sys
from concurrent.futures import ThreadPoolExecutor

import brotli

FIXED = {"index.html", "sw.js", "manifest.webmanifest"}
COMPRESS = {".html", ".js", ".wasm", ".svg", ".json", ".webmanifest", ".pack", ".css"}
# What the page needs before it can draw the title; the rest follows later.
SHELL = re.compile(r"^(manifest\.webmanifest|icon[^/]*|apple-touch-icon[^/]*|web\.js|torii\.js|torii\.wasm|"
                   r"fonts/.*|[^/]+/scene\.pack)$")


def fixed(name):
    return name in FIXED or re.match(r"^(icon|apple-touch-icon)[^/]*\.(png|svg)$", name)


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def compress(path):
    data = path.read_bytes()
    for suffix, packed in ((".br", lambda: brotli.compress(data, quality=11)),
                           (".gz", lambda: gzip.compress(data, compresslevel=9, mtime=0))):
        out = packed()
        if len(out) < len(data):
            pathlib.Path(str(path) + suffix).write_bytes(out)


def main():
    site, template, map_out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    names = sorted(p.relative_to(site).as_posix() for p in site.rglob("*") if p.is_file())
    table = {}
    for name in names:
        if fixed(name):
            continue
        path = site / name
        stem, dot, ext = path.name.rpartition(".")
        hashed = path.with_name(f"{stem}.{digest(path)[:12]}.{ext}")
        path.rename(hashed)
        table[name] = hashed.relative_to(site).as_posix()

    page = (site / "index.html").read_text(encoding="utf-8")
    for plain in ("web.js", "torii.js"):
        if f'src="{plain}"' not in page:
            sys.exit(f"publish.py: {site}/index.html: no <script src=\"{plain}\"> to rename")
        page = page.replace(f'src="{plain}"', f'src="{table[plain]}"')
    files = json.dumps(table, separators=(",", ":"), sort_keys=True)
    sizes = json.dumps([(site / table[name]).stat().st_size for name in sorted(table)], separators=(",", ":"))
    if "<!--@FILES@-->" not in page:
        sys.exit(f"publish.py: {site}/index.html: no <!--@FILES@--> for the table of files")
    page = page.replace("<!--@FILES@-->", f"<script>var TORII_FILES = {files};\nvar TORII_SIZES = {sizes};</script>")
    (site / "index.html").write_text(page, encoding="utf-8")
    map_out.write_text(files + "\n", encoding="utf-8")

    served = sorted(table.values()) + sorted(n for n in names if fixed(n) and n != "sw.js")
    version = hashlib.sha256()
    for name in served:
        version.update(name.encode() + b"\0" + (site / name).read_bytes())
    plain = {v: k for k, v in table.items()}
    # The page is cached once, as the folder's address it is opened by.
    shell = ["./"] + [n for n in served if SHELL.match(plain.get(n, n)) and n != "index.html"]
    later = [n for n in served if n not in shell and n != "index.html"]
    sw = template.read_text(encoding="utf-8")
    for mark, value in (("@VERSION@", version.hexdigest()[:16]), ("/*@SHELL@*/", json.dumps(shell)[1:-1]),
                        ("/*@LATER@*/", json.dumps(later)[1:-1])):
        if mark not in sw:
            sys.exit(f"publish.py: {template}: no {mark}")
        sw = sw.replace(mark, value)
    (site / "sw.js").write_text(sw, encoding="utf-8")

    with ThreadPoolExecutor(4) as pool:
        list(pool.map(compress, [site / n for n in served + ["sw.js"] if pathlib.Path(n).suffix in COMPRESS]))


if __name__ == "__main__":
    main()
