#!/usr/bin/env python3
"""Checks the layering of the sources by their #include lines; exits 1 on a breach.

- platform/ and sdk/: no include cycle between files.
- platform/base includes nothing of the layer outside itself: every service builds on it.
- No service includes platform/testing/: the testing controls sit above the services.
- No service names the composition folder platform/builtins/.
- Within sdk/, only the frame (and the game's one include) includes the frame's header:
  the devices reach the display, timer and the rest through their own headers.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE_DIRS = [ROOT, ROOT / "sdk"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)



def sources(folder):
    return sorted(p for p in (ROOT / folder).rglob("*") if p.suffix in (".h", ".cpp"))


def resolve(name, including):
    for base in [including.parent, *INCLUDE_DIRS]:
        candidate = (base / name).resolve()
        if candidate.is_file():
            return candidate
    return None


def include_graph(files):
    graph = {}
    for f in files:
        text = f.read_text(encoding="utf-8", errors="replace")
        targets = (resolve(n, f) for n in INCLUDE.findall(text))
        graph[f] = [t for t in targets if t is not None]
    return graph


def find_cycle(graph):
    """One include cycle as a list of files, or None."""
    state = {}  # 1: on the current path, 2: done
    path = []

    def visit(node):
        state[node] = 1
        path.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in graph:
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def rel(path):
    return str(path.relative_to(ROOT))


def main():
    problems = []
    graph = include_graph(sources("platform") + sources("sdk"))

    cycle = find_cycle(graph)
    if cycle:
        problems.append("include cycle: " + " -> ".join(rel(p) for p in cycle))

    for f, targets in graph.items():
        here = rel(f)
        for t in map(rel, targets):
            if here.startswith("platform/base/") and not t.startswith("platform/base/"):
                problems.append(f"{here}: the base of the platform includes {t}")
            if t.startswith("platform/testing/") and here.startswith("platform/") \
                    and not here.startswith("platform/testing/"):
                problems.append(f"{here}: a service includes the testing control {t}")
            if t.startswith("platform/builtins/") and not here.startswith("platform/builtins/"):
                problems.append(f"{here}: includes the composition {t}")
            if t == "sdk/frame/game_frame.h" and here.startswith("sdk/") \
                    and not here.startswith("sdk/frame/") and here != "sdk/vornsdk.h":
                problems.append(f"{here}: a device includes the frame's header")

    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
