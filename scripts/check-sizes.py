#!/usr/bin/env python3
"""Fails when a tracked source file outside tests/ has more than 800 lines: a file that long holds more than one
concern, and is to be split along them. Test files carry no size rule; fuzz corpora are not source.

Each fault names the file and its line count.
"""

import os
import re
import subprocess
import sys

SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp)$")
MAX_LINES = 800


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    tracked = subprocess.run(["git", "ls-files"], check=True, capture_output=True, text=True).stdout.split("\n")
    faults = []
    for path in sorted(f for f in tracked if SOURCE.search(f) and not f.startswith("tests/") and "/corpus/" not in f):
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as text:
            lines = sum(1 for _ in text)
        if lines > MAX_LINES:
            faults.append(f"{path}: {lines} lines, more than {MAX_LINES}; split it along its concerns")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
