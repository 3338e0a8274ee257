#!/usr/bin/env python3
"""Names the first difference between two state traces (JSON Lines).

usage: trace_diff.py EXPECTED ACTUAL
Lines are compared as JSON values, so number spelling and escape style do not
matter; values and key order do. Exit status 0 when they agree, 1 otherwise.
"""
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


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    with open(sys.argv[1]) as e, open(sys.argv[2]) as a:
        expected, actual = e.read().splitlines(), a.read().splitlines()
    for number, (e_line, a_line) in enumerate(zip(expected, actual), 1):
        found = first_difference("", json.loads(e_line), json.loads(a_line))
        if found:
            print(f"line {number}: {found}")
            print(f"  expected: {e_line[:400]}")
            print(f"  actual:   {a_line[:400]}")
            return 1
    if len(expected) != len(actual):
        print(f"line {min(len(expected), len(actual)) + 1}: expected {len(expected)} lines, got {len(actual)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
