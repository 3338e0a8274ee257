#!/usr/bin/env python3
"""PPO on varlok, in one file as CleanRL writes its agents: a VectorEnv of the
game's state, an actor and a critic sharing nothing, generalised advantages
and the clipped objective. It needs PyTorch, which is no dependency of
varlok, and says so where it is not installed.

    scripts/python.sh build
    PYTHONPATH=build/python python3 examples/ppo.py --total-steps 200000

A VectorEnv resets an environment at the step after its episode ended (the
next-step autoreset): that step's action is unused and its reward 0, so it
is left out of the loss, and no advantage runs across it.
"""
import argparse
import time

import numpy as np

import varlok

try:
    import torch
    from torch import nn
    from torch.distributions import Categorical
except ImportError:
    torch = None


def parse():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--total-steps", type=int, default=1_000_000)
    p.add_argument("--num-envs", type=int, default=16)
    p.add_argument("--num-steps", type=int, default=128, help="steps of each environment per update")
    p.add_argument("--learning-rate", type=float, default=2.5e-4)
    p.add_argument("--gamma", type=float, default=0.99)
    p.add_argument("--gae-lambda", type=float, default=0.95)
    p.add_argument("--minibatches", type=int, default=4)
    p.add_argument("--epochs", type=int, default=4)
    p.add_argument("--clip", type=float, default=0.1)
    p.add_argument("--entropy", type=float, default=0.01)
    p.add_argument("--seed", type=int, default=1)
    return p.parse_args()


def layer(inputs, outputs, std=np.sqrt(2)):
    linear = nn.Linear(inputs, outputs)
    nn.init.orthogonal_(linear.weight, std)
    nn.init.constant_(linear.bias, 0.0)
    return linear


def main():
    args = parse()
    if torch is None:
        print("examples/ppo.py needs PyTorch (pip install torch); varlok itself does not")
        return
    torch.manual_seed(args.seed)
    # Four player phases a step, sticky keys and idle starts, as learners of
    # the arcade games use them.
    envs = varlok.VectorEnv(args.num_envs, frameskip=4, repeat_action_probability=0.25, noop_max=30,
                            max_episode_steps=27_000)
    space = envs.single_observation_space
    # The numbers' sizes differ by thousands (positions, scores): each is
    # scaled by its bound, the scores by 10^5.
    scale = torch.tensor(np.where(space.high > 1e6, 1e5, np.maximum(np.abs(space.low), space.high)).clip(min=1),
                         dtype=torch.float32)
    width = space.shape[0]
    actor = nn.Sequential(layer(width, 256), nn.Tanh(), layer(256, 256), nn.Tanh(), layer(256, 4, 0.01))
    critic = nn.Sequential(layer(width, 256), nn.Tanh(), layer(256, 256), nn.Tanh(), layer(256, 1, 1.0))
    optimiser = torch.optim.Adam([*actor.parameters(), *critic.parameters()], lr=args.learning_rate, eps=1e-5)

    shape = (args.num_steps, args.num_envs)
    observations = torch.zeros(shape + space.shape)
    actions = torch.zeros(shape, dtype=torch.long)
    log_probs = torch.zeros(shape)
    rewards = torch.zeros(shape)
    ended = torch.zeros(shape)  # the episode ended at this step
    valid = torch.zeros(shape)  # not the step that restarts an environment
    values = torch.zeros(shape)

    obs, _ = envs.reset(seed=args.seed)
    obs = torch.tensor(obs) / scale
    restarts = torch.zeros(args.num_envs)
    updates = args.total_steps // (args.num_steps * args.num_envs)
    started = time.time()
    for update in range(1, updates + 1):
        for step in range(args.num_steps):
            observations[step] = obs
            valid[step] = 1 - restarts
            with torch.no_grad():
                distribution = Categorical(logits=actor(obs))
                action = distribution.sample()
                log_probs[step] = distribution.log_prob(action)
                values[step] = critic(obs).squeeze(-1)
            actions[step] = action
            obs, reward, terminated, truncated, info = envs.step(action.numpy())
            rewards[step] = torch.tensor(reward / 1000, dtype=torch.float32)
            restarts = torch.tensor(terminated | truncated, dtype=torch.float32)
            ended[step] = restarts
            obs = torch.tensor(obs) / scale
            if "episode" in info:
                for r, length in zip(info["episode"]["r"][info["_episode"]], info["episode"]["l"][info["_episode"]]):
                    print(f"update {update}: an episode of {length} steps scored {r:.0f}")

        with torch.no_grad():
            following = critic(obs).squeeze(-1)
            advantages = torch.zeros(shape)
            running = torch.zeros(args.num_envs)
            for t in reversed(range(args.num_steps)):
                onwards = 1 - ended[t]
                after = following if t == args.num_steps - 1 else values[t + 1]
                delta = rewards[t] + args.gamma * after * onwards - values[t]
                running = delta + args.gamma * args.gae_lambda * onwards * running
                advantages[t] = running
            returns = advantages + values

        flat = lambda x: x.reshape((-1,) + x.shape[2:])  # noqa: E731
        b_obs, b_actions, b_log_probs = flat(observations), flat(actions), flat(log_probs)
        b_advantages, b_returns, b_valid = flat(advantages), flat(returns), flat(valid)
        batch = b_obs.shape[0]
        for _ in range(args.epochs):
            order = torch.randperm(batch)
            for part in order.split(batch // args.minibatches):
                distribution = Categorical(logits=actor(b_obs[part]))
                ratio = (distribution.log_prob(b_actions[part]) - b_log_probs[part]).exp()
                advantage = b_advantages[part]
                advantage = (advantage - advantage.mean()) / (advantage.std() + 1e-8)
                clipped = torch.max(-advantage * ratio, -advantage * ratio.clamp(1 - args.clip, 1 + args.clip))
                mask = b_valid[part]
                kept = mask.sum().clamp(min=1)
                policy_loss = (clipped * mask).sum() / kept
                value_loss = 0.5 * (((critic(b_obs[part]).squeeze(-1) - b_returns[part]) ** 2) * mask).sum() / kept
                entropy = (distribution.entropy() * mask).sum() / kept
                loss = policy_loss + 0.5 * value_loss - args.entropy * entropy
                optimiser.zero_grad()
                loss.backward()
                nn.utils.clip_grad_norm_([*actor.parameters(), *critic.parameters()], 0.5)
                optimiser.step()
        steps = update * args.num_steps * args.num_envs
        print(f"update {update}/{updates}: {steps} steps, {steps / (time.time() - started):.0f} steps/s")
    envs.close()


if __name__ == "__main__":
    main()
