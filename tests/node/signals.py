#!/usr/bin/env python3
"""The Node.js program, stopped by SIGINT, SIGTERM or SIGHUP while it runs
headless: it ends as the native program does, by the signal, with every
output complete and in place and no temporary file left behind.

usage: signals.py NODE VARLOK-NODE.JS
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time


def main():
    node, program = sys.argv[1:3]
    failures = []
    for stop in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        with tempfile.TemporaryDirectory() as folder:
            # A game nobody plays, then game over's wait until the poll limit.
            keys = os.path.join(folder, "idle.keys")
            with open(keys, "w") as script:
                script.write("seconds 45\n1 y\n1 Space\n")
            outputs = {"--record": "r.keys", "--trace": "t.jsonl", "--dump-screen": "s.pgm"}
            command = [node, program, "--headless", "--keys", keys, "--max-polls", "1000000000",
                       "--hiscore", "HISCORE"]
            for option, name in outputs.items():
                command += [option, name]
            run = subprocess.Popen(command, cwd=folder, stderr=subprocess.PIPE)
            time.sleep(2)
            run.send_signal(stop)
            try:
                _, error = run.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                run.kill()
                failures.append(f"{stop.name}: the program went on")
                continue
            name = stop.name
            if run.returncode != -stop:
                failures.append(f"{name}: status {run.returncode}, not ended by the signal: {error.decode()}")
            left = sorted(os.listdir(folder))
            if left != sorted(["HISCORE", "idle.keys", *outputs.values()]):
                failures.append(f"{name}: the folder holds {left}")
                continue
            with open(os.path.join(folder, "t.jsonl")) as trace:
                end = json.loads(trace.read().splitlines()[-1])
            if end.get("why") != "signal":
                failures.append(f"{name}: the trace ends with {end}")
            with open(os.path.join(folder, "s.pgm"), "rb") as dump:
                if len(dump.read()) != 64014:
                    failures.append(f"{name}: the screen dump is cut short")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
