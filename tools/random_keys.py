#!/usr/bin/env python3
"""Writes a deterministic random key script for soaks and benchmarks.

usage: random_keys.py [--seed N] [--seconds SS] [--polls N] [--every N]
                      [--fire F] [--enter-every N] [--pause P] [--odd O]

The keys never include the exit key (X or x), so only --max-polls ends the
run. The title is answered at once; after that a key arrives about every
--every polls. Enter comes at least every --enter-every polls, so every game
over is answered and the next game starts. --fire is the share of keys that
fire, --pause the share that pause (the next key resumes), --odd the share of
keys the game ignores (other letters, function keys, arrows, Ext:N); the rest
move the cannon.
"""
import argparse
import random
import string
import sys

MOVES = [".", "0", "Del", "Ins", "S", "R"]
ODD = ([c for c in string.ascii_letters + string.digits + string.punctuation
        if c not in "xX.0SRPp "] +
       ["Esc", "Tab", "Backspace", "Up", "Down", "Left", "Right", "Home", "End",
        "PgUp", "PgDn"] + [f"F{n}" for n in range(1, 11)])


def arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--seconds", type=int)
    parser.add_argument("--polls", type=int, default=1_000_000)
    parser.add_argument("--every", type=int, default=6)
    parser.add_argument("--fire", type=float, default=0.4)
    parser.add_argument("--enter-every", type=int, default=400)
    parser.add_argument("--pause", type=float, default=0.002)
    parser.add_argument("--odd", type=float, default=0.05)
    return parser.parse_args(argv)


def random_keys(rng, poll, last_poll, options):
    """Key lines after `poll` up to `last_poll`, the first one an Enter."""
    lines = []
    last_enter = poll - options.enter_every
    while True:
        if poll - last_enter >= options.enter_every:
            lines.append(f"{poll} Enter")
            last_enter = poll
        else:
            draw = rng.random()
            if draw < options.fire:
                key = "Space"
            elif draw < options.fire + options.pause:
                key = rng.choice("Pp")
            elif draw < options.fire + options.pause + options.odd:
                key = rng.choice(ODD + [f"Ext:{rng.randint(1, 255)}"])
            else:
                key = rng.choice(MOVES)
            lines.append(f"{poll} {key}")
        poll += rng.randint(1, 2 * options.every - 1)
        if poll > last_poll:
            return lines


def key_script(options):
    rng = random.Random(options.seed)
    seconds = options.seconds if options.seconds is not None else rng.randrange(60)
    header = [f"# random_keys.py {' '.join(sys.argv[1:])}".rstrip(),
              f"seconds {seconds:02d}", f"1 {rng.choice('yYnN')}", "1 Space"]
    return header + random_keys(rng, 2, options.polls, options)


def main(argv):
    sys.stdout.write("\n".join(key_script(arguments(argv))) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
