#!/usr/bin/env python3
"""Fails when a tracked source includes a file against the order of the rooms, or when folders include each other.

Arrows run one way, from a room to the rooms below it, so that each room builds and is tested without those above.
The order, lowest first:
  common/ (with XMLparse/ and codec/), res/ (which includes nothing else)  <-  link/, platform/  <-  console/  <-  editors/, logs/  <-  app/
  console/:  controls/ <- session/ <- machines/ and live/ (neither includes the other) <- shell/
  editors/:  kit/ <- the families (one another, without loops) <- editors/Register.*
  logs/:     records/ (only common/, link/, res/) <- transfer/, models/, viewers/, query/, export/ <- logs/Register.*
A room's core/ (its code without windows) is below the room and includes only core/ folders of the rooms below,
besides common/, res/ and link/; a logs core also reaches records/ and models/, which hold no window code
either (records/ is built without Qt, models/ on QtCore alone). capture/ includes only itself, sim/ only common/ and link/; editors/ and logs/
reach the platform's stand-ins through console/. tests/, bench/ and fuzz/ include what they test. Rooms may not
include each other in a loop, each room counted with its core/ (common/ and common/XMLparse/ aside, which share
the text helpers).

Each fault names the file and the line of the include.
"""

import os
import re
import subprocess
import sys

SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
FREE = ("tests", "bench", "fuzz")
COMMON = ("common", "common/XMLparse", "common/codec")
CONSOLE_ORDER = {"controls": 0, "session": 1, "machines": 2, "live": 2, "shell": 3}
LOOPS_ASIDE = {frozenset({"common", "common/XMLparse"})}


def room_of(path):
    """The room of a tracked file: (folder, kind), kind one of the keys below; None for a file outside the rooms."""
    parts = path.split("/")
    top = parts[0]
    folder = os.path.dirname(path)
    if top in FREE:
        return folder, "free"
    if top == "common":
        return (folder if folder in COMMON else "common"), "common"
    if top in ("res", "link", "platform", "capture", "sim", "app"):
        return top, top
    if top in ("console", "editors", "logs"):
        if len(parts) == 2:
            return top, top + "-root"
        core = len(parts) > 3 and parts[2] == "core"
        room = top + "/" + parts[1]
        return (room + "/core" if core else room), top + ("-core" if core else "")
    return None


def base(folder):
    """console/live/core -> console/live."""
    return folder[: -len("/core")] if folder.endswith("/core") else folder


def allowed(src, kind, dst, dkind):
    """Whether room src (of kind) may include room dst (of dkind)."""
    if kind == "free":
        return True
    if dkind == "free":
        return False
    if src == dst or kind == "app":
        return True
    if kind == "common":
        return dkind == "common"
    if kind == "res":
        return False
    if kind in ("link", "platform"):
        return dkind in ("common", "res")
    if kind == "sim":
        return dkind in ("common", "link")
    if kind == "capture":
        return False
    if dkind in ("common", "res", "link"):
        return True
    if kind.startswith("console"):
        if dkind == "platform":
            return True
        if not dkind.startswith("console"):
            return False
        rank, other = CONSOLE_ORDER[src.split("/")[1]], CONSOLE_ORDER[dst.split("/")[1]]
        if kind == "console-core":
            return dkind == "console-core" and other < rank
        return other < rank or dst == src + "/core"
    family = kind.split("-")[0]
    if kind == family + "-root":
        return dkind.startswith("console") or dkind.startswith(family)
    if kind == family + "-core":
        # Without windows: the cores of the same subsystem (the loop check orders those), and the logs' records
        # and models, which hold no window code either.
        if src == "editors/kit/core":
            return False
        return dkind == family + "-core" or dst in ("logs/records", "logs/models")
    if src == "logs/records":
        return False
    if dkind.startswith("console"):
        return True
    if src == "editors/kit":
        return dst == "editors/kit/core"
    return dkind in (family, family + "-core")


def strong_components(graph):
    """Tarjan's algorithm, iterative: the strongly connected components of graph (node -> set of nodes)."""
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = 0
    for root in sorted(graph):
        if root in index:
            continue
        work = [(root, iter(sorted(graph.get(root, ()))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.add(member)
                    if member == node:
                        break
                components.append(component)
    return components


def shortest_cycle(graph, component):
    """One shortest loop inside a strongly connected component, as its folders in order."""
    best = None
    for start in sorted(component):
        parent, queue = {start: None}, [start]
        for node in queue:
            if start in graph.get(node, ()) and (best is None or len(path_to(parent, node)) < len(best)):
                best = path_to(parent, node)
                break
            for child in sorted(graph.get(node, ())):
                if child in component and child not in parent:
                    parent[child] = node
                    queue.append(child)
    return best


def path_to(parent, node):
    path = []
    while node is not None:
        path.append(node)
        node = parent[node]
    return path[::-1]


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    tracked = subprocess.run(["git", "ls-files"], check=True, capture_output=True, text=True).stdout.split("\n")
    files = set(f for f in tracked if f)
    faults = []
    graph = {}
    edges = {}
    for path in sorted(f for f in files if SOURCE.search(f) and "/corpus/" not in f):
        src = room_of(path)
        if src is None:
            faults.append(f"{path}: lies in no room of the order; add its folder to scripts/check-layers.py")
            continue
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
                target = beside if beside in files else name if name in files else None
                if target is None:
                    continue
                dst = room_of(target)
                if dst is None:
                    continue
                where = f"{path}:{number}"
                # A room's core/ is part of the room: a loop through a core/ is a loop between rooms.
                a, b = base(src[0]), base(dst[0])
                if a != b and src[1] != "free":
                    graph.setdefault(a, set()).add(b)
                    edges.setdefault((a, b), []).append(where)
                if not allowed(src[0], src[1], dst[0], dst[1]):
                    faults.append(f"{where}: {src[0]}/ includes {target}, against the order of the rooms")
    for component in strong_components(graph):
        if len(component) < 2 or frozenset(component) in LOOPS_ASIDE:
            continue
        cycle = shortest_cycle(graph, component)
        faults.append("folders include each other: " + " -> ".join(f + "/" for f in cycle + [cycle[0]]))
        for a, b in zip(cycle, cycle[1:] + [cycle[0]]):
            faults.append(f"  {edges[(a, b)][0]}: {a}/ -> {b}/")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
