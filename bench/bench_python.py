#!/usr/bin/env python3
"""How fast agents play from Python, against the headless floor measured in
the same run: Env steps a second with the state observed, with the screen as
well, and a VectorEnv of two, each with random actions drawn beforehand and
episodes reset as they end. CPU figures count this process's processor time
(steady on a busy machine); wall figures count real time.

usage: PYTHONPATH=build/python python3 bench/bench_python.py [--floor build/bench/bench_agent]
"""
import argparse
import json
import os
import random
import subprocess
import time

import numpy as np

import varlok

STEPS = 300_000


def floor(binary):
    """Player phases a second of whole headless runs (bench_agent's WholeRun)."""
    out = subprocess.run([binary, "--benchmark_filter=^WholeRun$", "--benchmark_format=json",
                          "--benchmark_min_time=1"], check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"][0]["phases/s"]


def env_steps(screen, actions):
    env = varlok.Env(screen=screen)
    env.reset(seed=0)
    step, reset = env.step, env.reset
    cpu, wall = time.process_time(), time.perf_counter()
    for i in range(STEPS):
        obs, reward, terminated, truncated, info = step(actions[i & 0xFFFF])
        if terminated or truncated:
            reset()
    return STEPS / (time.process_time() - cpu), STEPS / (time.perf_counter() - wall)


def vector_steps(n, actions):
    batch = varlok.VectorEnv(n)
    batch.reset(seed=0)
    rows = np.array(actions[: 0x10000 // n * n]).reshape(-1, n)
    calls = STEPS // n
    wall = time.perf_counter()
    for i in range(calls):
        batch.step(rows[i % len(rows)])
    return calls * n / (time.perf_counter() - wall), batch.threads


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--floor", default=os.path.join(here, "..", "build", "bench", "bench_agent"))
    args = parser.parse_args()
    r = random.Random(7)
    actions = [r.randrange(4) for _ in range(0x10000)]

    base = floor(args.floor)
    print(f"headless floor:          {base:12,.0f} player phases/s")
    for name, screen in (("Env, state", False), ("Env, state and screen", True)):
        cpu, wall = env_steps(screen, actions)
        print(f"{name + ':':24} {cpu:12,.0f} steps/s CPU ({cpu / base:.2f} of the floor), {wall:,.0f} wall")
    rate, threads = vector_steps(2, actions)
    print(f"VectorEnv(2), {threads} threads:  {rate:12,.0f} steps/s wall ({rate / base:.2f} of the floor)")
    print(f"on {os.cpu_count()} cores, load {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
