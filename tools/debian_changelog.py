#!/usr/bin/env python3
"""Writes the Debian package's changelog from CHANGELOG.md: one entry a
release, its lines as they stand. Usage: debian_changelog.py CHANGELOG.md OUT"""
import email.utils
import datetime
import re
import sys
import textwrap

source, out = sys.argv[1], sys.argv[2]
entries, current = [], None
for line in open(source, encoding="utf-8"):
    heading = re.match(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)", line)
    if heading:
        current = (heading.group(1), heading.group(2), [])
        entries.append(current)
    elif current and line.startswith("- "):
        current[2].append(line[2:].strip())
    elif current and line.startswith("  ") and current[2]:
        current[2][-1] += " " + line.strip()
if not entries:
    sys.exit(f"{source}: no release headed '## VERSION (YYYY-MM-DD)'")
# Several releases on one day: each an hour after the one before it, since
# Debian wants every entry later than the last.
stamps, on_day = {}, {}
for version, date, _ in reversed(entries):
    day = datetime.datetime.strptime(date, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
    stamps[version] = day + datetime.timedelta(hours=on_day.get(date, 0))
    on_day[date] = on_day.get(date, 0) + 1
with open(out, "w", encoding="utf-8") as f:
    for version, date, items in entries:
        day = stamps[version]
        f.write(f"torii ({version}) unstable; urgency=medium\n\n")
        for item in items:
            f.write(textwrap.fill(item, 79, initial_indent="  * ", subsequent_indent="    ") + "\n")
        f.write(f"\n -- torii studio <games@torii.studio>  {email.utils.format_datetime(day)}\n\n")
