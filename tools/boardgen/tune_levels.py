#!/usr/bin/env python3
"""Tunes the level plan's stocks to a falling difficulty curve, from level checks on a range of seeds.

    tools/boardgen/tune_levels.py sweep WORK [--pellavo P] [--seeds N] [--first-seed S]
                                             [--offsets -9,-6,-3,0,3] [--jobs J]
    tools/boardgen/tune_levels.py fit WORK [--write]

`sweep` writes, for each offset, the whole campaign with every level's stock moved by it into
WORK/dOFFSET/content and runs `pellavo --check-levels` on it (PELLAVO_CONTENT_DIR), keeping its
levels.tsv beside. `fit` fits each level's greedy-bot win rate against its stock (a logistic
curve through the sweep's points, and through any other check
kept under WORK as a folder with its levels.tsv and a stocks.tsv of "level<TAB>stock" lines) and picks, area by area, the stocks whose fitted rates come
nearest a straight fall from the area's first target to its last while each level stays under the
one before; the solver's rate at the chosen stock must stay at 96 % or more, and a level a
recorded replay plays (PINNED) keeps its stock. It prints the plan;
--write puts the stocks into LEVELS in boardgen.py. Check the result on other seeds afterwards:
rates fitted on these seeds are a little too good on them.
"""
import argparse
import csv
import importlib.util
import math
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
# The bot's rate wanted at the first and the last level of each area. Level 1 is a new player's
# first board and stays near certain.
TARGETS = {1: (0.98, 0.55), 2: (0.90, 0.45), 3: (0.88, 0.42)}
MIN_SOLVER = 0.96
# Levels whose stock stays as it is: a recorded replay plays their deal (tests/replays/).
PINNED = {
    22: "tests/replays/sum13_pair_king_draw_and_undo.json",
    45: "tests/replays/solver_line_after_board_wild_card_same_rank.json",
}
MIN_STOCK = 8
# How much a level's fitted rate must stay under the one before, and how much a step up costs
# against a miss of the target.
MARGIN, STEP_WEIGHT = 0.01, 20.0


def boardgen():
    spec = importlib.util.spec_from_file_location("boardgen", os.path.join(HERE, "boardgen.py"))
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


def sweep(args):
    bg = boardgen()
    base = list(bg.LEVELS)
    for off in [int(x) for x in args.offsets.split(",")]:
        d = os.path.join(args.work, f"d{off}")
        content = os.path.join(d, "content")
        if os.path.exists(content):
            shutil.rmtree(content)
        shutil.copytree(os.path.join(ROOT, "content"), content)
        bg.LEVELS = [(lv, lay, max(MIN_STOCK, st + off), mu, k, *g) for (lv, lay, st, mu, k, *g) in base]
        bg.campaign(content)
        out = os.path.join(d, "check")
        env = dict(os.environ, PELLAVO_CONTENT_DIR=content)
        cmd = [args.pellavo, "--check-levels", "--seeds", str(args.seeds), "--first-seed", str(args.first_seed),
               "--jobs", str(args.jobs), "--out", out]
        print("tune_levels: offset", off, flush=True)
        # A level under the solver's bar fails the check but still measures: the exit code is not ours.
        subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL)
        if not os.path.exists(os.path.join(out, "levels.tsv")):
            sys.exit(f"tune_levels: {' '.join(cmd)} wrote no levels.tsv")
        shutil.copy(os.path.join(out, "levels.tsv"), os.path.join(d, "levels.tsv"))
        with open(os.path.join(d, "stocks.tsv"), "w") as f:
            for lv, _, st, *_ in bg.LEVELS:
                f.write(f"{lv}\t{st}\n")


def read_points(work):
    """level -> list of (stock, deals, bot wins, solver wins)."""
    points = {}
    for name in sorted(os.listdir(work)):
        d = os.path.join(work, name)
        if not all(os.path.exists(os.path.join(d, f)) for f in ("levels.tsv", "stocks.tsv")):
            continue
        with open(os.path.join(d, "stocks.tsv")) as f:
            stocks = {int(a): int(b) for a, b in (line.split() for line in f)}
        with open(os.path.join(d, "levels.tsv"), newline="") as f:
            for r in csv.DictReader(f, delimiter="\t"):
                lv = int(r["level"])
                points.setdefault(lv, []).append((stocks[lv], int(r["deals"]), int(r["bot_won"]),
                                                  int(r["solver_won"])))
    return points


def logistic_fit(pts, which):
    """Fits logit(rate) = a + b * stock by Newton's method on the binomial likelihood, with one
    win and one loss added at the mean stock so that all-won or all-lost points stay finite."""
    mean = sum(s for s, *_ in pts) / len(pts)
    data = [(s, n, w[which]) for s, n, *w in pts] + [(mean, 2, 1)]
    a, b = 0.0, 0.0
    for _ in range(50):
        ga = gb = haa = hab = hbb = 0.0
        for s, n, k in data:
            x = s - mean
            p = 1 / (1 + math.exp(-(a + b * x)))
            ga += k - n * p
            gb += (k - n * p) * x
            w = n * p * (1 - p)
            haa += w
            hab += w * x
            hbb += w * x * x
        det = haa * hbb - hab * hab
        if det <= 1e-12:
            break
        a += (hbb * ga - hab * gb) / det
        b += (haa * gb - hab * ga) / det
    return lambda s: 1 / (1 + math.exp(-(a + b * (s - mean))))


def fit(args):
    points = read_points(args.work)
    if not points:
        sys.exit(f"tune_levels: no sweep under {args.work}")
    plan = {}
    shipped = {lv: st for lv, _, st, *_ in boardgen().LEVELS}
    for area, (first, last) in TARGETS.items():
        levels = [lv for lv in range(20 * area - 19, 20 * area + 1) if lv in points]
        options = {}
        for i, lv in enumerate(levels):
            pts = points[lv]
            bot, solver = logistic_fit(pts, 0), logistic_fit(pts, 1)
            lo, hi = min(s for s, *_ in pts), max(s for s, *_ in pts)
            target = first + (last - first) * i / max(1, len(levels) - 1)
            # Stocks within the sweep (and one past it) where the solver still wins.
            opts = [(s, bot(s)) for s in range(max(MIN_STOCK, lo - 1), hi + 2) if solver(s) >= MIN_SOLVER]
            if not opts:
                opts = [(hi + 1, bot(hi + 1))]
            if lv in PINNED:
                opts = [(shipped[lv], bot(shipped[lv]))]
            options[lv] = (target, opts)
        # Dynamic programming over the area: a miss of the target costs its square, a level not
        # under the one before by MARGIN costs STEP_WEIGHT times the square of the shortfall.
        best = {s: ((p - options[levels[0]][0]) ** 2, [(s, p)]) for s, p in options[levels[0]][1]}
        for lv in levels[1:]:
            target, opts = options[lv]
            nxt = {}
            for s, p in opts:
                cands = []
                for cost, path in best.values():
                    up = max(0.0, p - path[-1][1] + MARGIN)
                    cands.append((cost + (p - target) ** 2 + STEP_WEIGHT * up * up, path + [(s, p)]))
                nxt[s] = min(cands, key=lambda c: c[0])
            best = nxt
        _, path = min(best.values(), key=lambda c: c[0])
        for lv, (s, p) in zip(levels, path):
            plan[lv] = (s, p, options[lv][0])
    for lv in sorted(plan):
        s, p, t = plan[lv]
        print(f"level {lv}: stock {s}, fitted bot rate {100 * p:.0f} % (target {100 * t:.0f} %)")
    if args.write:
        path = os.path.join(HERE, "boardgen.py")
        with open(path) as f:
            text = f.read()
        def put(m):
            lv = int(m.group(2))
            return f"{m.group(1)}{plan[lv][0]}," if lv in plan else m.group(0)
        text = re.sub(r'^(\s*\((\d+), "\w+", )(\d+),', put, text, flags=re.M)
        with open(path, "w") as f:
            f.write(text)
        print(f"tune_levels: wrote the stocks into {path}; run it to write the boards")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = p.add_subparsers(dest="what", required=True)
    s = sub.add_parser("sweep")
    s.add_argument("work")
    s.add_argument("--pellavo", default=os.path.join(ROOT, "build", "pellavo"))
    s.add_argument("--seeds", type=int, default=50)
    s.add_argument("--first-seed", type=int, default=1)
    s.add_argument("--offsets", default="-9,-6,-3,0,3")
    s.add_argument("--jobs", type=int, default=4)
    f = sub.add_parser("fit")
    f.add_argument("work")
    f.add_argument("--write", action="store_true")
    args = p.parse_args()
    sweep(args) if args.what == "sweep" else fit(args)


if __name__ == "__main__":
    main()
