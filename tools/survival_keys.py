#!/usr/bin/env python3
"""Searches for a key script that keeps the cannon alive for a long game.

usage: survival_keys.py --binary VARLOK [--seed N] [--seconds SS]
                        (--phases N | --wave-cap) [--min-score S] > FILE.keys

Random keys cannot keep a game going for long: the cannon falls every few
hundred phases. This tool plays the first game chunk by chunk: it draws random
moves and shots for the next polls, replays the whole run so far headless, and
keeps the chunk only when no gun was lost in it or shortly after; otherwise it
draws again, and after repeated failures goes back a chunk. The result is
deterministic for a given build, seed and seconds.

--phases N stops after N player phases; --wave-cap stops when eight bats fly
and the wave timer has reached its cap, 32767. --min-score S keeps going until
the score has reached S as well. No exit key, no pause, no Enter is typed.
"""
import argparse
import json
import random
import subprocess
import sys

CHUNK = 24  # polls drawn at a time; one poll a player phase
LOOKAHEAD = 48  # a bomb already on its way must not hit just after the chunk
TRIES = 12  # draws of a chunk before going back one
KEYS = ["Space", "Space", "Space", ".", "0", "Del", "Ins"]
WAVE_CAP = 32767


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--seconds", type=int, default=30)
    goal = parser.add_mutually_exclusive_group(required=True)
    goal.add_argument("--phases", type=int)
    goal.add_argument("--wave-cap", action="store_true")
    parser.add_argument("--min-score", type=float, default=0)
    return parser.parse_args()


def script_text(seconds, keys):
    return "\n".join([f"seconds {seconds:02d}", "1 y", "1 Space"] +
                     [f"{poll} {key}" for poll, key in keys]) + "\n"


def phases_up_to(binary, seconds, keys, polls):
    """The phase lines of the run's first game, as dicts, until `polls`."""
    finished = subprocess.run(
        [binary, "--headless", "--keys", "/dev/stdin", "--max-polls", str(polls),
         "--hiscore", "/dev/null", "--trace", "/dev/stdout"],
        input=script_text(seconds, keys), capture_output=True, text=True, check=True)
    lines = []
    for line in finished.stdout.splitlines():
        record = json.loads(line)
        if record["t"] != "phase" or record["game"] != 1:
            break
        lines.append(record)
    return lines


def survives(phases, since_poll):
    """Whether no gun was lost after `since_poll` in these phases."""
    for before, after in zip(phases, phases[1:]):
        if after["poll"] > since_poll and after["guns"] < before["guns"]:
            return False
    return len(phases) > 0


def done(phase, options):
    if phase["score"] < options.min_score:
        return False
    if options.wave_cap:
        return phase["batCount"] == 8 and phase["waveTimer"] == WAVE_CAP
    return phase["phase"] >= options.phases


def search(options):
    rng = random.Random(options.seed)
    keys = []  # (poll, key), committed
    chunks = [0]  # the number of committed keys at each chunk's start
    polls = 2  # the title takes two polls
    failures = 0
    while True:
        start = polls
        drawn = [(start + i, rng.choice(KEYS)) for i in range(1, CHUNK + 1) if rng.random() < 0.5]
        phases = phases_up_to(options.binary, options.seconds, keys + drawn, start + CHUNK + LOOKAHEAD)
        if survives(phases, start):
            keys += drawn
            chunks.append(len(keys))
            polls += CHUNK
            failures = 0
            reached = [p for p in phases if p["poll"] <= polls]
            if reached and done(reached[-1], options):
                return keys, reached[-1]
            continue
        failures += 1
        if failures % TRIES == 0 and len(chunks) > 1:
            # Stuck: undo as many chunks as this spot has failed rounds.
            for _ in range(min(failures // TRIES, len(chunks) - 1)):
                chunks.pop()
                polls -= CHUNK
            del keys[chunks[-1]:]
            print(f"back to poll {polls}", file=sys.stderr)


def main():
    options = arguments()
    keys, last = search(options)
    print(f"# survival_keys.py --seed {options.seed} --seconds {options.seconds} "
          f"{'--wave-cap' if options.wave_cap else f'--phases {options.phases}'}"
          f"{f' --min-score {options.min_score:g}' if options.min_score else ''}")
    print(f"# reaches phase {last['phase']} at poll {last['poll']}: score {last['score']:g}, "
          f"{last['batCount']} bats, wave timer {last['waveTimer']}, {last['guns']} guns")
    sys.stdout.write(script_text(options.seconds, keys))


if __name__ == "__main__":
    main()
