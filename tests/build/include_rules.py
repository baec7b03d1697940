#!/usr/bin/env python3
"""Fails when a folder reaches up the layers: an include from a folder it may not use, or, in
the link, the update and the terminal, a control id, a message box or the window port by name.

The layers run one way: base/ below everything; link/ on base/; update/ on the link and the
texts; ui/ and the programs above them. The library graph test checks the libraries; this
one reads each file's own includes, which a library's links do not show.
Usage: include_rules.py <source root>      check the project
       include_rules.py --self-test        check the checker on trees of its own
"""
import os
import re
import sys
import tempfile

# The project's folders each checked folder may include from.
MAY_INCLUDE = {
    "base": {"base"},
    "resources": {"base", "resources"},
    "link": {"base", "link"},
    "sim": {"base", "link", "sim"},
    "update": {"base", "link", "resources", "update"},
    "ui/terminal": {"base", "link", "resources", "sim", "ui", "update"},
    "ui/qt_desktop": {"base", "link", "resources", "ui", "update"},
}
# Headers a folder never includes although their folder is open to it: the terminal holds the
# unit through the unit session and shows values, with no window port, no dialog and no window.
MAY_NOT_INCLUDE = {
    "ui/terminal": ["ui/dialog/", "ui/qt/", "ui/win32/"],
    # The Qt program's desktop integration knows nothing of the window it serves.
    "ui/qt_desktop": ["ui/dialog/", "ui/qt/", "ui/terminal/", "ui/win32/"],
}
# What the link, the update and the terminal never name, wherever such a header moves: they
# report values and ask through their own ports.
_WINDOW = [r"\bcontrol::", r"\bmessageBox\b", r"\bWindowPort\b", r"\bwindowPort\s*\("]
WINDOW_WORDS = {"link": _WINDOW, "update": _WINDOW, "ui/terminal": _WINDOW}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(([A-Za-z0-9_]+)/[^"]*)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def sources(folder):
    for directory, _, names in os.walk(folder):
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(directory, name)


def check(root):
    """Returns the violations and how many files were read."""
    top_folders = {name for name in os.listdir(root) if os.path.isdir(os.path.join(root, name))}
    violations, read = [], 0
    for folder, allowed in sorted(MAY_INCLUDE.items()):
        words = [re.compile(w) for w in WINDOW_WORDS.get(folder, [])]
        for path in sources(os.path.join(root, folder)):
            read += 1
            shown = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    if m := INCLUDE.match(line):
                        header, top = m.group(1), m.group(2)
                        if top in top_folders and top not in allowed:
                            violations.append(f"{shown}:{number}: includes {top}/, which {folder}/ may not use")
                        elif any(header.startswith(prefix) for prefix in MAY_NOT_INCLUDE.get(folder, [])):
                            violations.append(f"{shown}:{number}: includes {header}, which {folder}/ never does")
                        continue
                    code = line.split("//", 1)[0]
                    for word in words:
                        if word.search(code):
                            violations.append(f"{shown}:{number}: names '{word.pattern}', which {folder}/ never does")
    return violations, read


def self_test():
    files = {
        "update/bad.cpp": '#include "ui/dialog/window_port.h"\n',
        "link/bad.cpp": "void f() { messageBox(0); }\n",
        "update/quiet.cpp": '#include "link/commands.h"\n// a control::hintBox in a comment is no use\n',
        "base/ok.h": '#include <string>\n#include "base/wide_text.h"\n',
        "ui/any.cpp": '#include "update/update_procedure.h"\n',
        "ui/terminal/bad.cpp": '#include "ui/unit_session.h"\n#include "ui/dialog/control_ids.h"\n',
        "ui/terminal/ok.cpp": '#include "ui/unit_session.h"\n#include "update/update_procedure.h"\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(root, name), "w", encoding="utf-8") as out:
                out.write(text)
        violations, read = check(root)
    expected = ["link/bad.cpp:1", "ui/terminal/bad.cpp:2", "update/bad.cpp:1"]
    found = sorted(v.split(": ", 1)[0] for v in violations)
    if found != expected or read != 6:
        print(f"self-test: found {found} in {read} files, expected {expected} in 6")
        return 1
    print("self-test: the checker finds what it should and nothing else")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    violations, read = check(sys.argv[1])
    if read < 20:
        print(f"only {read} files read: not the project's tree")
        return 1
    for violation in violations:
        print(violation)
    if violations:
        return 1
    print(f"{read} files, every include within its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
