#!/usr/bin/env python3
"""Drives the game's window on an X display by mouse clicks, as a player would,
and reports what it cost: the peak memory after walking all 74 walls, the
slowest drawn frame after a tap, and the processor time spent on a still
wall. Run it under a virtual display (bench/window_bench.sh does).

    window_walk.py TORII [--walk] [--idle SECONDS] [--pause SECONDS] [--size WxH]

The game starts from a save file in which the four ways the story opens are
open, continues it, and walks tests/walls/walk_every_wall.play: each `tap` is a
click on the centre of the hot-spot, arrow or back button it names, and each
click must reach what it names (the window says so with --verbose); the next
click comes --pause seconds after the frame, as a player's would. With
TORII_BENCH_TRACE=1 it also prints the memory after every click, the mappings
that hold the most at the end, and what the window did just before the
highest sample of its memory.
"""
import argparse
import math
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCENE = ROOT / "content" / "temple"
CANVAS_W, CANVAS_H, BANNER = 1500, 2500, 230
# The saved marks that open the four ways of the story a walk cannot open by
# itself (a door, a storehouse, a gate, the hut), with the started mark.
SAVED = ["doesHaveSaisyo", "doesHaveConSta", "doesHaveFlowerOn", "doesHaveKasaKOn", "doesHaveMKeyOn",
         "doesHaveTKeyOn"]
DIRECTION_VIEWS = {0, 1, 20, 60}
TURN_ARROW = (1390, 1250)  # every turn of the walk is the right-hand arrow
BACK_BUTTON = (750, 2190)
CONTINUE = (750, 1970)


def spots():
    """Every hot-spot's centre on the canvas when its wall is on screen, from the wall files."""
    found = {}
    for path in sorted((SCENE / "walls").glob("wall_*.yaml")):
        stack = []  # the objects enclosing the present line: (indent, canvas x, canvas y)
        for line in path.read_text().splitlines():
            m = re.match(r"^(\s*)(- )?(\w[\w-]*):\s*(.*)$", line)
            if not m:
                continue
            indent = len(m.group(1)) + (2 if m.group(2) else 0)
            key, value = m.group(3), m.group(4)
            if key == "name":
                while stack and stack[-1][0] >= indent:
                    stack.pop()
                parent = stack[-1] if stack else None
                stack.append([indent, parent[1] if parent else 0, parent[2] if parent else 0, value, parent])
            elif stack and indent == stack[-1][0] and key in ("at", "size"):
                a, b = (float(v) for v in re.findall(r"-?[\d.]+", value)[:2])
                obj = stack[-1]
                if key == "at" and obj[4]:  # the wall's own place is its panel's business
                    obj[1], obj[2] = obj[4][1] + a, obj[4][2] + b
                elif key == "size" and obj[3].startswith("Spot"):
                    found[obj[3]] = (obj[1] + a / 2, obj[2] + b / 2)
    return found


def walk():
    """The clicks of the walk: (canvas point, the object the click must reach or None for any)."""
    places = spots()
    clicks, wall = [], 1
    for line in (ROOT / "tests" / "walls" / "walk_every_wall.play").read_text().splitlines():
        m = re.match(r"^expect wall (\d+)$", line)
        if m:
            wall = int(m.group(1))
            continue
        m = re.match(r"^tap (Spot\w+)$", line)
        if m:
            clicks.append((places[m.group(1)], m.group(1)))
        elif line.startswith("tap move."):
            clicks.append((TURN_ARROW if wall in DIRECTION_VIEWS else BACK_BUTTON, None))
    return clicks


class Window:
    def __init__(self, torii, home, extra, size):
        self.log_path = Path(home) / "log"
        self.log = open(self.log_path, "w")
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=str(Path(home) / "data"))
        self.proc = subprocess.Popen([torii, "--verbose", *extra], stderr=self.log, env=env)
        self.win = None
        for _ in range(100):
            r = subprocess.run(["xdotool", "search", "--name", "^torii$"], capture_output=True, text=True)
            if r.stdout.strip():
                self.win = r.stdout.split()[0]
                break
            time.sleep(0.1)
        if not self.win:
            sys.exit("no window appeared:\n" + self.log_path.read_text())
        if size:
            subprocess.run(["xdotool", "windowsize", "--sync", self.win, *size.split("x")], check=True)
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.win], capture_output=True,
                                  text=True).stdout
        self.width = int(re.search(r"WIDTH=(\d+)", geometry).group(1))
        self.height = int(re.search(r"HEIGHT=(\d+)", geometry).group(1))

    def lines(self):
        return self.log_path.read_text().splitlines()

    def click(self, cx, cy, banner):
        s = min(self.width / CANVAS_W, self.height / (CANVAS_H + BANNER * banner))
        free = self.height - math.floor(BANNER * s) * banner
        x = int((self.width - CANVAS_W * s) // 2 + cx * s)
        y = int((free - CANVAS_H * s) // 2 + cy * s)
        subprocess.run(["xdotool", "mousemove", "--window", self.win, str(x), str(y), "click", "1"], check=True)

    def status(self, field):
        text = Path(f"/proc/{self.proc.pid}/status").read_text()
        return int(re.search(field + r":\s+(\d+) kB", text).group(1))

    def mappings(self, whole=False):
        """Resident KiB by what is mapped (a file, [heap], or anonymous), the largest first; with
        WHOLE, each mapping on its own, named with its size."""
        held, name = {}, None
        for line in Path(f"/proc/{self.proc.pid}/smaps").read_text().splitlines():
            head = line.split()
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                name = head[5] if len(head) > 5 else "[anonymous]"
                if whole:
                    start, end = (int(v, 16) for v in head[0].split("-"))
                    name += f" of {(end - start) // 1024} KiB at {head[0].split('-')[0]}"
            elif head[0] == "Rss:":
                held[name] = held.get(name, 0) + int(head[1])
        return sorted(held.items(), key=lambda x: -x[1])

    def cpu_seconds(self):
        fields = Path(f"/proc/{self.proc.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def close(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("torii")
    parser.add_argument("--idle", type=float, default=0, help="seconds on a still wall to measure processor time")
    parser.add_argument("--walk", action="store_true", help="walk all walls and report the peak memory")
    parser.add_argument("--pause", type=float, default=0.4, help="seconds between a tap's frame and the next tap")
    parser.add_argument("--size", default="1080x1800", help="the window's size in pixels")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as home:
        (Path(home) / "data" / "torii").mkdir(parents=True)
        (Path(home) / "data" / "torii" / "save.txt").write_text("torii-save 1\n" + "".join(k + "=true\n" for k in SAVED))
        w = Window(args.torii, home, [], args.size)
        print(f"window {w.width} x {w.height}")
        time.sleep(1.8)
        w.click(*CONTINUE, 1)  # the banner's strip is kept below the title too
        time.sleep(6)  # the fade into play, and the banner below it
        if os.environ.get("TORII_BENCH_TRACE"):
            print(f"in play: peak {w.status('VmHWM') / 1024:.1f} MiB, now {w.status('VmRSS') / 1024:.1f}")
        if args.walk:
            samples = []
            if os.environ.get("TORII_BENCH_TRACE"):
                import threading

                def sample():
                    while w.proc.poll() is None:
                        try:
                            samples.append((time.monotonic(), w.status("VmRSS"), len(w.lines())))
                        except (OSError, AttributeError):
                            return
                        time.sleep(0.002)

                threading.Thread(target=sample, daemon=True).start()
            clicks = walk()
            for (cx, cy), want in clicks:
                seen = len(w.lines())
                w.click(cx, cy, 1)
                for _ in range(200):
                    taps = [l for l in w.lines()[seen:] if l.startswith("tap ")]
                    if taps:
                        break
                    time.sleep(0.01)
                else:
                    sys.exit(f"a click at {cx} {cy} reached nothing the window reported")
                got = taps[0].rsplit(": ", 1)[1]
                if got in ("nothing", "services") or (want and got != want):
                    sys.exit(f"a click meant for {want or 'a way back'} reached {got}")
                time.sleep(args.pause)  # a player looks at the wall before the next tap
                if os.environ.get("TORII_BENCH_TRACE"):
                    print(f"{got}: peak {w.status('VmHWM') / 1024:.1f} MiB, now {w.status('VmRSS') / 1024:.1f}")
            time.sleep(0.5)
            # The frame drawn right after each tap: the turn to the next wall.
            turns, after = [], None
            for line in w.lines():
                if line.startswith("tap "):
                    after = line.rsplit(": ", 1)[1]
                m = re.match(r"^drawn .* in ([\d.]+) ms", line)
                if m and after:
                    turns.append((float(m.group(1)), after))
                    after = None
            if os.environ.get("TORII_BENCH_TRACE"):
                print("mappings holding the most: " + ", ".join(f"{name} {kb / 1024:.1f} MiB"
                                                                for name, kb in w.mappings()[:12]))
                print("largest mappings: " + ", ".join(f"{name} {kb / 1024:.1f} MiB"
                                                       for name, kb in w.mappings(True)[:12]))
                libraries = [(name, kb) for name, kb in w.mappings() if ".so" in name]
                print(f"shared libraries: {sum(kb for _, kb in libraries) / 1024:.1f} MiB in {len(libraries)} files; "
                      "fonts: " + ", ".join(f"{Path(name).name} {kb / 1024:.1f} MiB" for name, kb in w.mappings()
                                            if name.endswith((".ttc", ".otf", ".ttf"))))
                if os.environ.get("TORII_BENCH_TRACE") == "all":
                    for name, kb in w.mappings():
                        print(f"  {kb:7d} KiB {name}")
            if samples:
                lines = w.lines()
                t, kb, n = max(samples, key=lambda x: x[1])
                print(f"highest sample {kb / 1024:.1f} MiB after: " + " | ".join(lines[max(0, n - 6):n]))
            print(f"walked {len(clicks)} clicks over all 74 walls")
            print(f"peak RSS after all walls: {w.status('VmHWM') / 1024:.1f} MiB (now {w.status('VmRSS') / 1024:.1f})")
            cache = [l for l in w.lines() if ", cache " in l]
            if cache:
                print("renderer: " + cache[-1].split(", ", 1)[1])
            turns.sort(reverse=True)
            slow = [f"{name} {ms:.0f} ms" for ms, name in turns if ms > 1000 / 60]
            print(f"frames drawn after a tap: {len(turns)}, median {turns[len(turns) // 2][0]:.1f} ms, "
                  f"slowest {turns[0][0]:.1f} ms; slower than a 60 Hz frame: {len(slow)} "
                  + (f"({', '.join(slow[:8])})" if slow else ""))
        if args.idle > 0:
            time.sleep(1)
            before, at = w.cpu_seconds(), time.monotonic()
            time.sleep(args.idle)
            used = w.cpu_seconds() - before
            print(f"idle on a still wall: {100 * used / (time.monotonic() - at):.3f} % of a core "
                  f"over {args.idle:.0f} s")
        w.close()


if __name__ == "__main__":
    main()
