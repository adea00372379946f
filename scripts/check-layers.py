#!/usr/bin/env python3
"""Checks that every #include runs down the order of the folders in LAYERS.

LAYERS, at the top of the repository, lists the top-level folders bottom
first. A file may include files of its own folder and of any folder listed
before it; an include into a folder listed after it is reported.

Every source and header under the listed folders is read: the program's own
code and the tests, benches and test support alike (files with a tests/,
desktop/, bench/, testsupport/ or testkit/ folder in their path, and
shell/run/, the scripted runs). Tests keep to the same order as the code they test, so a
test includes its own folder's code and test support and the code and test
support of the folders below it, and nothing higher: a test that needs a
higher folder's parts belongs to that folder. Besides, the program's own
code never includes a test's file, not even of its own folder. There is no
list of files excused from either rule.

An include is resolved as the compiler finds it through the targets'
include directories: the path written is matched as a path suffix of a file
of the repository, first beside the including file, then among the files
that share the longest part of the including file's path (its own area
first). An include that names no file of the repository is a system or
library header and is not checked.

Prints "file:line: includes X (folder F is above folder G)" for each include
that runs up ("... (a test's file, in the program's code)" for the second
rule) and exits 1 when there is any; exits 0 when every include keeps to
the order. Usage: scripts/check-layers.py [repository folder]
"""

import os
import re
import subprocess
import sys
from collections import defaultdict

SOURCE_SUFFIXES = ('.h', '.hpp', '.hh', '.inl', '.ipp', '.c', '.cc', '.cpp', '.cxx')
TEST_PARTS = {'tests', 'desktop', 'bench', 'testsupport', 'testkit'}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^>"\n]+)[>"]', re.M)


def read_layers(top):
    order = []
    with open(os.path.join(top, 'LAYERS'), encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith('#'):
                order.append(line.split()[0].rstrip('/'))
    return {folder: rank for rank, folder in enumerate(order)}


def repository_files(top):
    """Every file of the work tree that git keeps or would keep (build
    folders and other ignored files aside); a plain walk without git."""
    try:
        out = subprocess.run(['git', 'ls-files', '-z', '--cached', '--others', '--exclude-standard'],
                             cwd=top, capture_output=True, check=True).stdout
        return [p for p in out.decode('utf-8', 'replace').split('\0')
                if p and os.path.isfile(os.path.join(top, p))]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for dirpath, dirnames, filenames in os.walk(top):
            if dirpath == top:
                dirnames[:] = [d for d in dirnames if not d.startswith(('.', 'build'))]
            rel = os.path.relpath(dirpath, top)
            files += [os.path.normpath(os.path.join(rel, n)) for n in filenames]
        return files


def is_test(path):
    parts = path.split('/')
    return bool(TEST_PARTS.intersection(parts[:-1])) or parts[:2] == ['shell', 'run']


def common_depth(a, b):
    n = 0
    for x, y in zip(a.split('/')[:-1], b.split('/')[:-1]):
        if x != y:
            break
        n += 1
    return n


def resolve(includer, written, known, by_name):
    if os.path.basename(written) not in by_name:
        return None
    beside = os.path.normpath(os.path.join(os.path.dirname(includer), written))
    if beside in known:
        return beside
    written = os.path.normpath(written)
    if written.startswith('..'):
        return None
    candidates = [c for c in by_name.get(os.path.basename(written), ())
                  if c == written or c.endswith('/' + written)]
    if not candidates:
        return None
    return max(candidates, key=lambda c: (common_depth(includer, c), -len(c)))


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    rank = read_layers(top)
    files = [f for f in repository_files(top) if f.endswith(SOURCE_SUFFIXES)]
    known = set(files)
    by_name = defaultdict(list)
    for f in files:
        by_name[os.path.basename(f)].append(f)

    violations = 0
    for f in sorted(files):
        folder = f.split('/')[0]
        if folder not in rank:
            continue
        with open(os.path.join(top, f), encoding='utf-8', errors='replace') as source:
            text = source.read()
        for m in INCLUDE.finditer(text):
            written = m.group(1)
            target = resolve(f, written, known, by_name)
            if target is None:
                continue
            number = text.count('\n', 0, m.start()) + 1
            to = target.split('/')[0]
            if to in rank and rank[to] > rank[folder]:
                print(f'{f}:{number}: includes {written} (folder {to} is above folder {folder})')
                violations += 1
            elif is_test(target) and not is_test(f):
                print(f'{f}:{number}: includes {written} (a test\'s file, in the program\'s code)')
                violations += 1
    if violations:
        print(f'{violations} include(s) against the order of LAYERS', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
