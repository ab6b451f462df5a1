#!/usr/bin/python3
"""Cuts the window's fonts from the Noto CJK fonts the system has: only the
characters the game can show, in faces named apart (torii Sans JP, torii
Serif JP) so that fontconfig tells them from the whole fonts, which stay
behind them for any other character. The window then maps a few hundred
kilobytes of font instead of some ten megabytes.

    font_subsets.py SOURCE_ROOT OUT_FOLDER

Needs fontTools (Debian's python3-fonttools, /usr/bin/python3).
"""
import pathlib
import sys

from fontTools import subset
from fontTools.pens.boundsPen import BoundsPen

NOTO = pathlib.Path("/usr/share/fonts/opentype/noto")
# (file, face in the collection, the face's new family, style, weight class)
FACES = [
    ("NotoSansCJK-Regular.ttc", 0, "torii Sans JP", "Regular", "torii-sans-jp-regular.otf"),
    ("NotoSansCJK-Bold.ttc", 0, "torii Sans JP", "Bold", "torii-sans-jp-bold.otf"),
    ("NotoSerifCJK-Bold.ttc", 0, "torii Serif JP", "Bold", "torii-serif-jp-bold.otf"),
]
# Where the game's texts are: the scene (texts and the pictures' own), the
# game's folders and the host's words.
FOLDERS = ["content", "game", "help_ads", "items", "locks", "walls", "services", "hosts", "engine", "render"]


def characters(root):
    text = set(chr(c) for c in range(0x20, 0x7F)) | set("、。「」・…ー！？（）")
    # Pango measures a font's metrics for Japanese on its own sample sentence,
    # which would otherwise open the whole font for three kanji; every kana,
    # the spaces and the hyphens it may put where it breaks a word.
    text |= set("いろはにほへと ちりぬるを 色は匂へど 散りぬるを")
    text |= set(chr(c) for c in range(0x3041, 0x3100)) | set("\u3000\u00a0\u2010\u2011\u00ad")
    for folder in FOLDERS:
        for p in (root / folder).rglob("*"):
            if p.suffix in {".yaml", ".cpp", ".h", ".svg"}:
                text |= set(p.read_text(encoding="utf-8", errors="ignore"))
    return "".join(sorted(c for c in text if c >= " "))


def rename(font, family, style):
    full, postscript = f"{family} {style}", f"{family.replace(' ', '')}-{style}"
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 2, 3, 4, 6, 16, 17):
            names.removeNames(nameID=record.nameID)
    for name_id, value in ((1, family), (2, style), (3, postscript), (4, full), (6, postscript)):
        names.setName(value, name_id, 3, 1, 0x409)
        names.setName(value, name_id, 1, 0, 0)
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [postscript]
        top = cff.topDictIndex[0]
        top.FamilyName, top.FullName = family, full


# The invisible marks the game's line breaking puts between characters
# (engine/line_breaks.h: word joiner, zero-width space) and the byte-order
# mark. The Noto CJK fonts have no glyph for them, and pango, shaping one,
# would measure a box for a missing glyph in yet other fonts, opening them;
# here they are given one of the font's own empty glyphs of no width.
MARKS = (0x200B, 0x2060, 0xFEFF)


def empty_glyph(font):
    """A glyph without ink and of no advance, or None."""
    glyphs, widths = font.getGlyphSet(), font["hmtx"].metrics
    for name in reversed(font.getGlyphOrder()):
        if widths[name][0] == 0:
            pen = BoundsPen(glyphs)
            glyphs[name].draw(pen)
            if pen.bounds is None:
                return name
    return None


def main():
    root, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    text = characters(root)
    for file, number, family, style, name in FACES:
        options = subset.Options()
        options.font_number = number
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        font = subset.load_font(str(NOTO / file), options)
        empty = empty_glyph(font)
        if empty is None:
            sys.exit(f"font_subsets.py: {file} has no empty glyph of no width for the invisible marks")
        subsetter = subset.Subsetter(options)
        subsetter.populate(text=text, glyphs=[empty])
        subsetter.subset(font)
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap.update({mark: empty for mark in MARKS})
        rename(font, family, style)
        target = out / name
        font.save(str(target) + ".new")
        pathlib.Path(str(target) + ".new").replace(target)


if __name__ == "__main__":
    main()
