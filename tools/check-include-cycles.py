#!/usr/bin/env python3
"""Fails when the sources under a folder include each other in a cycle.

A header and the source of the same name count as one unit, so ParameterLayout.cpp including FactoryPresets.h,
which includes ParameterLayout.h, is a cycle. Only our own headers ("Layer/File.h", found under the folder) count.
    tools/check-include-cycles.py SOURCE_FOLDER
"""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def unit_of(path, root):
    return path.relative_to(root).with_suffix("").as_posix()


def include_graph(root):
    graph = {}

    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue

        unit = unit_of(path, root)
        targets = graph.setdefault(unit, set())

        for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
            match = INCLUDE.match(line)

            if match and (root / match.group(1)).is_file():
                target = unit_of(root / match.group(1), root)

                if target != unit:
                    targets.add(target)

    return graph


def find_cycle(graph):
    """One cycle as the list of its units, the first repeated at the end; None when there is none."""
    unvisited, on_path, done = 0, 1, 2
    state = {unit: unvisited for unit in graph}

    for start in sorted(graph):
        if state[start] != unvisited:
            continue

        path = [start]
        state[start] = on_path
        pending = [iter(sorted(graph[start]))]

        while pending:
            target = next(pending[-1], None)

            if target is None:
                state[path.pop()] = done
                pending.pop()
            elif state.get(target, done) == on_path:
                return path[path.index(target):] + [target]
            elif state.get(target, done) == unvisited:
                state[target] = on_path
                path.append(target)
                pending.append(iter(sorted(graph[target])))

    return None


def main():
    root = Path(sys.argv[1]).resolve()
    graph = include_graph(root)
    failed = False

    # Each cycle is reported and cut at its last step; the search goes on for the cycles that do not share it.
    while (cycle := find_cycle(graph)) is not None:
        print("include cycle: " + " -> ".join(cycle))
        graph[cycle[-2]].discard(cycle[-1])
        failed = True

    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
