#!/usr/bin/env python3
"""Fails when a .cpp or .h file under src/app is missing from src/app/CMakeLists.txt (the sources are
listed, not globbed, so a forgotten file would silently not be built)."""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "src", "app")
with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
    listed = set(re.split(r"[\s()]+", f.read()))
missing = []
for folder, _, files in os.walk(root):
    for name in files:
        if name.endswith((".cpp", ".h")):
            rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
            if rel not in listed:
                missing.append(rel)
for rel in sorted(missing):
    print("not listed in src/app/CMakeLists.txt: " + rel)
sys.exit(1 if missing else 0)
