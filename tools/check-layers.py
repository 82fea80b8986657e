#!/usr/bin/env python3
"""Checks that every #include "..." in src/ runs down the library stack.

The stack is read from src/CMakeLists.txt: each dvtn_library(NAME DIR... [EXCLUDE ...]
[DEPENDS LIB...]) owns its folders, and a file may include headers of its own library and of
every library below it (its DEPENDS, followed down). A header of a library above, or of one
beside it, is reported with the file and line. Exits 1 when anything is reported.
The few recorded exceptions are lines "include exception: FOLDER -> HEADER" of the head comment
of src/CMakeLists.txt. Usage: python3 tools/check-layers.py
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
src = root / "src"
cmake = (src / "CMakeLists.txt").read_text()

exceptions = set(re.findall(r"include exception: (\S+) -> (\S+)", cmake))
owner = {}  # folder below src/ -> library
depends = {}  # library -> libraries it names after DEPENDS
for m in re.finditer(r"dvtn_library\(([^)]*)\)", re.sub(r"#[^\n]*", "", cmake)):
    words = m.group(1).split()
    name, mode = words[0], "dirs"
    depends[name] = []
    for w in words[1:]:
        if w in ("EXCLUDE", "DEPENDS"):
            mode = w
        elif mode == "dirs":
            owner[w] = name
        elif mode == "DEPENDS":
            depends[name].append(w)


def below(lib, seen=None):
    seen = set() if seen is None else seen
    for d in depends.get(lib, []):
        if d not in seen:
            seen.add(d)
            below(d, seen)
    return seen


def library_of(path):
    """The library owning a path below src/: the longest folder that holds it."""
    folder = pathlib.PurePosixPath(path).parent
    while str(folder) not in owner and str(folder) != ".":
        folder = folder.parent
    return owner.get(str(folder))


problems = 0
for file in sorted(src.rglob("*")):
    if file.suffix not in (".cpp", ".h"):
        continue
    rel = file.relative_to(src).as_posix()
    lib = library_of(rel)
    if lib is None:
        continue
    allowed = below(lib) | {lib}
    for number, line in enumerate(file.read_text().splitlines(), 1):
        m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
        if not m or not (src / m.group(1)).exists():
            continue
        target = library_of(m.group(1))
        if target is not None and target not in allowed and (rel.rsplit("/", 1)[0], m.group(1)) not in exceptions:
            print(f"src/{rel}:{number}: {lib} includes {m.group(1)} of {target}, which is not below it")
            problems += 1

if problems:
    print(f"Layer check failed: {problems} include(s) run up or across the stack (src/CMakeLists.txt)")
    sys.exit(1)
print(f"Layer check: every include of src/ runs down the stack of {len(depends)} libraries")
