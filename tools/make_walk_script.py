#!/usr/bin/env python3
"""Writes tests/walls/walk_every_wall.play: a new game from the title, then a
walk by taps from wall 1 into every close-up of every view and back; and
docs/contact_sheet.play, the same walk taking a shot of every wall on its
first arrival and putting them on one contact sheet:
    build/release/torii test --shots docs/shots docs/contact_sheet.play The
four ways that the story opens (a door, a storehouse, a gate, the hut) are
opened by the last step of their scene on arrival.

The tree of views comes from the wall table in walls/walls.h; the hot-spots
are found by their names (SpotNToM on wall N leads to wall M), so a missing,
hidden, covered or misbound hot-spot fails the script.
"""
import re
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# Views whose way further in opens in the story: the last step of the scene
# that opens it, run on arrival, stands in for the story.
OPENED_BY = {43: "ZDOp", 52: "KuziOp", 37: "TakOp", 70: "KoDOp"}
ROW = re.compile(r'^\s*\{\s*(\d+),\s*(-?\d+),\s*(-?\d+),\s*\w+,\s*"(\w+)",\s*(-?\d+),')


def main():
    walls = {}
    for line in (ROOT / "walls" / "walls.h").read_text().splitlines():
        m = ROW.match(line)
        if m:
            n, _, _, handler, parent = m.groups()
            walls[int(n)] = (handler, int(parent))
    children = {n: [] for n in walls}
    for n, (_, parent) in walls.items():
        if parent >= 0:
            children[parent].append(n)

    for shots in (False, True):
        write(walls, children, shots)


def write(walls, children, shots):
    out = [
        "# A new game from the title, then every one of the 74 walls by taps:",
        "# down every hot-spot of every view and back up with the back buttons;",
        "# the ways the story opens are opened by their scenes' last steps.",
        *(["# A shot of every wall on its first arrival, then all on one sheet."] if shots else []),
        "# Made by tools/make_walk_script.py from the wall table.",
        "wait 1",
        "tap Item.StaIma",
        "wait 4",
        "tap Item.PushButtonOp",
        "wait 17",
        "expect wall 1",
    ]
    seen = set()

    def walk(n):
        if shots and n not in seen:
            out.append(f"shot walls/wall_{n:02d}.png")
        seen.add(n)
        if n in OPENED_BY:
            out.append(f"call Item.{OPENED_BY[n]}")
        for c in sorted(children[n]):
            out.append(f"tap Spot{n}To{c}")
            out.append(f"expect wall {c}")
            walk(c)
            out.append(f"tap move.{walls[n][0]}")
            out.append(f"expect wall {n}")

    for view, turn in ((1, "PushButtonRight"), (0, "PushButtonBack"), (60, "PushButtonLeft"), (20, "PushButtonFront")):
        walk(view)
        out.append(f"tap move.{turn}")
    out.append("expect wall 1")
    assert len(seen) == 74, sorted(set(walls) - seen)
    if shots:
        out.append("sheet walls.png 10")
    target = ROOT / "docs" / "contact_sheet.play" if shots else ROOT / "tests" / "walls" / "walk_every_wall.play"
    target.write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
