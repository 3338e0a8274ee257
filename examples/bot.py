#!/usr/bin/env python3
"""A bot that stands under the lowest bat and fires, stepping aside from any
bomb about to land on it. It plays a few games, prints each score and saves
the best game as a key script that replays in the window, the browser, a
trace or a video:

    scripts/python.sh build
    PYTHONPATH=build/python python3 examples/bot.py
    build/src/app/varlok --headless --keys best.keys --trace best.jsonl
"""
import varlok

NONE, LEFT, RIGHT, FIRE = range(4)
FIELDS = varlok.FIELDS
SEEDS = range(5)  # seeds 0-59 are the game's 60 different starts


def choose(obs):
    cannon = obs[FIELDS["cannonX"]]
    barrel = cannon + 3  # the shot leaves from the cannon's fourth column
    flying = int(obs[FIELDS["batCount"]])

    # The cannon never stops: to stay in a place it goes left and right.
    for active, x, y in obs[FIELDS["bombs"]].reshape(8, 3)[:flying]:
        if active and y > 150 and abs(x - barrel) < 24:
            return LEFT if x > barrel else RIGHT

    bats = obs[FIELDS["bats"]].reshape(8, 4)[:flying]
    x, y, dx, dy = max(bats, key=lambda bat: bat[1])  # the lowest bat
    aim = x + 5 + 3 * dx  # its middle, a little ahead of it
    shot_flying = obs[FIELDS["shot"]][0]
    if not shot_flying and abs(barrel - aim) <= 10:
        return FIRE
    return RIGHT if barrel < aim else LEFT


def main():
    env = varlok.Env()
    best = None
    for seed in SEEDS:
        obs, info = env.reset(seed=seed)
        score = 0
        terminated = False
        while not terminated:
            obs, reward, terminated, truncated, info = env.step(choose(obs))
            score += reward
        print(f"seed {seed}: {score:8.0f} points in {env.steps} steps")
        if best is None or score > best[1]:
            best = (seed, score)
            env.save_keys("best.keys")
    print(f"best: seed {best[0]} with {best[1]:.0f} points, saved as best.keys")


if __name__ == "__main__":
    main()
