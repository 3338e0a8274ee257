#!/usr/bin/env python3
"""How fast agents play from Python, against the headless floor measured in
the same run: Env steps a second for each way of observing (the state; the
screen's colours; its grey levels at 84x84, alone and four stacked), a
VectorEnv of 2 against one Env and one of 16, each with random actions drawn
beforehand and episodes reset as they end; and what pickling a snapshot
costs. CPU figures count this process's processor time (steady on a busy
machine); wall figures count real time.

usage: PYTHONPATH=build/python python3 bench/bench_python.py [--floor build/bench/bench_agent]
"""
import argparse
import json
import os
import pickle
import random
import subprocess
import time

import numpy as np

import varlok

STEPS = 200_000
OBSERVATIONS = {
    "state": {},
    "rgb": {"obs_type": "rgb"},
    "grayscale 84x84": {"obs_type": "grayscale", "screen_size": 84},
    "grayscale 84x84, 4 stacked": {"obs_type": "grayscale", "screen_size": 84, "frame_stack": 4},
}


def floor(binary):
    """Player phases a second of whole headless runs (bench_agent's WholeRun)."""
    out = subprocess.run([binary, "--benchmark_filter=^WholeRun$", "--benchmark_format=json",
                          "--benchmark_min_time=1"], check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"][0]["phases/s"]


def env_steps(options, actions, steps):
    env = varlok.Env(**options)
    env.reset(seed=0)
    step, reset = env.step, env.reset
    cpu, wall = time.process_time(), time.perf_counter()
    for i in range(steps):
        obs, reward, terminated, truncated, info = step(actions[i & 0xFFFF])
        if terminated or truncated:
            reset()
    return steps / (time.process_time() - cpu), steps / (time.perf_counter() - wall)


def vector_steps(n, actions, steps, options={}):
    batch = varlok.VectorEnv(n, **options)
    batch.reset(seed=0)
    rows = np.array(actions[: 0x10000 // n * n]).reshape(-1, n)
    calls = steps // n
    wall = time.perf_counter()
    for i in range(calls):
        batch.step(rows[i % len(rows)])
    rate = calls * n / (time.perf_counter() - wall)
    threads = batch.threads
    batch.close()
    return rate, threads


def snapshot_pickling():
    env = varlok.Env()
    env.reset(seed=2)
    for _ in range(500):
        env.step(3)
    snapshot = env.clone()
    rounds = 2000
    started = time.perf_counter()
    for _ in range(rounds):
        data = pickle.dumps(snapshot)
    dumped = (time.perf_counter() - started) / rounds
    started = time.perf_counter()
    for _ in range(rounds):
        pickle.loads(data)
    loaded = (time.perf_counter() - started) / rounds
    return dumped, loaded, len(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--floor", default=os.path.join(here, "..", "build", "bench", "bench_agent"))
    args = parser.parse_args()
    r = random.Random(7)
    actions = [r.randrange(4) for _ in range(0x10000)]

    base = floor(args.floor)
    print(f"headless floor:               {base:12,.0f} player phases/s")
    single = {}
    for name, options in OBSERVATIONS.items():
        steps = STEPS if name == "state" else STEPS // 20
        cpu, wall = env_steps(options, actions, steps)
        single[name] = wall
        print(f"Env, {name + ':':26}{cpu:12,.0f} steps/s CPU ({cpu / base:.3f} of the floor), {wall:,.0f} wall")
    for n, name in ((2, "state"), (16, "state"), (2, "grayscale 84x84")):
        steps = STEPS if name == "state" else STEPS // 20
        rate, threads = vector_steps(n, actions, steps, OBSERVATIONS[name])
        print(f"VectorEnv({n}), {name}, {threads} threads: {rate:10,.0f} steps/s wall ({rate / base:.2f} of the "
              f"floor, {rate / single[name]:.2f} of one Env)")
    dumped, loaded, size = snapshot_pickling()
    print(f"pickling a snapshot:          {dumped * 1e6:12,.1f} µs, {size:,} bytes; unpickling {loaded * 1e6:,.1f} µs")
    print(f"on {os.cpu_count()} cores, load {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
