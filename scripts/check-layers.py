#!/usr/bin/env python3
"""Checks the layers of src/ against the targets of src/CMakeLists.txt.

Every C++ file under src/ (whatever its suffix) belongs to exactly one target's source list. A
file may include a file of its own target or of a target its target links, directly or through
others; an #include that reaches any other target reaches up a layer (or sideways) and fails the
check, as does a cycle among the targets' links. An include written with angle brackets counts
like a quoted one when it names a file under src/.

Inside the windows' library each window keeps a folder of ui/ and uses ui/common, not another
window's folder, except where UI_USES below names it; ui/common uses no window.

Prints what it found and exits 1 on any fault. With --self-test it plants one fault of each kind
in a copy of src/ and exits 1 unless the check finds every one and passes the copy without them.
"""
import os
import re
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_SUFFIXES = (".c", ".cc", ".cp", ".cpp", ".cxx", ".c++", ".C", ".h", ".hh", ".hp", ".hpp", ".hxx",
                   ".h++", ".H", ".inl", ".inc", ".ipp", ".tcc", ".tpp", ".txx", ".ixx", ".cppm", ".mpp")
INCLUDE = re.compile(r'^\s*#\s*(?:include|include_next|import)\s*([<"])([^>"]+)[>"]')

UI_COMMON = "ui/common"
# The window folders that use another window's folder, and which.
UI_USES = {
    "ui/add_draw": {"ui/voice"},  # a draw added by hand is announced like a fetched one
    "ui/settings_window": {"ui/main_window"},  # it installs itself among the main window's tools
}


def commands(text):
    """(name, arguments) of every command call; the lists hold no parentheses."""
    text = re.sub(r"#[^\n]*", "", text)
    for match in re.finditer(r"\b(\w+)\s*\(([^()]*)\)", text):
        yield match.group(1), match.group(2).split()


def read_targets(cmake):
    sources = {}  # target -> files, relative to src/
    links = {}  # target -> every name it links
    for command, args in commands(open(cmake, encoding="utf-8").read()):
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
        elif command == "target_sources" and args:
            sources.setdefault(args[0], []).extend(
                a for a in args[1:] if a not in ("PUBLIC", "PRIVATE", "INTERFACE"))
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


def ui_folder(file):
    """The folder of ui/ a file lies in (ui/main_window), or None outside ui/."""
    parts = file.split(os.sep)
    return "/".join(parts[:2]) if len(parts) > 2 and parts[0] == "ui" else None


def resolve(src, folder, bracket, name):
    """The file under src/ an include names, or None for a system, generated or outside file."""
    # Quoted names are looked for beside the including file too; angle-bracket ones only on
    # the include path, whose project entry is src/.
    places = (src,) if bracket == "<" else (src, folder)
    for place in places:
        candidate = os.path.normpath(os.path.join(place, name))
        if os.path.isfile(candidate):
            return candidate if candidate.startswith(src + os.sep) else None
    return None


def check(src):
    """The faults of the tree under `src`, and a line saying what was checked."""
    faults = []
    sources, links = read_targets(os.path.join(src, "CMakeLists.txt"))
    owner = {}
    for target, files in sources.items():
        for file in files:
            if file.startswith("${"):
                continue  # resources outside src/
            if file in owner:
                faults.append(f"{file}: listed by both {owner[file]} and {target}")
            owner[file] = target
            if not os.path.isfile(os.path.join(src, file)):
                faults.append(f"{file}: listed by {target} but not found")

    below = {target: closure(links, target) for target in sources}
    for target, lower in below.items():
        if target in lower:
            faults.append(f"{target}: its links come back to it")

    includes = 0
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            file = os.path.relpath(path, src)
            target = owner.get(file)
            if target is None:
                faults.append(f"{file}: no target lists it")
                continue
            window = ui_folder(file)
            for number, line in enumerate(open(path, encoding="utf-8"), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                candidate = resolve(src, folder, match.group(1), match.group(2))
                if candidate is None:
                    continue
                includes += 1
                included = os.path.relpath(candidate, src)
                to = owner.get(included)
                if to is not None and to != target and to not in below[target]:
                    faults.append(f"{file}:{number}: {target} includes {included} of {to}, "
                                  f"which {target} does not link")
                    continue
                used = ui_folder(included)
                if window is None or used is None or used == window:
                    continue
                if window == UI_COMMON:
                    faults.append(f"{file}:{number}: {UI_COMMON} includes {included} of the window {used}")
                elif used != UI_COMMON and used not in UI_USES.get(window, ()):
                    faults.append(f"{file}:{number}: the window {window} includes {included} of the window "
                                  f"{used}, which no rule lets it use")
    summary = (f"{len(owner)} files in {len(sources)} targets, {includes} includes of the project's files, "
               f"none reaches up a layer or into another window")
    return faults, summary


def plant_include(file, line):
    def plant(src):
        with open(os.path.join(src, file), "a", encoding="utf-8") as f:
            f.write(line + "\n")
    return plant


def plant_file(file, text, listed_beside=None):
    def plant(src):
        with open(os.path.join(src, file), "w", encoding="utf-8") as f:
            f.write(text)
        if listed_beside:
            cmake = os.path.join(src, "CMakeLists.txt")
            lists = open(cmake, encoding="utf-8").read()
            assert listed_beside in lists, listed_beside
            with open(cmake, "w", encoding="utf-8") as f:
                f.write(lists.replace(listed_beside, f"{listed_beside} {file}", 1))
    return plant


# (what is planted, how, a piece of the fault the check must print)
PLANTS = [
    ("quoted include up a layer", plant_include("plans/plan_text.cpp", '#include "ui/common/shell.h"'),
     "plans/plan_text.cpp:"),
    ("angle-bracket include up a layer",
     plant_include("core/formula/step_memo.cpp", "#include <orchestration/formula_search.h>"),
     "core/formula/step_memo.cpp:"),
    ("angle-bracket include sideways", plant_include("core/web/http_text.h", "#include <core/settings/settings_fields.h>"),
     "core/web/http_text.h:"),
    ("include up a layer from a listed .hpp",
     plant_file("plans/planted.hpp", "#pragma once\n#include <orchestration/group_send.h>\n", "plans/plan_text.h"),
     "plans/planted.hpp:2:"),
    ("include up a layer from a listed .inl",
     plant_file("core/text/planted.inl", '#include "core/draws/draw_list.h"\n', "core/text/gbk.h"),
     "core/text/planted.inl:1:"),
    ("a window includes another window", plant_include("ui/conversion/conversion_window.cpp",
                                                        '#include "ui/main_window/main_window.h"'),
     "ui/conversion/conversion_window.cpp:"),
    ("a window includes another window in angle brackets",
     plant_include("ui/update/update_download_window.h", "#include <ui/group_send/group_send_window.h>"),
     "ui/update/update_download_window.h:"),
    ("ui/common includes a window", plant_include("ui/common/shell.cpp", '#include "ui/search/best_formula_window.h"'),
     "ui/common/shell.cpp:"),
] + [(f"a {suffix} file no target lists", plant_file(f"core/formula/planted{suffix}", "int planted;\n"),
      f"core/formula/planted{suffix}: no target lists it")
     for suffix in SOURCE_SUFFIXES if suffix not in (".cpp", ".h")] + [
    ("a .cpp file no target lists", plant_file("plans/planted.cpp", "int planted;\n"),
     "plans/planted.cpp: no target lists it"),
]


def self_test():
    failures = 0
    with tempfile.TemporaryDirectory(prefix="check-layers-") as temp:
        def fresh_copy():
            copy = os.path.join(temp, "src")
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(os.path.join(ROOT, "src"), copy)
            return copy

        faults, _ = check(fresh_copy())
        if faults:
            print("check-layers self-test: the unplanted copy fails:", *faults, sep="\n  ")
            failures += 1
        for what, plant, expected in PLANTS:
            copy = fresh_copy()
            plant(copy)
            faults, _ = check(copy)
            if not any(expected in fault for fault in faults):
                print(f"check-layers self-test: not found: {what} (expected '{expected}', got {faults})")
                failures += 1
    if failures:
        return 1
    print(f"check-layers self-test: each of {len(PLANTS)} planted faults found, the tree without them passes")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if argv[1:]:
        print("usage: check-layers.py [--self-test]")
        return 2
    faults, summary = check(os.path.join(ROOT, "src"))
    for fault in faults:
        print(f"check-layers: {fault}")
    if faults:
        return 1
    print(f"check-layers: {summary}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
