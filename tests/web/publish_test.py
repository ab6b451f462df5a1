#!/usr/bin/python3
"""hosts/web/publish.py on a small site: the names a CDN may keep for good,
the table in the page, the service worker's lists and version, the
compressed copies, and the refusals."""
import brotli
import gzip
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
PUBLISH = ROOT / "hosts/web/publish.py"
SW = ROOT / "hosts/web/site/sw.js"

PAGE = ('<!doctype html><html><head><link rel="manifest" href="manifest.webmanifest"></head><body>'
        '<!--@FILES@-->\n<script src="web.js"></script><script src="torii.js" async></script></body></html>\n')
SITE = {
    "index.html": PAGE,
    "manifest.webmanifest": '{"name": "torii"}\n',
    "icon.svg": "<svg xmlns='http://www.w3.org/2000/svg'/>\n",
    "icon-192.png": "png",
    "apple-touch-icon.png": "png",
    "web.js": "var page = 1;\n" * 40,
    "torii.js": "var glue = 1;\n" * 40,
    "torii.wasm": "\0asm" + "wasm" * 200,
    "fonts/torii-jp-400.woff2": "woff2",
    "temple/scene.pack": "pack" * 200,
    "temple/pictures/walls/front.svg": "<svg>" + "<rect/>" * 100 + "</svg>",
    "temple/pictures/items/bow.svg": "<svg>" + "<path/>" * 100 + "</svg>",
    "temple/sounds/bell.opus": "OggS opus",
    "temple/sounds/bell.mp3": "ID3 mp3",
}


def publish(files):
    tmp = pathlib.Path(tempfile.mkdtemp(prefix="torii-publish-"))
    site = tmp / "site"
    for name, text in files.items():
        (site / name).parent.mkdir(parents=True, exist_ok=True)
        (site / name).write_bytes(text.encode("latin-1"))
    run = subprocess.run([sys.executable, str(PUBLISH), str(site), str(SW), str(tmp / "files.json")],
                         capture_output=True, text=True)
    return tmp, site, run


def worker_lists(site):
    sw = (site / "sw.js").read_text()
    version = re.search(r"var VERSION = '([0-9a-f]+)';", sw).group(1)
    shell = json.loads("[" + re.search(r"var SHELL = \[(.*)\];", sw).group(1) + "]")
    later = json.loads("[" + re.search(r"var LATER = \[(.*)\];", sw).group(1) + "]")
    return version, shell, later


class Published(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp, cls.site, run = publish(SITE)
        assert run.returncode == 0, run.stderr
        cls.table = json.loads((cls.tmp / "files.json").read_text())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_every_file_the_page_asks_for_is_named_by_its_content(self):
        for name in SITE:
            fixed = name in {"index.html", "manifest.webmanifest", "icon.svg", "icon-192.png", "apple-touch-icon.png"}
            with self.subTest(name=name):
                if fixed:
                    self.assertNotIn(name, self.table)
                    self.assertTrue((self.site / name).is_file())
                else:
                    hashed = self.table[name]
                    self.assertRegex(hashed, r"\.[0-9a-f]{12}\.[a-z0-9]+$")
                    self.assertEqual((self.site / hashed).read_bytes(), SITE[name].encode("latin-1"))
                    self.assertFalse((self.site / name).exists(), "the plain name is gone")

    def test_the_page_names_the_hashed_scripts_and_holds_the_table(self):
        page = (self.site / "index.html").read_text()
        self.assertIn(f'src="{self.table["web.js"]}"', page)
        self.assertIn(f'src="{self.table["torii.js"]}"', page)
        table = json.loads(re.search(r"var TORII_FILES = (\{.*?\});", page).group(1))
        self.assertEqual(table, self.table)
        # The loading bar's totals: each file as it reads, not as a compressed copy of it is sent.
        # (a list in the order the page's table names them).
        sizes = json.loads(re.search(r"var TORII_SIZES = (\[.*?\]);", page).group(1))
        names = list(json.loads(re.search(r"var TORII_FILES = (\{.*?\});", page).group(1)))
        self.assertEqual(dict(zip(names, sizes)), {plain: len(SITE[plain]) for plain in self.table})
        self.assertEqual(len(sizes), len(names))
        wasm = names.index("torii.wasm")
        self.assertLess((self.site / (self.table["torii.wasm"] + ".br")).stat().st_size, sizes[wasm])

    def test_install_caches_what_the_title_needs_and_never_a_sound_or_picture(self):
        _, shell, later = worker_lists(self.site)
        for plain in ("web.js", "torii.js", "torii.wasm", "temple/scene.pack", "fonts/torii-jp-400.woff2"):
            self.assertIn(self.table[plain], shell)
        self.assertIn("./", shell)
        for plain in ("temple/sounds/bell.opus", "temple/sounds/bell.mp3", "temple/pictures/walls/front.svg"):
            self.assertNotIn(self.table[plain], shell)
            self.assertIn(self.table[plain], later)
        self.assertEqual(set(shell) & set(later), set())
        served = set(shell) | set(later)
        self.assertEqual(served - {"./"}, set(self.table.values()) | {"manifest.webmanifest", "icon.svg", "icon-192.png",
                                                                       "apple-touch-icon.png"} - {"index.html"})

    def test_compressed_copies_hold_the_same_bytes(self):
        for name in ("index.html", "sw.js", self.table["torii.wasm"], self.table["temple/pictures/walls/front.svg"]):
            with self.subTest(name=name):
                plain = (self.site / name).read_bytes()
                self.assertEqual(brotli.decompress((self.site / (name + ".br")).read_bytes()), plain)
                self.assertEqual(gzip.decompress((self.site / (name + ".gz")).read_bytes()), plain)
        # Already compressed, or too small to gain: no copies.
        self.assertFalse((self.site / (self.table["temple/sounds/bell.opus"] + ".br")).exists())


class Versions(unittest.TestCase):
    def version(self, files):
        tmp, site, run = publish(files)
        try:
            self.assertEqual(run.returncode, 0, run.stderr)
            return worker_lists(site)[0]
        finally:
            shutil.rmtree(tmp)

    def test_a_change_to_any_file_is_a_new_version(self):
        # A new wasm with the old pack, or the other way round, is never one build.
        base = self.version(SITE)
        self.assertEqual(self.version(SITE), base, "the same files are the same version")
        for name in ("torii.wasm", "temple/scene.pack", "temple/sounds/bell.mp3", "manifest.webmanifest"):
            with self.subTest(name=name):
                self.assertNotEqual(self.version({**SITE, name: SITE[name] + "!"}), base)

    def test_a_page_without_its_marks_is_refused_by_name(self):
        for page, what in ((PAGE.replace("<!--@FILES@-->", ""), "@FILES@"),
                           (PAGE.replace('src="web.js"', 'src="other.js"'), 'web.js')):
            with self.subTest(what=what):
                tmp, site, run = publish({**SITE, "index.html": page})
                shutil.rmtree(tmp)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn("index.html", run.stderr)
                self.assertIn(what, run.stderr)


if __name__ == "__main__":
    unittest.main()
