#!/usr/bin/env python3
"""Stage mode through the automation protocol, across two processes on one data directory.

Enter stage mode from the menu, choose skins 2, 1, 2, win board 0 of stage_0 spending a booster
charge and ending with a wild card in the row, start board 1 and end the process there. A new
process shows the same stage record, and board 1 with the charges, row and images it started with.
Runs on a copy of the game's content whose stage_0 boards are easy to win (free jokers) and whose
reward offer always gives wild cards."""
import json, os, shutil, sqlite3, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from easy_content import easy_content  # noqa: E402

BIN, CONTENT = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="pellavo-stage-proto-")
content = easy_content(CONTENT, work, "stage_easy", ("stage_0",),
                       {"chance_to_show_me": 100, "bonusChances": 0, "minimum_time_interval_between_ads": 0},
                       boards_per_scene=3)
data = os.path.join(work, "data")
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


class Game:
    def __init__(self):
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", PELLAVO_CONTENT_DIR=content)
        self.p = subprocess.Popen([BIN, "--headless"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=open(os.path.join(work, "stderr.txt"), "a"), text=True, env=env)

    def __call__(self, **req):
        self.p.stdin.write(json.dumps(req) + "\n")
        self.p.stdin.flush()
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise SystemExit("the game ended early at " + json.dumps(req) + "\n" + open(os.path.join(work, "stderr.txt")).read()[-2000:])
            if line.startswith("{"):
                answer = json.loads(line)
                if not answer.get("ok"):
                    raise SystemExit(json.dumps(req) + " -> " + line)
                return answer

    def kill(self):
        self.p.kill()
        self.p.wait()


def settle(g, seconds=4.0):
    """Until the board takes taps, answering the reward offer and the goals window."""
    for _ in range(int(seconds / 0.25)):
        s = g(cmd="state")
        if s.get("reward"):
            r = s["reward"]
            g(cmd="reward", button="ok" if "ok" in r["buttons"] else "continue")
        elif s.get("goals") and s["goals"].get("open"):
            g(cmd="goals_ok")
        elif s.get("board") and s["board"]["player_can_move"]:
            return s
        g(cmd="advance", seconds=0.25)
    return g(cmd="state")


g = Game()
g(cmd="boot", data_dir=data, seed=3, now=1700000000, scene="MainMenu")
g(cmd="advance", seconds=1.5)
g(cmd="press", button="stages")
g(cmd="advance", seconds=2.0)
s = g(cmd="state")
check(s["scene"] == "stages" and s["keeper"]["screen"] == "home", "stage mode opens on its home screen")
g(cmd="keeper_screen", screen="skin")
for section, index in (("card", 2), ("back", 1), ("background", 2)):
    g(cmd="skin", section=section, index=index)
g(cmd="skin_ok")
g(cmd="keeper_screen", screen="stage")
g(cmd="tap_stage_icon", icon=0)
g(cmd="advance", seconds=1.0)
s = settle(g)
b = s["board"]
check(s["scene"] == "stage_0" and b["current_board"] == 0, "icon 0 opens board 0 of stage_0")
check(len(b["wild_row"]) > 0, "the reward offer put a wild card in the row")
check(b["images"]["card_back"] == "Textures/Cards/back_1", "the chosen back is on the board")
check(b["images"]["background"] == "Textures/UI/table_2", "the chosen table is on the board")
charges = [x["charges"] for x in b["bonus"]]
g(cmd="tap_bonus", kind="destroy_one")
g(cmd="tap_card", index=0)
g(cmd="advance", seconds=1.5)
for i in range(1, 4):
    g(cmd="tap_card", index=i)
    g(cmd="advance", seconds=1.0)
g(cmd="advance", seconds=3.0)
s = g(cmd="state")
check(s["board"]["player_win"], "board 0 is won")
if not s["board"]["player_win"]:
    print(json.dumps({k: s["board"][k] for k in ("game_end", "current_total_card_on_board", "bonus", "wild_row")}),
          json.dumps(s.get("dialogs")), json.dumps([(c["active"], c["joker"], c["free"]) for c in s["board"]["cards"]]))
won_row = s["board"]["wild_row"]
won_charges = [x["charges"] for x in s["board"]["bonus"]]
check(won_charges[0] == charges[0] - 1, "a destroy_one charge was spent")
rec = s["keeper"]["stages"][0]
check(rec["current_board"] == 1, "the win moves the stage record to board 1")
g(cmd="press", button="continue")
g(cmd="advance", seconds=2.0)
s = settle(g)
b1 = s["board"]
check(s["scene"] == "stage_0" and b1["current_board"] == 1, "Continue opens board 1")
start_row = b1["wild_row"]
start_charges = [x["charges"] for x in b1["bonus"]]
check(start_charges == won_charges, "board 1 starts with the charges of the win")
check([(c["rank"], c["joker"]) for c in start_row][: len(won_row)] ==
      [(c["rank"], "normal" if c["joker"] != "none" else "none") for c in won_row], "board 1 starts with the row of the win")
stages_before = s["keeper"]["stages"]
images_before = b1["images"]
g.kill()

g = Game()
g(cmd="boot", data_dir=data, seed=3, now=1700000000, scene="MainMenu")
g(cmd="advance", seconds=1.5)
g(cmd="press", button="stages")
g(cmd="advance", seconds=2.0)
s = g(cmd="state")
check(s["keeper"]["icons"][0]["progress_text"] == "1/3", "icon 0 reads 1/3 in a new process")
check(s["keeper"]["stages"] == stages_before, "the stage records come back as they were")
g(cmd="keeper_screen", screen="stage")
g(cmd="tap_stage_icon", icon=0)
g(cmd="advance", seconds=1.0)
s = settle(g)
b = s["board"]
check(b["current_board"] == 1, "the new process plays board 1")
check([x["charges"] for x in b["bonus"]] == start_charges, "with the charges it started with")
# The row as stored at the board's start; the reward offer may add cards after it.
check([(c["rank"], c["joker"]) for c in b["wild_row"]][: len(won_row)] ==
      [(c["rank"], c["joker"]) for c in start_row][: len(won_row)], "with the row it started with")
# The skins, not the card: the deal is the new process's own (its board stream starts afresh).
def skins(images):
    return dict(images, pile=os.path.dirname(images.get("pile", "")))
check(skins(b["images"]) == skins(images_before), "with the images it started with")
g.kill()

db = sqlite3.connect(os.path.join(data, "prefs.sqlite"))
kv = dict(db.execute("SELECT key, value FROM kv"))
check((kv.get("skin_selected_card"), kv.get("skin_selected_card_back"), kv.get("skin_selected_background")) == (2, 1, 2),
      "prefs.sqlite holds the skin choices 2, 1, 2")
check(kv.get("current_progress_in_stage_0") == 1, "prefs.sqlite holds current_progress_in_stage_0 = 1")
shutil.rmtree(work, ignore_errors=True)
print("ok" if not failures else "%d failed" % len(failures))
sys.exit(1 if failures else 0)
