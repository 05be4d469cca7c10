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
            "board_array_length": 1,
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
        write(os.path.join(root, "scenes", name + ".json"), make())


if __name__ == "__main__":
    main()
