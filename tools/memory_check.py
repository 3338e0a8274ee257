#!/usr/bin/env python3
"""Resident memory of a long headless run must stay flat.

usage: memory_check.py --binary VARLOK [--polls N] [--seed N] [--slack KB]

Runs N polls (ten million by default) of random keys (random_keys.py, a key
every 50 polls on average), reads the run's resident set size ten times a
second, and fails when, after the first tenth of the run, it grows by more
than --slack kilobytes over what it was then. Prints the peak.
"""
import argparse
import random
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import random_keys  # noqa: E402


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--polls", type=int, default=10_000_000)
    parser.add_argument("--seed", type=int, default=2)
    parser.add_argument("--slack", type=int, default=512)
    options = parser.parse_args()

    style = random_keys.arguments(["--every", "50"])
    keys = random_keys.random_keys(random.Random(options.seed), 2, options.polls, style)
    samples = []  # (seconds, kilobytes)
    with tempfile.TemporaryDirectory() as folder:
        script = Path(folder) / "run.keys"
        script.write_text("\n".join([f"seconds {options.seed % 60:02d}", "1 y", "1 Space"] + keys) + "\n")
        started = time.monotonic()
        run = subprocess.Popen([options.binary, "--headless", "--keys", str(script), "--max-polls",
                                str(options.polls), "--hiscore", str(Path(folder) / "HISCORE")],
                               stderr=subprocess.PIPE)
        while run.poll() is None:
            size = resident_kb(run.pid)
            if size is not None:
                samples.append((time.monotonic() - started, size))
            time.sleep(0.1)
        errors = run.stderr.read().decode(errors="replace")
    seconds = time.monotonic() - started

    problems = []
    if run.returncode != 0 or errors:
        problems.append(f"exit status {run.returncode}: {errors.strip()[:2000]}")
    if len(samples) < 10:
        problems.append(f"the run was over too soon to watch ({len(samples)} samples)")
    else:
        settled = samples[len(samples) // 10][1]
        peak = max(size for _, size in samples)
        growth = max(size for _, size in samples[len(samples) // 10:]) - settled
        print(f"memory: {options.polls} polls in {seconds:.1f} s; resident {settled} KB after the first "
              f"tenth, peak {peak} KB, growth after it {growth} KB ({len(samples)} samples)")
        if growth > options.slack:
            problems.append(f"resident memory grew by {growth} KB")
    for problem in problems:
        print(f"  {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
