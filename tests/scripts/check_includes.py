#!/usr/bin/env python3
"""Holds every #include under src/ and tests/ to src/DEPS.

Fails, naming file and line, on an include of a folder the including folder
may not use, on a Qt header under src/core, and on anything but its own
files, the standard library, OpenSSL and nlohmann-json under src/mls.
Usage: check_includes.py <source root>
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_deps(path):
    deps = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, sep, rest = line.partition(":")
            if not sep:
                sys.exit(f"{path}:{number}: expected 'folder: folders...'")
            deps[name.strip()] = rest.split()
    return deps


def closure(deps, start):
    seen, todo = set(), list(deps.get(start, []))
    while todo:
        folder = todo.pop()
        if folder in seen:
            continue
        seen.add(folder)
        todo.extend(deps.get(folder, []))
    return seen


def folder_of(rel):
    """The DEPS folder a file path (relative to the root) belongs to."""
    parts = rel.split("/")
    if parts[0] == "src":
        if parts[1] in ("core", "ui") and len(parts) > 3:
            return f"{parts[1]}/{parts[2]}"
        return parts[1]
    if parts[0] == "tests" and len(parts) > 2:
        # Widget tests (ui) and GL tests (gl) follow the room's view folder.
        if len(parts) > 3 and parts[2] in ("ui", "gl"):
            return f"tests/{parts[1]}/{parts[2]}"
        return f"tests/{parts[1]}"
    return None


def rule_for(deps, folder):
    """The folders `folder` may include, or None when DEPS has no line for it."""
    if folder.startswith("tests/"):
        name = folder[len("tests/"):]
        if folder in deps:
            tested = None
            allowed = set(deps[folder]) | closure(deps, folder)
        else:
            if name.endswith("/ui") or name.endswith("/gl"):
                tested = "ui/" + name[:-3]
            elif "core/" + name in deps:
                tested = "core/" + name
            elif "ui/" + name in deps:
                tested = "ui/" + name
            else:
                return None
            allowed = {tested} | closure(deps, tested)
        allowed |= {folder, "tests/" + name.split("/")[0]}
        if folder != "tests/support":
            allowed.add("tests/support")
        return allowed
    if folder not in deps:
        return None
    return {folder} | closure(deps, folder)


def target_of(root, including, text):
    """The folder a quoted include names, looking beside the file first."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), text))
    if os.path.exists(os.path.join(root, beside)):
        return folder_of(beside)
    for base in ("src", "tests"):
        candidate = os.path.join(base, text)
        if os.path.exists(os.path.join(root, candidate)):
            return folder_of(candidate)
    return None


C_HEADERS = {"assert.h", "errno.h", "limits.h", "stdarg.h", "stdbool.h", "stddef.h", "stdint.h", "stdio.h",
             "stdlib.h", "string.h"}


def std_header(text):
    return "/" not in text and ("." not in text or text in C_HEADERS)


def check(root):
    deps = read_deps(os.path.join(root, "src", "DEPS"))
    faults = []
    for top in ("src", "tests"):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                folder = folder_of(rel)
                if folder is None:
                    continue
                allowed = rule_for(deps, folder)
                if allowed is None:
                    faults.append(f"{rel}:1: folder {folder} has no line in src/DEPS")
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, text = m.groups()
                        where = f"{rel}:{number}"
                        if kind == "<":
                            if rel.startswith("src/core/") and re.match(r"Q|qt", text):
                                faults.append(f"{where}: Qt header <{text}> in core")
                            if rel.startswith("src/mls/") and not (
                                std_header(text) or text.startswith(("openssl/", "nlohmann/"))
                            ):
                                faults.append(f"{where}: <{text}> in the MLS engine")
                            continue
                        target = target_of(root, rel, text)
                        if target is None:
                            faults.append(f'{where}: "{text}" names no file under src/ or tests/')
                        elif target not in allowed:
                            faults.append(f'{where}: {folder} may not include "{text}" ({target})')
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break src/DEPS")
        return 1
    print("every include follows src/DEPS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
