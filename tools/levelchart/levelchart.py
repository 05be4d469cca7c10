#!/usr/bin/env python3
"""Draws the level check's chart from the table `pellavo --check-levels` writes.

    tools/levelchart/levelchart.py DIR [OUT.png]

DIR is the check's --out folder (levels.tsv, and levels.md for the seeds); OUT defaults to
DIR/difficulty.png. Needs matplotlib (Debian: apt-get install python3-matplotlib); the check
itself does not.
"""
import csv
import json
import os
import re
import sys

RULE_NAMES = {"chain": "chain", "sum13": "sum 13", "matchSameRank": "same rank"}
SOLVER, BOT, BAR = "#2b5fb4", "#e8871e", "#b03030"


def read_rows(folder):
    path = os.path.join(folder, "levels.tsv")
    try:
        with open(path, newline="") as f:
            rows = list(csv.DictReader(f, delimiter="\t"))
    except OSError as e:
        sys.exit(f"levelchart: {path}: {e.strerror}")
    need = {"level", "area", "deals", "solver_won", "bot_won", "solver_low", "solver_high", "bot_low", "bot_high"}
    if not rows or not need <= set(rows[0]):
        sys.exit(f"levelchart: {path}: not a level check table (columns {', '.join(sorted(need))})")
    out = []
    for n, r in enumerate(rows, start=2):
        try:
            deals = int(r["deals"])
            out.append({
                "level": int(r["level"]), "area": int(r["area"]), "deals": deals,
                "solver": int(r["solver_won"]) / deals if deals else 0.0,
                "bot": int(r["bot_won"]) / deals if deals else 0.0,
                "solver_i": (float(r["solver_low"]), float(r["solver_high"])),
                "bot_i": (float(r["bot_low"]), float(r["bot_high"])),
            })
        except (ValueError, TypeError):
            sys.exit(f"levelchart: {path}, line {n}: a field is not a number")
    return out


def seeds_text(folder):
    try:
        with open(os.path.join(folder, "levels.md")) as f:
            m = re.match(r"Seeds (\d+)-(\d+)", f.readline())
    except OSError:
        return ""
    return f"seeds {m.group(1)}-{m.group(2)}" if m else ""


def rule_of(area):
    scene = os.path.join(os.path.dirname(__file__), "..", "..", "content", "scenes", f"area_{area}.json")
    try:
        with open(scene) as f:
            rule = json.load(f)["deck"]["main_rule_selected"]
    except (OSError, ValueError, KeyError):
        return ""
    return RULE_NAMES.get(rule, rule)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip())
    folder = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) == 3 else os.path.join(folder, "difficulty.png")
    rows = read_rows(folder)
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
        from matplotlib.ticker import MultipleLocator, PercentFormatter
    except ImportError:
        sys.exit("levelchart: needs matplotlib (Debian: apt-get install python3-matplotlib)")

    levels = [r["level"] for r in rows]
    fig, ax = plt.subplots(figsize=(12, 5.4), dpi=100)
    for key, colour, name in (("solver", SOLVER, "solver"), ("bot", BOT, "greedy bot")):
        ys = [100 * r[key] for r in rows]
        low = [100 * r[key + "_i"][0] for r in rows]
        high = [100 * r[key + "_i"][1] for r in rows]
        for area in sorted({r["area"] for r in rows}):
            idx = [i for i, r in enumerate(rows) if r["area"] == area]
            xs = [levels[i] for i in idx]
            first = area == rows[0]["area"]
            ax.fill_between(xs, [low[i] for i in idx], [high[i] for i in idx], color=colour, alpha=0.15,
                            linewidth=0, label=f"{name}: 95 % interval" if first else None)
            ax.plot(xs, [ys[i] for i in idx], color=colour, marker="o", markersize=4, linewidth=1.8,
                    label=f"{name} wins" if first else None)
    ax.axhline(90, color=BAR, linestyle=":", linewidth=1.2, label="solver's bar (90 %)")

    areas = sorted({r["area"] for r in rows})
    for area in areas:
        xs = [r["level"] for r in rows if r["area"] == area]
        if area != areas[0]:
            ax.axvline(min(xs) - 0.5, color="#555555", linewidth=1.0)
        rule = rule_of(area)
        # Above the plot, where no line runs.
        ax.text((min(xs) + max(xs)) / 2, 1.015, f"Area {area}" + (f" ({rule})" if rule else ""),
                transform=ax.get_xaxis_transform(), ha="center", va="bottom", fontsize=11)

    ax.set_xlim(min(levels) - 0.7, max(levels) + 0.7)
    ax.set_ylim(0, 104)
    ax.xaxis.set_major_locator(MultipleLocator(5 if len(levels) > 30 else 1))
    ax.xaxis.set_minor_locator(MultipleLocator(1))
    ax.yaxis.set_major_locator(MultipleLocator(10))
    ax.yaxis.set_major_formatter(PercentFormatter())
    ax.grid(axis="y", color="#dddddd", linewidth=0.8)
    ax.set_axisbelow(True)
    ax.set_xlabel("level", fontsize=12)
    ax.set_ylabel("deals won", fontsize=12)
    deals = sorted({r["deals"] for r in rows})
    sub = ", ".join(x for x in (seeds_text(folder),
                                f"{deals[0]} deals a level" if len(deals) == 1 else "") if x)
    ax.set_title("Win rate by level: solver and greedy bot" + (f" ({sub})" if sub else ""), fontsize=14, pad=24)
    ax.legend(loc="lower left", fontsize=10, ncol=3, framealpha=0.9)
    fig.tight_layout()
    try:
        fig.savefig(out)
    except OSError as e:
        sys.exit(f"levelchart: {out}: {e.strerror}")
    print(out)


if __name__ == "__main__":
    main()
