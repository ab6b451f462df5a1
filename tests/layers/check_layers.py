#!/usr/bin/env python3
"""Holds the build to the plan of layers in docs/architecture.md.

For every pair of layers A, B of the "Depends on" column: a file of A that
includes a header of B is preprocessed with exactly the include folders A's
library is built with, and it must find the header if and only if the plan
lets A depend on B (directly or through what it depends on). Then every
symbol a layer's library takes from another layer's library must come from a
layer the plan allows, or be a member of the controller `Item`, which
game/item.h declares and each part of the game completes with its own
members.

    check_layers.py ARCHITECTURE_MD CXX LAYER=INCLUDES=LIBRARY ...

INCLUDES is the layer's include folders joined by '|'.
"""
import pathlib
import re
import subprocess
import sys
import tempfile

GAME_FOLDERS = ["game", "walls", "items", "help_ads", "locks"]
CONTROLLER = re.compile(r"^torii::game::Item(::|$)")


def plan(architecture):
    """The layers and what each may use, read from the table of layers."""
    deps = {}
    for line in pathlib.Path(architecture).read_text().splitlines():
        m = re.match(r"^\| `([a-z_]+)/` \|[^|]*\| (.*) \|$", line)
        if not m:
            continue
        folder, column = m.groups()
        if "everything above" in column or column.strip() == "—":
            continue
        named = {n for n in re.findall(r"`([a-z_]+)/[^`]*`", column)}
        if "all the game folders" in column:
            named |= set(GAME_FOLDERS)
        deps[folder] = named
    closure = {}
    for folder in deps:
        seen, todo = set(), list(deps[folder])
        while todo:
            d = todo.pop()
            if d in seen:
                continue
            seen.add(d)
            todo += deps.get(d, ())
        closure[folder] = seen
    return closure


def defined_and_used(library):
    out = subprocess.run(["nm", "-C", library], capture_output=True, text=True, check=True).stdout
    defined, used = set(), set()
    for line in out.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 2 and parts[0] == "U":
            used.add(parts[1])
        elif len(parts) == 3 and parts[1] in "TWBDR":
            defined.add(parts[2])
    return defined, used - defined


def main():
    architecture, cxx, *layers = sys.argv[1:]
    allowed = plan(architecture)
    built = {}
    for arg in layers:
        name, includes, library = arg.split("=", 2)
        built[name] = ([d for d in includes.split("|") if d], library)
    root = pathlib.Path(architecture).resolve().parent.parent
    faults = []
    if set(allowed) != set(built):
        faults.append(f"{architecture}: the table names the layers {sorted(allowed)}, the build {sorted(built)}")
    layers = sorted(set(allowed) & set(built))
    header = {name: sorted((root / name).glob("*.h"))[0].relative_to(root) for name in layers}

    with tempfile.TemporaryDirectory() as tmp:
        for user in layers:
            includes, _ = built[user]
            for used in layers:
                if used == user:
                    continue
                source = pathlib.Path(tmp) / f"{user}_uses_{used}.cpp"
                source.write_text(f'#include "{header[used]}"\n')
                run = subprocess.run([cxx, "-std=c++20", "-E", "-o", "/dev/null", *[f"-I{d}" for d in includes],
                                      str(source)], capture_output=True, text=True)
                may = used in allowed[user]
                if may and run.returncode != 0:
                    faults.append(f"{user}/ may include {header[used]} but its library does not find it:\n"
                                  + run.stderr.strip())
                if not may and run.returncode == 0:
                    faults.append(f"{user}/ must not include {header[used]}, yet its library finds it")

    symbols = {name: defined_and_used(built[name][1]) for name in layers}
    for user in layers:
        for used in layers:
            if used == user or used in allowed[user]:
                continue
            taken = sorted(s for s in symbols[user][1] & symbols[used][0] if not CONTROLLER.match(s))
            if taken:
                faults.append(f"{built[user][1]} takes from {used}/, which the plan does not allow: "
                              + ", ".join(taken[:5]))

    for f in faults:
        print(f"check_layers: {f}", file=sys.stderr)
    pairs = len(layers) * (len(layers) - 1)
    print(f"check_layers: {len(layers)} layers, {pairs} includes tried, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
