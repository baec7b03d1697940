#!/usr/bin/env python3
"""Fails when the project's own libraries name each other in a cycle.

Reads the target graph that CMake writes with --graphviz and looks for a cycle among the
targets whose names start with "miralo_" (third-party targets are left out).
Usage: library_graph.py <graph.dot>
"""
import re
import sys


def read_graph(path):
    labels, edges = {}, {}
    node = re.compile(r'^\s*"(node\d+)" \[ label = "([^"]+)"')
    edge = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"')
    with open(path, encoding="utf-8") as dot:
        for line in dot:
            if m := node.match(line):
                labels[m.group(1)] = m.group(2)
            elif m := edge.match(line):
                edges.setdefault(m.group(1), set()).add(m.group(2))
    ours = {n for n, label in labels.items() if label.startswith("miralo_")}
    return {labels[n]: sorted(labels[t] for t in edges.get(n, ()) if t in ours) for n in ours}


def find_cycle(graph):
    state, path = {}, []

    def visit(name):
        state[name] = "open"
        path.append(name)
        for target in graph[name]:
            if state.get(target) == "open":
                return path[path.index(target):] + [target]
            if target not in state and (cycle := visit(target)):
                return cycle
        state[name] = "done"
        path.pop()
        return None

    for name in sorted(graph):
        if name not in state and (cycle := visit(name)):
            return cycle
    return None


def main():
    graph = read_graph(sys.argv[1])
    if len(graph) < 5:
        print(f"only {len(graph)} of our libraries in the graph: not the project's graph")
        return 1
    cycle = find_cycle(graph)
    if cycle:
        print("library cycle: " + " -> ".join(cycle))
        return 1
    print(f"{len(graph)} libraries, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
