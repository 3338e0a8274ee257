"""tools/trace_diff.py on small traces: what counts as the same, what it
names when they differ, and one line with status 2 for a file it cannot read.
Runs under unittest (and pytest) with the standard library alone."""
import gzip
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOOL = Path(__file__).resolve().parents[2] / "tools" / "trace_diff.py"

PHASE = '{"t":"phase","poll":2,"lastKey":"A","shot":[0,0,0]}'


def gzipped(text):
    return gzip.compress(text.encode())


class TraceDiff(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def run_tool(self, expected, actual):
        """Writes both files (bytes, or text) and runs the tool on them."""
        paths = []
        for name, content in (expected, actual):
            path = Path(self.folder.name) / name
            path.write_bytes(content if isinstance(content, bytes) else content.encode())
            paths.append(str(path))
        done = subprocess.run([sys.executable, TOOL, *paths], capture_output=True, text=True)
        return done.returncode, done.stdout, done.stderr.replace(self.folder.name + "/", "")

    def test_the_same_values_however_spelled_agree(self):
        cases = [
            ("numbers and escapes", PHASE, '{"t":"phase","poll":2.0,"lastKey":"\\u0041","shot":[0,0e0,0]}'),
            ("a compressed trace", gzipped(PHASE + "\n"), PHASE + "\r\n"),
        ]
        for what, expected, actual in cases:
            with self.subTest(what):
                self.assertEqual(self.run_tool(("e.jsonl.gz" if isinstance(expected, bytes) else "e.jsonl",
                                                expected), ("a.jsonl", actual)), (0, "", ""))

    def test_the_first_difference_is_named(self):
        cases = [
            ("true is not 1", '{"x":1}', '{"x":true}', "line 1: x: expected 1, got true"),
            ("false is not 0", '{"x":[0]}', '{"x":[false]}', "line 1: x[0]: expected 0, got false"),
            ("null is not 0", '{"x":0}', '{"x":null}', "line 1: x: expected 0, got null"),
            ("a string is not a number", '{"x":1}', '{"x":"1"}', 'line 1: x: expected 1, got "1"'),
            ("a list is not an object", '{"x":[]}', '{"x":{}}', "line 1: x: expected [], got {}"),
            ("values", PHASE, PHASE.replace('"poll":2', '"poll":3'), "line 1: poll: expected 2, got 3"),
            ("key order", '{"a":1,"b":2}', '{"b":2,"a":1}', "line 1: line: keys ['a', 'b'] != ['b', 'a']"),
            ("lines", PHASE + "\n" + PHASE, PHASE, "line 2: expected 2 lines, got 1"),
        ]
        for what, expected, actual, found in cases:
            with self.subTest(what):
                status, out, errors = self.run_tool(("e.jsonl", expected), ("a.jsonl", actual))
                self.assertEqual((status, out.splitlines()[0], errors), (1, found, ""))

    def test_a_file_that_is_no_trace_is_one_line_and_status_2(self):
        whole = gzipped((PHASE + "\n") * 200)
        cases = [
            ("a cut .gz", ("t.jsonl.gz", whole[:len(whole) // 2]),
             "t.jsonl.gz: Compressed file ended before the end-of-stream marker was reached"),
            ("not gzip at all", ("t.jsonl.gz", PHASE), "t.jsonl.gz: Not a gzipped file (b'{\"')"),
            ("a line that is not JSON", ("t.jsonl", PHASE + "\n{\"t\":"),
             "t.jsonl:2: not a line of JSON (Expecting value: line 1 column 6 (char 5))"),
            ("not UTF-8", ("t.jsonl", b"\xff\n"), "t.jsonl: 'utf-8' codec can't decode byte 0xff in position 0: "
             "invalid start byte"),
        ]
        for what, actual, message in cases:
            with self.subTest(what):
                status, out, errors = self.run_tool(("e.jsonl", (PHASE + "\n") * 2), actual)
                self.assertEqual((status, out, errors), (2, "", f"trace_diff.py: {message}\n"))

    def test_a_missing_file_is_named(self):
        done = subprocess.run([sys.executable, TOOL, "/nonexistent/e.jsonl", TOOL], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stderr),
                         (2, "trace_diff.py: /nonexistent/e.jsonl: No such file or directory\n"))


if __name__ == "__main__":
    unittest.main()
