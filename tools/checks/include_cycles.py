#!/usr/bin/env python3
"""Fails when the folders of src/app include each other in a cycle.

Every #include "a/b/c.h" of a file in folder F is an edge from F to folder a/b. Prints each cycle
found (as folder -> folder -> ... with one include that makes each step) and exits 1; exits 0 when the
folder graph is acyclic.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def graph(root):
    edges = {}
    for folder, _, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if not os.path.exists(os.path.join(root, target)):
                    continue  # not a header of this tree
                to = os.path.dirname(target)
                if to != rel:
                    edges.setdefault(rel, {}).setdefault(to, f"{os.path.relpath(path, root)} includes {target}")
    return edges


def cycles(edges):
    found, state, stack = [], {}, []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == "open":
                found.append(stack[stack.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node)
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "src", "app")
    edges = graph(root)
    found = cycles(edges)
    for cycle in found:
        print("cycle: " + " -> ".join(cycle))
        for a, b in zip(cycle, cycle[1:]):
            print(f"  {a} -> {b}: {edges[a][b]}")
    if found:
        return 1
    print(f"no cycle between the {len(set(edges) | {t for e in edges.values() for t in e})} folders of {root}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
