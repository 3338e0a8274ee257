#!/usr/bin/env python3
"""A long randomized headless run that must stay sound from start to end.

usage: soak.py --binary VARLOK --long-game FILE.keys [--polls N] [--seed N]

The run starts with FILE.keys, a first game kept alive until eight bats fly
and the wave timer has reached its cap (made by survival_keys.py --wave-cap),
and goes on with random keys (random_keys.py: no exit key, Enter at every game
over) up to N polls. Its trace is read as it is written; the run must end
after exactly N polls with exit status 0 and nothing on standard error (a
sanitizer's report fails it), and the trace must show:
  - the wave timer reaching 32767 with eight bats and staying there for the
    rest of that game;
  - more than 256 waves, so the palette number passes 255;
  - no value of the wave timer or the palette number below 0.
"""
import argparse
import json
import random
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import random_keys  # noqa: E402

WAVE_CAP = 32767


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--long-game", required=True, type=Path)
    parser.add_argument("--polls", type=int, default=1_000_000)
    parser.add_argument("--seed", type=int, default=1)
    return parser.parse_args()


def soak_script(long_game, polls, seed):
    lines = long_game.read_text().splitlines()
    last_poll = max(int(line.split()[0]) for line in lines if line[:1].isdigit())
    style = random_keys.arguments([])
    rng = random.Random(seed)
    return "\n".join(lines + random_keys.random_keys(rng, last_poll + 1, polls, style)) + "\n"


class Watch:
    """What the trace has shown so far."""

    def __init__(self):
        self.phases = 0
        self.games = 0
        self.palette = 0
        self.capped_game = None  # the game in which the timer reached its cap
        self.problems = []
        self.end = None

    def line(self, text):
        record = json.loads(text)
        if record["t"] == "phase":
            game, bats, timer, palette = (record[key] for key in ("game", "batCount", "waveTimer", "paletteNo"))
            self.phases += 1
            self.games = game
            self.palette = max(self.palette, palette)
            if timer < 0 or palette < 0:
                self.problems.append(f"game {game}: wave timer {timer}, palette number {palette}")
            if self.capped_game == game and timer != WAVE_CAP:
                self.problems.append(f"game {game}: the wave timer left its cap for {timer}")
            if timer == WAVE_CAP and bats == 8 and self.capped_game is None:
                self.capped_game = game
        elif record["t"] == "end":
            self.end = (record["why"], record["poll"])


def main():
    options = arguments()
    watch = Watch()
    started = time.monotonic()
    with tempfile.NamedTemporaryFile("w", suffix=".keys") as script:
        script.write(soak_script(options.long_game, options.polls, options.seed))
        script.flush()
        with tempfile.TemporaryDirectory() as folder:
            run = subprocess.Popen(
                [options.binary, "--headless", "--keys", script.name, "--max-polls", str(options.polls),
                 "--hiscore", str(Path(folder) / "HISCORE"), "--trace", "/dev/stdout"],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            for text in run.stdout:
                watch.line(text)
            errors = run.stderr.read().decode(errors="replace")
            status = run.wait()
    seconds = time.monotonic() - started

    print(f"soak: {options.polls} polls, {watch.phases} player phases, {watch.games} games, "
          f"palette number up to {watch.palette}, wave timer capped in game {watch.capped_game}, "
          f"in {seconds:.1f} s")
    problems = watch.problems[:10]
    if status != 0 or errors:
        problems.append(f"exit status {status}: {errors.strip()[:4000]}")
    if watch.end != ("maxPolls", options.polls):
        problems.append(f"the run ended with {watch.end}, not after {options.polls} polls")
    if watch.capped_game is None:
        problems.append("no game with eight bats reached the wave timer's cap "
                        "(make the long game again with survival_keys.py --wave-cap)")
    if watch.palette <= 256:
        problems.append(f"only {watch.palette} waves: the palette number never passed 255")
    for problem in problems:
        print(f"  {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
