#!/usr/bin/env python3
"""Compares the includes of src/ with the layer graph in scripts/layers.txt.

Every file belongs to the longest entry of the graph that prefixes its path
(an entry is a folder under src/, or a file path without its extension). A
file may include its own tier and the tiers above it in the file; an include
of a later tier is an edge against the graph, unless the graph's `allow`
lines name it. Exits 1 and lists every such edge, and every file that no entry
covers.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_graph(path):
    tiers, allowed = [], set()
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].split()
            if not line:
                continue
            if line[0] == "allow":
                if len(line) != 4 or line[2] != "->":
                    sys.exit(f"{path}:{number}: expected 'allow FROM -> TO'")
                allowed.add((line[1], line[3]))
            else:
                tiers.append(line)
    tier_of = {}
    for index, entries in enumerate(tiers):
        for entry in entries:
            if entry in tier_of:
                sys.exit(f"{path}: {entry} is listed twice")
            tier_of[entry] = index
    return tier_of, allowed


def entry_of(relative, tier_of):
    stem = os.path.splitext(relative)[0]
    best = None
    for entry in tier_of:
        if stem == entry or relative.startswith(entry + "/"):
            if best is None or len(entry) > len(best):
                best = entry
    return best


def main():
    graph = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "scripts", "layers.txt")
    tier_of, allowed = read_graph(graph)
    faults = []
    used = set()
    for folder, _, files in os.walk(SRC):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, SRC)
            source = entry_of(relative, tier_of)
            if source is None:
                faults.append(f"src/{relative}: no entry of the layer graph covers it")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match or not os.path.exists(os.path.join(SRC, match.group(1))):
                        continue
                    target = entry_of(match.group(1), tier_of)
                    if target is None or tier_of[target] <= tier_of[source]:
                        continue
                    if (source, target) in allowed:
                        used.add((source, target))
                        continue
                    faults.append(f"src/{relative}:{number}: {source} includes {match.group(1)} "
                                  f"({target}, a later layer)")
    for source, target in sorted(allowed - used):
        faults.append(f"{graph}: 'allow {source} -> {target}' is no longer needed")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer graph", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
