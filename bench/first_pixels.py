#!/usr/bin/env python3
"""Times, from outside a program, how long it takes from its start to its
first picture on screen: the pixels the X server holds, read back from the
root window, not what the program says of itself. Run it on a display where
nothing else draws (bench/first_frame.sh starts a virtual one).

    first_pixels.py RUNS NAME[@PICTURES] -- COMMAND...   [NAME -- COMMAND... ...]

The programs take turns, one run each, so that a load on the machine falls on
all of them alike. Before each start the screen's middle row and middle
column are read; the clock starts just before the process is started and
stops when at least MIN_PIXELS of those pixels have turned from what they
were to something not black (a window is black before its first frame on
this display). With NAME@PICTURES the clock is read again at each of the
next pictures, up to the PICTURES-th: a picture is taken as shown once the
pixels have not changed for SETTLED seconds, and the next one comes when at
least MIN_PIXELS of them turn from those to something not black (a splash
after a splash). The screen is read every POLL seconds and compared as bytes,
so that watching leaves the cores it shares with the program to the
program. The program is then ended and its pixels awaited gone. With
--png WIDTHxHEIGHT:FILE it first writes what the first program shows, cut to
that size from the screen's centre, as a PNG for a picture viewer to open.
"""
import ctypes
import ctypes.util
import os
import signal
import struct
import subprocess
import sys
import time
import zlib

MIN_PIXELS = 64  # more than a cursor or a stray mark can change
TIMEOUT = 20.0
SETTLED = 0.05
POLL = 0.001  # between looks: a millisecond later at most, and the two cores mostly the program's


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint32)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
Z_PIXMAP, ALL_PLANES = 2, 0xFFFFFFFF


class Screen:
    def __init__(self):
        self.dpy = x11.XOpenDisplay(None)
        if not self.dpy:
            sys.exit("first_pixels.py: no X display (is DISPLAY set?)")
        self.root = x11.XDefaultRootWindow(self.dpy)
        self.w, self.h = x11.XDisplayWidth(self.dpy, 0), x11.XDisplayHeight(self.dpy, 0)

    def grab(self, x, y, w, h):
        """The pixels of a rectangle as 0xRRGGBB, row by row."""
        raw = memoryview(self.grab_raw(x, y, w, h)).cast("I")
        return [p & 0xFFFFFF for p in raw]

    def grab_raw(self, x, y, w, h):
        """The pixels of a rectangle as the server holds them, 32 bits each, row by row."""
        img = x11.XGetImage(self.dpy, self.root, x, y, w, h, ALL_PLANES, Z_PIXMAP)
        if not img:
            sys.exit("first_pixels.py: the X server gave no image of the root window")
        stride = img.contents.bytes_per_line
        data = ctypes.cast(img.contents.data, ctypes.c_void_p).value
        if stride == 4 * w:
            out = ctypes.string_at(data, 4 * w * h)
        else:
            out = b"".join(ctypes.string_at(data + r * stride, 4 * w) for r in range(h))
        x11.XFree(ctypes.c_void_p(data))
        x11.XFree(ctypes.cast(img, ctypes.c_void_p))
        return out

    def cross(self):
        """The middle row and the middle column: any window placed on the screen crosses one."""
        return self.grab_raw(0, self.h // 2, self.w, 1) + self.grab_raw(self.w // 2, 0, 1, self.h)


class Changes:
    """How many pixels of a cross differ from BEFORE and are not black. The
    pixels are compared as bytes and counted one by one only when they differ
    from the last ones counted, so that watching costs the watched program
    little of the processor they share."""

    def __init__(self, before):
        self.before, self.last, self.count = before, before, 0

    def __call__(self, now):
        if now != self.last:
            self.last = now
            self.count = sum(1 for a, b in zip(memoryview(now).cast("I"), memoryview(self.before).cast("I"))
                             if (a ^ b) & 0xFFFFFF and a & 0xFFFFFF)
        return self.count


def changed(now, before):
    return Changes(before)(now)


def first_frame(screen, command, pictures=1):
    """Milliseconds from the start of COMMAND to each of its first PICTURES
    pictures, and the process (still running)."""
    before = screen.cross()
    start = time.monotonic()
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)

    def await_change(since):
        changes = Changes(since)
        while True:
            now = screen.cross()
            if changes(now) >= MIN_PIXELS:
                return now
            if proc.poll() is not None:
                sys.exit(f"first_pixels.py: {command[0]} ended (status {proc.returncode}) before showing anything")
            if time.monotonic() - start > TIMEOUT:
                os.killpg(proc.pid, signal.SIGKILL)
                sys.exit(f"first_pixels.py: {command[0]} showed nothing new in {TIMEOUT:.0f} s")
            time.sleep(POLL)

    times = []
    shown = before
    for n in range(pictures):
        if n:  # the last picture as it settled, not as its first pixels came
            steady_since = time.monotonic()
            while time.monotonic() - steady_since < SETTLED:
                now = screen.cross()
                if now != shown:
                    shown, steady_since = now, time.monotonic()
                time.sleep(POLL)
        shown = await_change(shown)
        times.append(1000 * (time.monotonic() - start))
    return times, proc, before


def end(screen, proc, before):
    os.killpg(proc.pid, signal.SIGTERM)
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    deadline = time.monotonic() + 5
    gone = Changes(before)
    while gone(screen.cross()) and time.monotonic() < deadline:
        time.sleep(0.01)


def write_png(path, w, h, pixels):
    rows = b"".join(b"\0" + b"".join(struct.pack(">I", p)[1:] for p in pixels[r * w:(r + 1) * w]) for r in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def main():
    args = sys.argv[1:]
    png = None
    if args and args[0] == "--png":
        png, args = args[1], args[2:]
    runs, args = int(args[0]), args[1:]
    programs = []  # (name, pictures, command)
    while args:
        name, args = args[0], args[1:]
        if not args or args[0] != "--":
            sys.exit("usage: first_pixels.py [--png WxH:FILE] RUNS NAME -- COMMAND... [NAME -- COMMAND...]")
        args = args[1:]
        cut = args.index("--") - 1 if "--" in args else len(args)
        name, _, pictures = name.partition("@")
        programs.append((name, int(pictures or 1), args[:cut]))
        args = args[cut:]
    screen = Screen()
    if png:
        size, path = png.split(":", 1)
        w, h = (int(v) for v in size.split("x"))
        _, proc, before = first_frame(screen, programs[0][2])
        time.sleep(2)  # the first program's picture, settled
        write_png(path, w, h, screen.grab((screen.w - w) // 2, (screen.h - h) // 2, w, h))
        end(screen, proc, before)
    times = {name: [[] for _ in range(pictures)] for name, pictures, _ in programs}
    for _ in range(runs):
        for name, pictures, command in programs:
            ms, proc, before = first_frame(screen, command, pictures)
            for n, t in enumerate(ms):
                times[name][n].append(t)
            end(screen, proc, before)
    for name, pictures, _ in programs:
        for n in range(pictures):
            t = sorted(times[name][n])
            what = "first pixels on screen" if n == 0 else f"picture {n + 1} on screen"
            print(f"{name}: {what} after median {t[len(t) // 2]:.0f} ms of {len(t)} runs "
                  f"(min {t[0]:.0f}, max {t[-1]:.0f})")


if __name__ == "__main__":
    main()
