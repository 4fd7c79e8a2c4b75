#!/usr/bin/env python3
"""Checks that every file sees the script conversions of the types it names.

The binding runtime picks a type's conversion at compile time: its own
`Convert<T>` (or `IsValueType<T>`, `VectorTraits<T>`, `ObjectLifetime<T>`)
when the file sees one, else the generic value-handle conversion. A file that
names the type without seeing its specialisation compiles a second, different
conversion of the same type, and the optimiser keeps whichever it likes.

Every such specialisation outside the headers that platform/binding/Convert.h
includes is found in src/. A file of src/, apps/ or tests/ that converts for
scripts (it includes the member glue, platform/binding/Glue.h, or the callback
factory, scripting/registry/DelegateFactory.h, directly or not) and names the
type outside a comment must include the header that holds the specialisation
(or be the file that holds it). Script functions need no entry here: the
generic conversion refuses them at compile time. Exits 1 and lists every file
that breaks the rule.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
TREES = ("src", "apps", "tests")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TRAITS = "Convert|IsValueType|VectorTraits|ObjectLifetime"
# `template <...> struct Trait<Type...>`: the type's own name is the last
# identifier of its qualified name, before any template arguments.
SPECIALISATION = re.compile(r"template\s*<[^;{]*?>\s*struct\s+(?:" + TRAITS + r")\s*<\s*([\w:]+)")
CONVERT = "platform/binding/Convert.h"
CONVERTERS = ("src/platform/binding/Glue.h", "src/scripting/registry/DelegateFactory.h")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def files():
    for tree in TREES:
        for folder, _, names in os.walk(os.path.join(ROOT, tree)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), ROOT)


def resolve(include, including):
    for base in (SRC, os.path.join(ROOT, "tests"), os.path.dirname(os.path.join(ROOT, including))):
        path = os.path.join(base, include)
        if os.path.exists(path):
            return os.path.relpath(path, ROOT)
    return None


def main():
    text, includes = {}, {}
    for path in files():
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            body = f.read()
        includes[path] = [r for r in (resolve(i, path) for i in INCLUDE.findall(body)) if r]
        text[path] = COMMENT.sub("", body)

    closure = {}

    def seen(path):
        if path not in closure:
            closure[path] = set()
            done, todo = {path}, [path]
            while todo:
                for nxt in includes.get(todo.pop(), []):
                    if nxt not in done:
                        done.add(nxt)
                        todo.append(nxt)
            closure[path] = done
        return closure[path]

    convert = os.path.join("src", CONVERT)
    everywhere = seen(convert)
    holders = {}  # type name -> the files that specialise a trait for it
    for path, body in text.items():
        if not path.startswith("src/") or path in everywhere:
            continue
        for qualified in SPECIALISATION.findall(body):
            name = qualified.split("::")[-1]
            if qualified.startswith("std::") or name in ("T", "U"):
                continue  # standard types: the runtime refuses what it cannot see at compile time
            holders.setdefault(name, set()).add(path)

    faults = []
    for path, body in sorted(text.items()):
        reach = seen(path)
        if not reach & set(CONVERTERS):
            continue
        for name, places in sorted(holders.items()):
            if path in places or reach & places:
                continue
            if re.search(r"\b" + re.escape(name) + r"\b", body):
                faults.append(f"{path}: names {name} without its conversion ({', '.join(sorted(places))})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
