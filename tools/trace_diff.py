#!/usr/bin/env python3
"""Names the first difference between two state traces (JSON Lines).

usage: trace_diff.py EXPECTED ACTUAL
Lines are compared as JSON values, so number spelling and escape style do not
matter; values and key order do. A file ending in .gz is read gunzipped. Exit
status 0 when they agree, 1 otherwise.
"""
import gzip
import json
import sys


def first_difference(path, expected, actual):
    if isinstance(expected, dict) and isinstance(actual, dict):
        if list(expected) != list(actual):
            return f"{path or 'line'}: keys {list(expected)} != {list(actual)}"
        for key in expected:
            found = first_difference(f"{path}.{key}" if path else key, expected[key], actual[key])
            if found:
                return found
        return None
    if isinstance(expected, list) and isinstance(actual, list):
        if len(expected) != len(actual):
            return f"{path}: {len(expected)} items != {len(actual)}: {expected} != {actual}"
        for i, (e, a) in enumerate(zip(expected, actual)):
            found = first_difference(f"{path}[{i}]", e, a)
            if found:
                return found
        return None
    if expected != actual or type(expected) is not type(actual) and not (
            isinstance(expected, (int, float)) and isinstance(actual, (int, float))):
        return f"{path}: expected {json.dumps(expected)}, got {json.dumps(actual)}"
    return None


def first_trace_difference(expected, actual):
    """The first difference between two traces given as lists of lines, as
    a message naming the line and the field; None when they agree."""
    for number, (e_line, a_line) in enumerate(zip(expected, actual), 1):
        found = first_difference("", json.loads(e_line), json.loads(a_line))
        if found:
            return (f"line {number}: {found}\n"
                    f"  expected: {e_line[:400]}\n"
                    f"  actual:   {a_line[:400]}")
    if len(expected) != len(actual):
        return f"line {min(len(expected), len(actual)) + 1}: expected {len(expected)} lines, got {len(actual)}"
    return None


def read_lines(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as f:
        return f.read().splitlines()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    found = first_trace_difference(read_lines(sys.argv[1]), read_lines(sys.argv[2]))
    if found:
        print(found)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
