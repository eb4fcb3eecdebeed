#!/usr/bin/env python3
"""Checks the layers of src/ against the targets of src/CMakeLists.txt.

Every file under src/ belongs to exactly one target's source list. A file may include a file of
its own target or of a target its target links, directly or through others; an #include that
reaches any other target reaches up a layer (or sideways) and fails the check, as does a cycle
among the targets' links. Prints what it found and exits 1 on any fault.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
CMAKE = os.path.join(SRC, "CMakeLists.txt")
SOURCE_SUFFIXES = (".cpp", ".h")


def commands(text):
    """(name, arguments) of every command call; the lists hold no parentheses."""
    text = re.sub(r"#[^\n]*", "", text)
    for match in re.finditer(r"\b(\w+)\s*\(([^()]*)\)", text):
        yield match.group(1), match.group(2).split()


def read_targets():
    sources = {}  # target -> files, relative to src/
    links = {}  # target -> every name it links
    for command, args in commands(open(CMAKE, encoding="utf-8").read()):
        if command in ("lq_layer", "add_library", "add_executable") and args and "$" not in args[0]:
            name, rest = args[0], args[1:]
            section = "SOURCES"
            if command == "lq_layer":
                section = None
            for arg in rest:
                if arg in ("SOURCES", "LINKS"):
                    section = arg
                elif arg in ("STATIC", "INTERFACE", "MODULE", "SHARED"):
                    continue
                elif section == "SOURCES":
                    sources.setdefault(name, []).append(arg)
                elif section == "LINKS":
                    links.setdefault(name, set()).add(arg)
            sources.setdefault(name, [])
            links.setdefault(name, set())
        elif command == "target_link_libraries" and args:
            links.setdefault(args[0], set()).update(
                a for a in args[1:] if a not in ("PUBLIC", "PRIVATE", "INTERFACE"))
    # Only links between the project's own targets count.
    return sources, {t: {l for l in ls if l in sources} for t, ls in links.items() if t in sources}


def closure(links, target, seen=None):
    seen = set() if seen is None else seen
    for lower in links.get(target, ()):
        if lower not in seen:
            seen.add(lower)
            closure(links, lower, seen)
    return seen


def main():
    faults = []
    sources, links = read_targets()
    owner = {}
    for target, files in sources.items():
        for file in files:
            if file.startswith("${"):
                continue  # resources outside src/
            if file in owner:
                faults.append(f"{file}: listed by both {owner[file]} and {target}")
            owner[file] = target
            if not os.path.isfile(os.path.join(SRC, file)):
                faults.append(f"{file}: listed by {target} but not found")

    below = {target: closure(links, target) for target in sources}
    for target, lower in below.items():
        if target in lower:
            faults.append(f"{target}: its links come back to it")

    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    for folder, _, names in os.walk(SRC):
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            file = os.path.relpath(path, SRC)
            target = owner.get(file)
            if target is None:
                faults.append(f"{file}: no target lists it")
                continue
            for number, line in enumerate(open(path, encoding="utf-8"), 1):
                match = include.match(line)
                if not match:
                    continue
                for candidate in (os.path.join(SRC, match.group(1)),
                                  os.path.join(folder, match.group(1))):
                    candidate = os.path.normpath(candidate)
                    if os.path.isfile(candidate):
                        break
                else:
                    continue  # a generated or outside file
                if not candidate.startswith(SRC + os.sep):
                    continue
                included = os.path.relpath(candidate, SRC)
                to = owner.get(included)
                if to is None or to == target or to in below[target]:
                    continue
                faults.append(f"{file}:{number}: {target} includes {included} of {to}, "
                              f"which {target} does not link")

    for fault in faults:
        print(f"check-layers: {fault}")
    if faults:
        return 1
    print(f"check-layers: {len(owner)} files in {len(sources)} targets, no include reaches up a layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
