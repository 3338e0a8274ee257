#!/usr/bin/env python3
"""Replays the regression corpus and compares every result with the expected one.

usage: replay.py --binary VARLOK --corpus DIR [--runner PROGRAM] [--window] [--regenerate] [CASE ...]

DIR/cases.txt names the cases, one a line:

    NAME  MAX-POLLS  STARTING-FILE  TRACE

NAME.keys is the key script. STARTING-FILE is the high-score file the run
starts from (a file in DIR, or "-" for none). TRACE says where the expected
trace comes from: "anchor" for a trace made independently of this program (by
hand or by another implementation), which is never regenerated; "run" for one
recorded from this program on purpose, kept gzipped.

Each run writes its trace, its final screen (.pgm) and leaves its high-score
file; all three must equal NAME.trace.jsonl[.gz], NAME.pgm and
NAME.hiscore-after. The exit status must match the way the trace says the run
ended. With --runner the binary is a script that program runs (Node.js for
the WebAssembly build), and must give the same results. With --window the run is shown in a window (run it under Xvfb with
SDL's dummy audio driver) instead of headless, and must give the same results.
With --regenerate the expected files are rewritten from this build, except
anchored traces, which must still agree.
"""
import argparse
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from trace_diff import first_trace_difference  # noqa: E402


class Case:
    def __init__(self, corpus, fields):
        self.name, polls, self.start, self.source = fields
        self.polls = int(polls)
        if self.source not in ("anchor", "run"):
            raise ValueError(f"{self.name}: the trace is 'anchor' or 'run', not '{self.source}'")
        self.keys = corpus / f"{self.name}.keys"
        self.trace = corpus / (f"{self.name}.trace.jsonl" if self.source == "anchor"
                               else f"{self.name}.trace.jsonl.gz")
        self.screen = corpus / f"{self.name}.pgm"
        self.hiscore = corpus / f"{self.name}.hiscore-after"
        self.start_file = None if self.start == "-" else corpus / self.start


def read_cases(corpus):
    cases = []
    for number, line in enumerate((corpus / "cases.txt").read_text().splitlines(), 1):
        fields = line.split("#", 1)[0].split()
        if not fields:
            continue
        if len(fields) != 4:
            raise ValueError(f"cases.txt:{number}: NAME MAX-POLLS STARTING-FILE TRACE expected")
        cases.append(Case(corpus, fields))
    return cases


def read_text(path):
    opener = gzip.open if path.suffix == ".gz" else open
    with opener(path, "rt") as f:
        return f.read()


def write_gzip(path, text):
    # mtime 0: the same trace gives the same bytes, so a regeneration that
    # changes nothing changes no file.
    with open(path, "wb") as raw, gzip.GzipFile(fileobj=raw, mode="wb", mtime=0) as f:
        f.write(text.encode())


def first_pixel_difference(expected, actual):
    def pixels(data):
        lines = data.split(b"\n", 3)  # P5, size, maximum, pixels
        return lines[1].decode(), lines[3]
    (e_size, e_pixels), (a_size, a_pixels) = pixels(expected), pixels(actual)
    if e_size != a_size:
        return f"size {e_size} != {a_size}"
    width = int(e_size.split()[0])
    differing = [i for i, (e, a) in enumerate(zip(e_pixels, a_pixels)) if e != a]
    first = differing[0]
    return (f"{len(differing)} pixels differ, the first at x {first % width}, y {first // width}: "
            f"expected colour {e_pixels[first]}, got {a_pixels[first]}")


def first_byte_difference(expected, actual):
    for offset, (e, a) in enumerate(zip(expected, actual)):
        if e != a:
            return f"byte {offset}: expected {e:02X}, got {a:02X}"
    return f"expected {len(expected)} bytes, got {len(actual)}"


def run_case(binary, case, window, folder, runner=None):
    hiscore = folder / "HISCORE"
    if case.start_file:
        shutil.copyfile(case.start_file, hiscore)
    trace, screen = folder / "trace.jsonl", folder / "screen.pgm"
    command = [binary, "--keys", case.keys, "--max-polls", str(case.polls), "--hiscore", hiscore,
               "--trace", trace, "--dump-screen", screen]
    if not window:
        command.insert(1, "--headless")
    if runner:
        command.insert(0, runner)
    # A window keeps its settings in the case's own folder, never the user's.
    environment = dict(os.environ, XDG_CONFIG_HOME=str(folder / "config"))
    finished = subprocess.run([str(part) for part in command], cwd=folder, capture_output=True, env=environment,
                              text=True, timeout=300)
    trace_text = trace.read_text()
    return finished, trace_text, screen.read_bytes(), hiscore.read_bytes()


def ending_problem(finished, trace_text):
    lines = trace_text.splitlines()
    end = json.loads(lines[-1]) if lines else {}
    if end.get("t") != "end":
        return f"the trace has no end line; exit status {finished.returncode}: {finished.stderr.strip()}"
    wanted = 1 if end["why"] == "error" else 0
    if finished.returncode != wanted:
        return (f"exit status {finished.returncode} for a run that ended with '{end['why']}': "
                f"{finished.stderr.strip()}")
    return None


def check(case, trace_text, screen, hiscore):
    problems = []
    found = first_trace_difference(read_text(case.trace).splitlines(), trace_text.splitlines())
    if found:
        problems.append(f"trace {found}")
    if case.screen.read_bytes() != screen:
        problems.append(f"screen: {first_pixel_difference(case.screen.read_bytes(), screen)}")
    if case.hiscore.read_bytes() != hiscore:
        problems.append(f"high-score file: {first_byte_difference(case.hiscore.read_bytes(), hiscore)}")
    return problems


def regenerate(case, trace_text, screen, hiscore):
    problems = []
    if case.source == "anchor":
        found = first_trace_difference(read_text(case.trace).splitlines(), trace_text.splitlines())
        if found:
            problems.append(f"anchored trace, not regenerated: {found}")
    else:
        write_gzip(case.trace, trace_text)
    case.screen.write_bytes(screen)
    case.hiscore.write_bytes(hiscore)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True, type=Path)
    parser.add_argument("--corpus", required=True, type=Path)
    parser.add_argument("--runner")
    parser.add_argument("--window", action="store_true")
    parser.add_argument("--regenerate", action="store_true")
    parser.add_argument("names", nargs="*", metavar="CASE")
    options = parser.parse_args()

    cases = read_cases(options.corpus.resolve())
    unknown = set(options.names) - {case.name for case in cases}
    if unknown:
        sys.exit(f"no such case: {', '.join(sorted(unknown))}")
    failed = 0
    for case in cases:
        if options.names and case.name not in options.names:
            continue
        with tempfile.TemporaryDirectory(prefix="varlok-replay-") as folder:
            finished, trace_text, screen, hiscore = run_case(
                options.binary.resolve(), case, options.window, Path(folder), options.runner)
        problem = ending_problem(finished, trace_text)
        problems = [problem] if problem else []
        if options.regenerate and not problem:
            problems += regenerate(case, trace_text, screen, hiscore)
        elif not problem:
            problems += check(case, trace_text, screen, hiscore)
        print(f"{case.name}: {'ok' if not problems else 'FAILED'}")
        for found in problems:
            print(f"  {found}")
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
