#!/usr/bin/env python3
"""Writes docs/locks_and_scenes.play from the walkthrough by taps
(tests/story/the_road_by_taps.play): the same road, taking a shot of every
lock's close-up before its first button is pressed and once it stands open,
and of every timed scene a moment after it starts, then one contact sheet of
the locks and one of the scenes:
    build/release/torii test --shots docs/shots docs/locks_and_scenes.play

A lock's buttons are found by their names (lamps, the frog's corners, the
shapes, the bells); a scene is a wait of a second and a half or more right
after a tap, split so that the road keeps its times; the ending is shot at
each picture it waits for.
"""
import re
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUTTON = re.compile(r"(Lamp\d|[LR][UD]Button|^Kome(Triangle|Circle|Square)|^Suzu(Left|Right)Bell)$")
OPENED = re.compile(r"^expect visible (\w+(Open|Op))$")
# Scenes that are one black cut: what they show is seen once the curtain lifts.
BLACK_CUTS = {"TuriMPlace", "FirePlace", "YFishPlace"}
NOT_SCENES = {"Item.StaIma", "BackToTitle"}  # the title's own fades
ENDING = ("ExitGate", "BackToTitle")  # from the tap that starts it to the one that ends it


def scene_at(wait):
    """A moment in a wait when the scene's picture is up: after a cover has
    faded in (a second and a half, or a black one a second later)."""
    return min(max(1.6, 0.6 * wait), wait - 0.1)


def main():
    road = (ROOT / "tests" / "story" / "the_road_by_taps.play").read_text().splitlines()
    out = [
        "# The walkthrough by taps, with a shot of every lock and every scene:",
        "# made by tools/make_sheet_script.py from tests/story/the_road_by_taps.play.",
    ]
    locks = scenes = 0
    in_lock = in_ending = False
    ending_waits = 0
    last_tap = None
    for line in road:
        words = line.split()
        if line.startswith("#") or not words:
            continue
        if words[0] == "tap":
            pressed = BUTTON.search(words[1]) is not None
            if pressed and not in_lock:
                locks += 1
                out.append(f"shot locks/{locks:02}_{words[1]}.png")
            in_lock = pressed
            in_ending = (in_ending or words[1] == ENDING[0]) and words[1] != ENDING[1]
            last_tap = None if words[1] in NOT_SCENES else words[1]
        elif words[0] == "wait" and last_tap and float(words[1]) >= 1.5 and not BUTTON.search(last_tap):
            t = float(words[1])
            first = t if last_tap in BLACK_CUTS else scene_at(t)
            scenes += 1
            out += [f"wait {first:g}", f"shot scenes/{scenes:02}_{last_tap}.png"]
            if first < t:
                out.append(f"wait {t - first:g}")
            last_tap = None
            continue
        else:
            last_tap = None if words[0] != "expect" else last_tap
        out.append(line)
        m = OPENED.match(line)
        if m and words[0] == "expect":
            out.append(f"shot locks/{locks:02}_{m.group(1)}.png")
        if in_ending and words[0] == "wait":
            ending_waits += 1
        # The ending's first wait passes under the white fade.
        if in_ending and ending_waits > 1 and line.startswith("expect ") and out[-2].startswith("wait"):
            scenes += 1
            out.append(f"shot scenes/{scenes:02}_ending_{words[2].split('.')[-1]}.png")
    out += ["sheet locks.png 4 locks", "sheet scenes.png 4 scenes"]
    (ROOT / "docs" / "locks_and_scenes.play").write_text("\n".join(out) + "\n")
    print(f"{locks} locks, {scenes} scenes")


if __name__ == "__main__":
    main()
