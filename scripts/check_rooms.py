#!/usr/bin/env python3
"""Checks the rooms of the code (docs/layout.md) against two rules:

- a room includes only its own headers and those of rooms below it (the
  interface headers through which the loaders open the picture and photo
  libraries excepted), so no two rooms include each other;
- no source file is compiled into more than one target, read from a
  build folder's compile_commands.json (each object names its target).

    scripts/check_rooms.py [BUILD_FOLDER...]

Prints what breaks a rule and exits 1 when anything does.
"""
import collections
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Top down: a room may include rooms of a higher number. Rooms of the run
# core share one number and one target.
LEVELS = {
    'host/app': 0, 'host/gimp': 1, 'python': 1, 'host/api': 2,
    'host/photo': 3, 'host/model': 3, 'host/dialog': 3, 'host/pictures': 3.5,
    'host/files': 4, 'host/processes': 5, 'host/params': 6,
    'host/run': 7, 'host/scripting': 7, 'host/loading': 7, 'host/version': 7,
    'host/codes': 7.5,
    'src': 8, 'platform': 9, 'pe': 10,
}
RUN_CORE = 7
# The small headers through which host/files opens the libraries that are
# loaded on demand.
INTERFACES = {'host/pictures/picture_library.h', 'host/photo/photo_library.h',
              'host/photo/photo_library_open.h'}
# The module's own folders, which it includes without the src/ prefix.
MODULE_FOLDERS = ('plugin/', 'bake/', 'params/', 'ui/', 'resources/')


def room_of(path):
    for room in sorted(LEVELS, key=len, reverse=True):
        if path == room or path.startswith(room + '/'):
            return room
    return None


def included_rooms():
    """(file, included header, its room) for every include between rooms."""
    for room in LEVELS:
        for folder, _, names in os.walk(os.path.join(ROOT, room)):
            for name in sorted(names):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.relpath(os.path.join(folder, name), ROOT)
                with open(os.path.join(ROOT, path), errors='replace') as source:
                    for line in source:
                        found = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                        if not found:
                            continue
                        header = found.group(1)
                        if header.startswith(MODULE_FOLDERS) and os.path.exists(os.path.join(ROOT, 'src', header)):
                            header = 'src/' + header
                        other = room_of(header)
                        if other and other != room and header not in INTERFACES:
                            yield room, path, header, other


def check_includes():
    faults = []
    pairs = set()
    for room, path, header, other in included_rooms():
        pairs.add((room, other))
        same_level = LEVELS[other] == LEVELS[room] and LEVELS[room] != RUN_CORE
        if LEVELS[other] < LEVELS[room] or same_level:
            faults.append(f'{path} includes {header}, of a room above it')
    for room, other in sorted(pairs):
        if (other, room) in pairs and room < other:
            faults.append(f'{room} and {other} include each other')
    return faults


def check_targets(build):
    targets = collections.defaultdict(set)
    with open(os.path.join(build, 'compile_commands.json')) as commands:
        for entry in json.load(commands):
            source = os.path.relpath(entry['file'], ROOT)
            if source.startswith('..') or source.startswith('build'):
                continue
            output = entry.get('output') or re.search(r'-o (\S+)', entry['command']).group(1)
            target = re.search(r'CMakeFiles/([^/]+)\.dir/', output)
            targets[source].add(target.group(1) if target else output)
    return [f'{source} is compiled into {", ".join(sorted(names))}'
            for source, names in sorted(targets.items()) if len(names) > 1]


def main():
    faults = check_includes()
    for build in sys.argv[1:]:
        faults += [f'{build}: {fault}' for fault in check_targets(build)]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
