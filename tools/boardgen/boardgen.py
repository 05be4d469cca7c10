#!/usr/bin/env python3
"""Writes the hand-made board templates and the play-scene files under content/.

Every field is written out, so the files can be edited by hand afterwards; run again to
regenerate them (it overwrites only the files it makes).

    tools/boardgen/boardgen.py [content_dir]
"""
import json
import math
import os
import sys

CARD_W, CARD_H = 1.5, 2.1
CORNERS = [[-0.6, 0.9], [0.6, 0.9], [-0.6, -0.9], [0.6, -0.9]]
BOTTOM_CORNERS = [[-0.6, -0.9], [0.6, -0.9]]


def card(name, x, y, z, rot=0.0, big=0.5, small=0.2, points=None, **design):
    c = {
        "name": name,
        "x": round(x, 4),
        "y": round(y, 4),
        "z": round(z, 4) + 0.0,
        "rotation_z": round(rot, 3),
        "my_setup_selected": "automatic",
        "card_type_selected": "normal",
        "collectable_bonus_selected": "none",
        "joker_type_selected": "none",
        "card_suit_selected": "random",
        "card_rank_selected": "random",
        "my_suit": 0,
        "my_rank": 0,
        "always_face_up": False,
        "big_radius": big,
        "small_radius": small,
        "overlap_small": CORNERS if points is None else points,
        "padlock_model_selected": "none",
        "padlock_hp": 0,
        "collider": {"width": CARD_W, "height": CARD_H},
    }
    c.update(design)
    return c


def level_script(total, composed=True, max_useless=3, first_useful=True, never_same=True, cheat=True):
    return {
        "totalCard": total,
        "maxUselessCard": max_useless,
        "firstCardAlwaysUsual": first_useful,
        "neverSameCardRankTwiceInARow": never_same,
        "allowCheatWhenGiveANewCard": cheat,
        "useMinimumAmountOfDecksToFillBoardAndBottomDeck": composed,
    }


def three_peaks():
    """28 cards in three peaks: rows of 3, 6, 9 and 10, the bottom row nearest the viewer."""
    cards = []
    step_x, ys = 1.6, [1.85, 0.7, -0.45, -1.6]
    bottom = [(-7.2 + step_x * i) for i in range(10)]
    row2 = [(-6.4 + step_x * i) for i in range(9)]
    peaks = [row2[1], row2[4], row2[7]]
    row1 = [p + d for p in peaks for d in (-0.8, 0.8)]
    rows = [peaks, row1, row2, bottom]
    for r, xs in enumerate(rows):
        for i, x in enumerate(xs):
            cards.append(card(f"r{r}_{i}", x, ys[r], -0.1 * r, big=0.5, small=0.2))
    return {"description": "Three peaks of 28 cards; each card lies under the two below it.",
            "level_script": level_script(24), "cards": cards}


def pyramid():
    """28 cards in seven rows; each card is covered on its two bottom corners only."""
    cards = []
    step_x, step_y, y_top = 2.0, 0.75, 2.9
    for r in range(7):
        for i in range(r + 1):
            x = (i - r / 2.0) * step_x
            cards.append(card(f"p{r}_{i}", x, y_top - r * step_y, -0.1 * r, big=0.2, small=0.2,
                              points=BOTTOM_CORNERS))
    return {"description": "Pyramid of 28 cards overlapping on the two bottom corners.",
            "level_script": level_script(24), "cards": cards}


def angles():
    """24 cards in four fanned rows, each card turned; nearer rows hold the lower cards."""
    cards = []
    rows = [  # (count, y, spacing, base angle, z)
        (3, 2.95, 2.6, 40.0, 0.0),
        (6, 1.85, 2.1, 26.0, -0.1),
        (7, 0.2, 2.0, 16.0, -0.2),
        (8, -1.55, 1.85, 10.0, -0.3),
    ]
    for r, (n, y, sx, ang, z) in enumerate(rows):
        for i in range(n):
            x = (i - (n - 1) / 2.0) * sx
            a = ang if i % 2 == 0 else -ang
            # The fan tilts with the side of the board it is on.
            a += -6.0 * (x / 4.0)
            cards.append(card(f"a{r}_{i}", x, y, z, rot=a, big=0.75, small=0.3))
    return {"description": "Cards turned at angles in four fanned rows.",
            "level_script": level_script(28), "cards": cards}


def towers():
    """Four towers of 7 cards for sum13: each tower a column, the lower card nearer."""
    cards = []
    for t, x0 in enumerate([-6.0, -2.0, 2.0, 6.0]):
        for k in range(7):
            x = x0 + (0.35 if k % 2 else -0.35)
            y = 3.0 - k * 0.72
            cards.append(card(f"t{t}_{k}", x, y, -0.1 * k, big=0.3, small=0.2, points=BOTTOM_CORNERS))
    return {"description": "Four towers of seven cards.", "level_script": level_script(24), "cards": cards}


def diamond():
    """A diamond of 25 cards (rows 1-2-3-4-5-4-3-2-1) with two fixed Aces on top."""
    cards = []
    counts = [1, 2, 3, 4, 5, 4, 3, 2, 1]
    y_top = 3.2
    for r, n in enumerate(counts):
        for i in range(n):
            x = (i - (n - 1) / 2.0) * 1.7
            y = y_top - r * 0.58
            cards.append(card(f"d{r}_{i}", x, y, -0.1 * (r), big=0.35, small=0.2))
    # Two manual fixed cards, to see fixed cards and always-face-up on screen.
    for c, suit, suit_name in ((cards[-1], 3, "hearts"), (cards[-2], 1, "spades")):
        c["my_setup_selected"] = "manual"
        c["card_suit_selected"] = suit_name
        c["card_rank_selected"] = "_A"
        c["my_suit"] = suit
        c["my_rank"] = 0
    cards[0]["always_face_up"] = True
    return {"description": "Diamond of 25 cards; two fixed Aces, the top card always face up.",
            "level_script": level_script(27), "cards": cards}


def set_cards(board, changes):
    """Gives the named cards of a board their design values (obstacles, card types)."""
    by_name = {c["name"]: c for c in board["cards"]}
    for name, design in changes.items():
        by_name[name].update(design)
    return board


def webs():
    """The pyramid with webs: two of one hit point and two of two, on open and covered cards."""
    b = set_cards(pyramid(), {
        "p6_1": {"padlock_model_selected": "web", "padlock_hp": 1},
        "p6_5": {"padlock_model_selected": "web", "padlock_hp": 2},
        "p5_2": {"padlock_model_selected": "web", "padlock_hp": 1},
        "p3_1": {"padlock_model_selected": "web", "padlock_hp": 2},
    })
    b["description"] = "Pyramid of 28 cards with four webs of one and two hit points."
    return b


def bomb_and_drift():
    """Three peaks with a bomb under the middle row and cards that drift up and down."""
    b = set_cards(three_peaks(), {
        "r2_4": {"padlock_model_selected": "bomb", "padlock_hp": 40},
        "r3_1": {"padlock_model_selected": "up"},
        "r3_8": {"padlock_model_selected": "down"},
        "r2_1": {"padlock_model_selected": "down"},
        "r2_7": {"padlock_model_selected": "up"},
    })
    b["description"] = "Three peaks with a 40-second bomb, two up and two down cards."
    return b


def knife_and_snakes():
    """Fanned rows with a knife on the nearest row and two snakes, one of them covered."""
    b = set_cards(angles(), {
        "a3_2": {"card_type_selected": "KnifeCard"},
        "a3_6": {"card_type_selected": "SnakeCard"},
        "a1_3": {"card_type_selected": "SnakeCard"},
    })
    b["description"] = "Cards at angles with a knife and two snakes."
    return b


def curve(points):
    return [{"time": t, "value": v, "in_tangent": 0.0, "out_tangent": 0.0} for t, v in points]


def scene(rule, boards, stock, turn_method="none", chance=0, percentage=0, extra=None):
    array = [boards[i % len(boards)] for i in range(20)]
    return {
        "description": "Design values of the board controller of this play scene.",
        "deck": {
            "main_rule_selected": rule,
            "boards_to_use_selected": "multiple",
            "arrayLength": len(array),
            "board_array": array,
            "board_array_length": len(array),
            "board": None,
            "deck_card_left": stock,
            "animation_duration": 0.25,
            "rotation_duration": 0.25,
            "enhanced_animation": True,
            "verticalVariation": curve([(0.0, 0.0), (0.25, 0.12), (0.5, 0.0)]),
            "verticalVariationMultiplier": 1.0,
            "distribute_card_metod_for_turn_up_a_covered_card": turn_method,
            "chance_of_turn_up_a_covered_card_at_start": chance,
            "percentage_of_turn_up_a_covered_card_at_start": percentage,
            "useMinimumAmountOfDecksToFillBoardAndBottomDeck": True,
            "card_back_sprite": "Textures/Cards/back_0",
            "background_image": "Textures/UI/table_0",
            "extra": extra or {},
        },
    }


BOARDS = {
    "area1_three_peaks": three_peaks,
    "area1_pyramid": pyramid,
    "area1_angles": angles,
    "area1_webs": webs,
    "area1_bomb_drift": bomb_and_drift,
    "area1_knife_snakes": knife_and_snakes,
    "area2_towers": towers,
    "area2_pyramid": pyramid,
    "area3_diamond": diamond,
    "area3_three_peaks": three_peaks,
}

SCENES = {
    # Levels 4 to 6 bring in the obstacles, one kind per board; the six boards then repeat.
    "area_1": lambda: scene("chain", ["area1_three_peaks", "area1_pyramid", "area1_angles", "area1_webs",
                                      "area1_bomb_drift", "area1_knife_snakes"], 24),
    "area_2": lambda: scene("sum13", ["area2_towers", "area2_pyramid"], 24,
                            turn_method="random_roll_for_each_card", chance=10),
    "area_3": lambda: scene("matchSameRank", ["area3_diamond", "area3_three_peaks"], 24,
                            turn_method="as_percentage_on_total_cards", percentage=10),
}


# ---- The campaign: 60 levels in three areas of 20 ----

def rows_board(name, rows, description, step_x=2.0, step_y=0.75, y_top=2.9):
    """Rows of cards, each row lying over the bottom corners of the row above it.

    `rows` holds one list of x positions per row, top row first (the farthest from the viewer)."""
    cards = []
    for r, xs in enumerate(rows):
        for i, x in enumerate(xs):
            cards.append(card(f"{name}{r}_{i}", x, y_top - r * step_y, -0.1 * r, big=0.2, small=0.2,
                              points=BOTTOM_CORNERS))
    return {"description": description, "level_script": level_script(24), "cards": cards}


def centred(n, step=2.0, shift=0.0):
    return [(i - (n - 1) / 2.0) * step + shift for i in range(n)]


def rows_of(counts, shifts=None):
    shifts = shifts or [0.0] * len(counts)
    return [centred(n, shift=sh) for n, sh in zip(counts, shifts)]


def tower_board(name, towers, height, description):
    cards = []
    xs = centred(towers, step=14.0 / max(1, towers - 1) if towers > 1 else 0.0)
    for t, x0 in enumerate(xs):
        for k in range(height):
            x = x0 + (0.35 if k % 2 else -0.35)
            cards.append(card(f"{name}{t}_{k}", x, 3.0 - k * 0.72, -0.1 * k, big=0.3, small=0.2,
                              points=BOTTOM_CORNERS))
    return {"description": description, "level_script": level_script(24), "cards": cards}


# Twenty layouts; each area plays every one once, so none is used more than three times.
LAYOUTS = {
    "pyramid": pyramid,
    "three_peaks": three_peaks,
    "angles": angles,
    "towers": towers,
    "diamond": diamond,
    "small_pyramid": lambda: rows_board("s", rows_of([1, 2, 3, 4, 5, 6]), "Pyramid of 21 cards in six rows."),
    "cup": lambda: rows_board("c", rows_of([7, 6, 5, 4]), "A cup: four rows narrowing towards the viewer."),
    "upside_down": lambda: rows_board("u", rows_of([7, 6, 5, 4, 3, 2, 1]),
                                      "Pyramid standing on its point, 28 cards."),
    "wall": lambda: rows_board("w", rows_of([7, 7, 7, 7]), "A wall of four rows of seven."),
    "brick_wall": lambda: rows_board("b", rows_of([6, 7, 6, 7]), "Bricks: rows of six and seven."),
    "hourglass": lambda: rows_board("h", rows_of([5, 4, 3, 2, 3, 4, 5]), "An hourglass of 26 cards."),
    "kite": lambda: rows_board("k", rows_of([1, 2, 3, 4, 5, 4, 3]), "A kite of 22 cards."),
    "twin_pyramids": lambda: rows_board(
        "t", [centred(n, shift=-4.0) + centred(n, shift=4.0) for n in (1, 2, 3, 4)],
        "Two pyramids of ten cards side by side."),
    "three_towers": lambda: tower_board("tt", 3, 8, "Three towers of eight cards."),
    "five_towers": lambda: tower_board("ft", 5, 6, "Five towers of six cards."),
    "six_columns": lambda: tower_board("sc", 6, 4, "Six short columns of four cards."),
    "steps": lambda: rows_board("st", [[-7.0 + 0.5 * r + 2.0 * i for i in range(3 + r)] for r in range(5)],
                                "A staircase of 25 cards climbing to the right."),
    "wide_wall": lambda: rows_board("ww", rows_of([8, 7, 8]), "A wide wall of 23 cards."),
    "tall_pyramid": lambda: rows_board("tp", rows_of([2, 3, 4, 5, 6, 7]), "A flat-topped pyramid of 27 cards."),
    "zigzag": lambda: rows_board("z", rows_of([4, 5, 4, 5, 4]), "Zigzag rows of four and five."),
}

# Obstacles and card types by kind. Each names the cards (by their place in the deal list) that
# get it, so the same kind reads the same on every layout.
def with_obstacles(b, kinds):
    cards = b["cards"]
    n = len(cards)
    def at(frac):
        return cards[min(n - 1, int(frac * n))]
    for kind in kinds:
        if kind == "webs":
            at(0.30).update({"padlock_model_selected": "web", "padlock_hp": 1})
            at(0.85).update({"padlock_model_selected": "web", "padlock_hp": 2})
        elif kind == "bomb":
            at(0.55).update({"padlock_model_selected": "bomb", "padlock_hp": 90})
        elif kind == "drift":
            at(0.70).update({"padlock_model_selected": "up"})
            at(0.95).update({"padlock_model_selected": "down"})
        elif kind == "knife_snake":
            at(0.40).update({"card_type_selected": "SnakeCard", "padlock_model_selected": "none"})
            at(0.99).update({"card_type_selected": "KnifeCard", "padlock_model_selected": "none"})
        elif kind == "wild":
            at(0.90).update({"card_type_selected": "WildCard", "padlock_model_selected": "none"})
    return b


# Goals of a level. Without a goals block a board keeps its scene's: collect all cards, with the
# goals window on the first level of the area. A combo goal (pairs in a row without a draw, or the
# combo sum) only exists under the pairing rules; it is offered beside clearing the board
# ("just_one": either wins), and the window then opens on that level to say so.
CLEAR = None


def combo(pairs):
    return {"win_condition_selected": ["collect_all_cards", "reach_this_combo_length"],
            "win_conditions_indispensable_selected": "just_one",
            "reach_this_combo_length_target": pairs,
            "show_goals_window_at_start_selected": "always"}


def combo_sum(total):
    return {"win_condition_selected": ["collect_all_cards", "reach_this_combo_sum"],
            "win_conditions_indispensable_selected": "just_one",
            "reach_this_combo_sum_target": total,
            "show_goals_window_at_start_selected": "always"}


# The level plan. One row per level: the layout, the stock (fewer cards = harder), the useless
# draws allowed before the guarantee (more = harder), the obstacles and the goals. Obstacles
# arrive in this order, each on the level whose tutorial hint teaches it: webs (4), bombs (6),
# up/down (8), snake and knife (10), wild cards on the board (12); then they recur. Within an area
# the levels get harder (the greedy bot of `pellavo --check-levels` wins fewer deals), and the
# next area starts easier than the last one ended, though harder than the area before started.
# The stocks were fitted by tools/boardgen/tune_levels.py on seeds 1-100 and checked on seeds
# 101-200 (docs/content.md); the layouts each area's bot found hardest are placed last. Change a
# row, run the check again on seeds it was not tuned on and keep the solver's win rate at 90 % or
# more on every level.
LEVELS = [
    # area 1, chain
    (1, "pyramid", 42, 3, [], CLEAR),
    (2, "towers", 41, 3, [], CLEAR),
    (3, "diamond", 39, 3, [], CLEAR),
    (4, "cup", 34, 3, ["webs"], CLEAR),
    (5, "twin_pyramids", 27, 3, ["webs"], CLEAR),
    (6, "wide_wall", 27, 3, ["webs", "bomb"], CLEAR),
    (7, "small_pyramid", 32, 3, ["webs", "bomb"], CLEAR),
    (8, "six_columns", 21, 3, ["drift"], CLEAR),
    (9, "angles", 30, 3, ["drift", "webs"], CLEAR),
    (10, "steps", 30, 3, ["knife_snake", "webs"], CLEAR),
    (11, "tall_pyramid", 31, 3, ["knife_snake"], CLEAR),
    (12, "kite", 26, 3, ["wild"], CLEAR),
    (13, "five_towers", 30, 3, ["webs", "wild"], CLEAR),
    (14, "hourglass", 31, 3, ["wild", "drift"], CLEAR),
    (15, "three_peaks", 26, 3, ["webs", "knife_snake"], CLEAR),
    (16, "upside_down", 35, 3, ["webs", "drift", "wild"], CLEAR),
    (17, "wall", 20, 3, ["bomb", "drift"], CLEAR),
    (18, "zigzag", 26, 3, ["drift", "bomb"], CLEAR),
    (19, "three_towers", 35, 3, ["webs", "bomb", "drift"], CLEAR),
    (20, "brick_wall", 22, 3, ["bomb", "drift"], CLEAR),
    # area 2, sum13: a matched pair cannot take a card that still carries a bomb, so the pairing
    # areas have drift and no bombs
    (21, "twin_pyramids", 18, 5, [], CLEAR),
    (22, "three_peaks", 20, 5, [], CLEAR),
    (23, "wide_wall", 17, 5, [], CLEAR),
    (24, "six_columns", 16, 5, [], combo_sum(8)),
    (25, "steps", 19, 5, ["drift"], combo_sum(10)),
    (26, "cup", 18, 5, ["drift"], CLEAR),
    (27, "brick_wall", 19, 5, ["drift"], CLEAR),
    (28, "small_pyramid", 20, 5, [], CLEAR),
    (29, "angles", 17, 5, [], CLEAR),
    (30, "wall", 11, 5, [], combo(6)),
    (31, "zigzag", 19, 5, ["drift"], CLEAR),
    (32, "kite", 19, 5, ["drift"], CLEAR),
    (33, "pyramid", 21, 5, [], CLEAR),
    (34, "upside_down", 21, 5, ["drift"], CLEAR),
    (35, "tall_pyramid", 20, 5, ["drift"], CLEAR),
    (36, "towers", 20, 5, [], CLEAR),
    (37, "three_towers", 20, 5, ["drift"], CLEAR),
    (38, "five_towers", 17, 5, [], CLEAR),
    (39, "hourglass", 20, 5, ["drift"], combo(7)),
    (40, "diamond", 20, 5, ["drift"], CLEAR),
    # area 3, matchSameRank
    (41, "towers", 27, 3, [], CLEAR),
    (42, "small_pyramid", 23, 3, [], CLEAR),
    (43, "twin_pyramids", 18, 3, ["drift"], CLEAR),
    (44, "pyramid", 26, 3, [], CLEAR),
    (45, "six_columns", 19, 3, ["drift"], CLEAR),
    (46, "kite", 24, 3, [], CLEAR),
    (47, "wall", 18, 3, ["drift"], CLEAR),
    (48, "three_peaks", 20, 3, [], CLEAR),
    (49, "angles", 21, 3, [], CLEAR),
    (50, "five_towers", 21, 3, ["drift"], CLEAR),
    (51, "diamond", 25, 3, [], CLEAR),
    (52, "brick_wall", 20, 3, ["drift"], combo(7)),
    (53, "steps", 21, 3, [], combo_sum(10)),
    (54, "three_towers", 22, 3, ["drift"], CLEAR),
    (55, "tall_pyramid", 21, 3, ["drift"], CLEAR),
    (56, "wide_wall", 16, 3, ["drift"], combo_sum(8)),
    (57, "upside_down", 23, 3, ["drift"], CLEAR),
    (58, "hourglass", 23, 3, ["drift"], CLEAR),
    (59, "cup", 19, 3, [], combo(6)),
    (60, "zigzag", 20, 3, [], CLEAR),
]


def level_board(level, layout, stock, max_useless, kinds, goals=None):
    b = with_obstacles(LAYOUTS[layout](), kinds)
    b["level_script"] = level_script(stock, max_useless=max_useless)
    b["description"] = f"Level {level}: {b['description']}" + (f" Obstacles: {', '.join(kinds)}." if kinds else "")
    if goals:
        b["goals"] = goals
    return b


def campaign(root):
    """Writes content/boards/level_NN.json and points each area's board list at its 20 levels.

    A scene file's other design values are kept as they are."""
    assert [row[0] for row in LEVELS] == list(range(1, 61))
    uses = {}
    for row in LEVELS:
        uses[row[1]] = uses.get(row[1], 0) + 1
    assert len(uses) >= 20 and max(uses.values()) <= 3, uses
    for level, layout, stock, max_useless, kinds, *goals in LEVELS:
        write(os.path.join(root, "boards", f"level_{level:02d}.json"),
              level_board(level, layout, stock, max_useless, kinds, *goals))
    for area in (1, 2, 3):
        path = os.path.join(root, "scenes", f"area_{area}.json")
        with open(path) as f:
            data = json.load(f)
        names = [f"level_{level:02d}" for level in range(20 * area - 19, 20 * area + 1)]
        data["deck"]["board_array"] = names
        data["deck"]["arrayLength"] = len(names)
        # One run of boards is the whole area: level L plays board (L - 1) mod 20.
        data["deck"]["board_array_length"] = len(names)
        write(path, data)


def dumps(data, indent=0):
    """JSON with one card (or curve key) per line, so a board reads like a table."""
    pad = "  " * (indent + 1)
    if isinstance(data, dict) and any(isinstance(v, (dict, list)) and v and k != "collider" and k != "overlap_small"
                                      for k, v in data.items()):
        items = [f"{pad}{json.dumps(k)}: {dumps(v, indent + 1)}" for k, v in data.items()]
        return "{\n" + ",\n".join(items) + "\n" + "  " * indent + "}"
    if isinstance(data, list) and data and all(isinstance(v, dict) for v in data):
        items = [pad + json.dumps(v) for v in data]
        return "[\n" + ",\n".join(items) + "\n" + "  " * indent + "]"
    return json.dumps(data)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dumps(data) + "\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    for name, make in BOARDS.items():
        write(os.path.join(root, "boards", name + ".json"), make())
    for name, make in SCENES.items():
        path = os.path.join(root, "scenes", name + ".json")
        if not os.path.exists(path):
            write(path, make())
    campaign(root)


if __name__ == "__main__":
    main()
