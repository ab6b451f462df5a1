#!/usr/bin/python3
"""The window's own cut of its fonts holds every character the game shows:
each text of each language (`torii texts`), the texts inside its pictures,
the invisible marks its line breaking puts between characters, and the
sentence pango measures a Japanese font's metrics on. A
character missing from the cut is drawn from the whole system font, which
the window then maps as well (some ten megabytes more).

    font_cover_test.py TORII FONT_FOLDER SCENE_FOLDER
"""
import pathlib
import re
import subprocess
import sys
from xml.etree import ElementTree

from fontTools.ttLib import TTFont

FACES = ["torii-sans-jp-regular.otf", "torii-sans-jp-bold.otf", "torii-serif-jp-bold.otf"]
MARKS = "\u200b\u2060\ufeff"
# Pango measures a font's metrics for Japanese on this sentence of its own.
PANGO_SAMPLE = "いろはにほへと ちりぬるを 色は匂へど 散りぬるを"


def main():
    torii, fonts, scene = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    shown = {}  # character -> where it is shown first
    languages = sorted({p.stem.split(".")[-1] for p in (scene / "texts").glob("*.yaml")} | {"ja"})
    for language in languages:
        out = subprocess.run([torii, "texts", "--language", language, str(scene)], capture_output=True, text=True,
                             check=True).stdout
        for line in out.splitlines():
            key, _, text = line.partition("\t")
            for c in text:
                shown.setdefault(c, f"the text {key} ({language})")
    for svg in sorted((scene / "pictures").rglob("*.svg")):
        for element in ElementTree.parse(svg).iter():
            if element.tag.endswith("}text") or element.tag.endswith("}tspan") or element.tag == "text":
                for c in "".join(element.itertext()):
                    shown.setdefault(c, f"a text of {svg.relative_to(scene)}")
    for c in MARKS:
        shown.setdefault(c, "the line breaking's marks")
    for c in PANGO_SAMPLE:
        shown.setdefault(c, "pango's sample of Japanese")
    failures = []
    for face in FACES:
        cmap = TTFont(str(fonts / face)).getBestCmap()
        missing = sorted(c for c in shown if ord(c) >= 0x20 and ord(c) not in cmap)
        for c in missing:
            failures.append(f"{face} has no U+{ord(c):04X} {c!r}, shown in {shown[c]}")
    if len(shown) < 100:
        failures.append(f"only {len(shown)} characters were found to check: is `torii texts` working?")
    print("\n".join(failures) if failures else f"{len(shown)} characters, all in {', '.join(FACES)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
