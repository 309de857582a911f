#!/usr/bin/env python3
"""The include checker on small planted trees: each must fail on the named
line, and a tree that follows src/DEPS must pass."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

FILES = {
    "src/core/util/clock.h": "#pragma once\n#include <chrono>\n",
    "src/core/store/tavik_db.h": '#pragma once\n#include "core/util/clock.h"\n',
    "src/core/gateway/mind.h": '#pragma once\n#include "core/store/tavik_db.h"\n',
    "src/mls/bytes.h": "#pragma once\n#include <stdint.h>\n#include <openssl/evp.h>\n#include <vector>\n",
    "tests/store/db_test.cpp": '#include "core/store/tavik_db.h"\n#include "support/temp_home.h"\n',
    "tests/support/temp_home.h": '#pragma once\n#include "core/gateway/mind.h"\n',
}

CASES = [
    # (file, planted text, fault expected on that line)
    ("src/core/store/persist.cpp", '#include "core/util/clock.h"\n#include "core/gateway/mind.h"\n',
     "src/core/store/persist.cpp:2: core/store may not include"),
    ("src/core/store/view.cpp", "\n\n#include <QWidget>\n", "src/core/store/view.cpp:3: Qt header"),
    ("src/mls/codec.cpp", "#include <curl/curl.h>\n", "src/mls/codec.cpp:1: <curl/curl.h> in the MLS engine"),
    ("src/mls/group.cpp", '#include "core/util/clock.h"\n', "src/mls/group.cpp:1: mls may not include"),
    ("tests/store/bad_test.cpp", '#include "core/gateway/mind.h"\n', "tests/store/bad_test.cpp:1: tests/store may not"),
    ("src/core/nowhere/x.cpp", "", "folder core/nowhere has no line in src/DEPS"),
]


def tree(extra=None):
    root = tempfile.mkdtemp()
    os.makedirs(os.path.join(root, "src"))
    shutil.copy(os.path.join(ROOT, "src", "DEPS"), os.path.join(root, "src", "DEPS"))
    for path, text in {**FILES, **(extra or {})}.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)
    return root


def main():
    failures = []
    clean = tree()
    if check_includes.check(clean):
        failures.append(f"a clean tree failed: {check_includes.check(clean)}")
    shutil.rmtree(clean)
    for path, text, expected in CASES:
        root = tree({path: text})
        faults = check_includes.check(root)
        shutil.rmtree(root)
        if not any(expected in fault for fault in faults):
            failures.append(f"{path}: expected '{expected}', got {faults}")
    for failure in failures:
        print(failure)
    print(f"{len(CASES) + 1 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
