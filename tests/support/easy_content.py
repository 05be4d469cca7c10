"""A copy of the game's content whose boards anyone wins with four taps, for protocol tests that
need a board won quickly: four free jokers (a normal joker plays on anything, and on a joker
anything plays)."""
import json, os, shutil

_FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "boards", "small_pyramid.json")


def easy_content(src, work, board, scenes, reward_offer, boards_per_scene=None):
    """Copies the content folder `src` to WORK/content, adds the board `board`, and points every
    board of each scene in `scenes` at it (`boards_per_scene` of them, or as many as it had), with
    the scene's reward offer updated by `reward_offer`. Returns the new content folder."""
    content = os.path.join(work, "content")
    shutil.copytree(src, content)
    card = json.load(open(_FIXTURE))["cards"][0]
    card.update({"y": 0, "joker_type_selected": "normal", "overlap_small": []})
    cards = [dict(card, name="j%d" % i, x=-4.5 + 3 * i) for i in range(4)]
    script = {"totalCard": 12, "maxUselessCard": 3, "firstCardAlwaysUsual": True,
              "neverSameCardRankTwiceInARow": True, "allowCheatWhenGiveANewCard": True,
              "useMinimumAmountOfDecksToFillBoardAndBottomDeck": False}
    json.dump({"description": "Four free jokers.", "level_script": script, "cards": cards},
              open(os.path.join(content, "boards", board + ".json"), "w"))
    for name in scenes:
        path = os.path.join(content, "scenes", name + ".json")
        scene = json.load(open(path))
        count = boards_per_scene or len(scene["deck"]["board_array"])
        scene["deck"]["board_array"] = [board] * count
        scene["reward_offer"].update(reward_offer)
        json.dump(scene, open(path, "w"))
    return content
