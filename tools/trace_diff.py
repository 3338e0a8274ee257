#!/usr/bin/env python3
"""Names the first difference between two state traces (JSON Lines).

usage: trace_diff.py EXPECTED ACTUAL
Lines are compared as JSON values, so number spelling and escape style do not
matter; values, their JSON types (true is not 1) and key order do. A file
ending in .gz is read gunzipped. Exit status 0 when they agree, 1 when they
differ, 2 when a file cannot be read as a trace (one line on standard error).
"""
import gzip
import json
import sys
import zlib


class TraceError(Exception):
    """A file that cannot be read as a trace; the message is one line."""


def kind(value):
    """The value's JSON type: a number however it is spelled, never a boolean."""
    if isinstance(value, bool):
        return "boolean"
    if isinstance(value, (int, float)):
        return "number"
    return type(value).__name__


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
    if kind(expected) != kind(actual) or expected != actual:
        return f"{path or 'line'}: expected {json.dumps(expected)}, got {json.dumps(actual)}"
    return None


def parsed(line, number, name):
    try:
        return json.loads(line)
    except ValueError as error:
        raise TraceError(f"{name}:{number}: not a line of JSON ({error})") from None


def first_trace_difference(expected, actual, names=("expected", "actual")):
    """The first difference between two traces given as lists of lines, as
    a message naming the line and the field; None when they agree. A line
    that is not JSON raises TraceError naming it in `names`."""
    for number, (e_line, a_line) in enumerate(zip(expected, actual), 1):
        found = first_difference("", parsed(e_line, number, names[0]), parsed(a_line, number, names[1]))
        if found:
            return (f"line {number}: {found}\n"
                    f"  expected: {e_line[:400]}\n"
                    f"  actual:   {a_line[:400]}")
    if len(expected) != len(actual):
        return f"line {min(len(expected), len(actual)) + 1}: expected {len(expected)} lines, got {len(actual)}"
    return None


def read_lines(path):
    opener = gzip.open if path.endswith(".gz") else open
    try:
        with opener(path, "rt", encoding="utf-8") as f:
            return f.read().splitlines()
    except OSError as error:
        raise TraceError(f"{path}: {error.strerror or error}") from None
    except (EOFError, zlib.error, UnicodeDecodeError) as error:
        raise TraceError(f"{path}: {error}") from None


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        found = first_trace_difference(read_lines(sys.argv[1]), read_lines(sys.argv[2]), sys.argv[1:])
    except TraceError as error:
        print(f"trace_diff.py: {error}", file=sys.stderr)
        return 2
    if found:
        print(found)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
