#!/usr/bin/env python3
"""Every payment lands exactly once, whatever instant the game is killed at.

Four payments are driven through the automation protocol: a coin pack bought in the shop, a pack
bought "Later" and paid at the next start, a won campaign board's award and the time bonus
claimed in the menu; each also with a win in stage mode. For each, the game runs under strace,
which kills it (SIGKILL) on entry to the N-th rename, fsync or fdatasync, for every N the
payment reaches. A second process then starts on what the kill left, and the balance must agree
with the record of the payment: paid with its mark, or neither.

Usage: kill_protocol.py PELLAVO_BINARY CONTENT_DIR"""
import concurrent.futures, json, os, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from easy_content import easy_content  # noqa: E402

BIN, CONTENT = sys.argv[1], sys.argv[2]
if not shutil.which("strace"):
    print("strace is not installed (scripts/setup installs it)")
    sys.exit(1)
work = tempfile.mkdtemp(prefix="pellavo-kill-")
content = easy_content(CONTENT, work, "easy", ("area_1", "stage_0"), {"chance_to_show_me": 0})
NOW = 1700000000
SYSCALLS = ("rename,renameat,renameat2", "fsync", "fdatasync")
failures = []


class Killed(Exception):
    pass


class Game:
    def __init__(self, data, inject=None, count=None):
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", PELLAVO_CONTENT_DIR=content)
        cmd = [BIN, "--headless"]
        if inject:
            calls, n = inject
            cmd = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + calls, "-e",
                   "inject=%s:signal=SIGKILL:when=%d" % (calls, n)] + cmd
        elif count:
            cmd = ["strace", "-f", "-qq", "-o", count, "-e", "trace=" + ",".join(SYSCALLS)] + cmd
        self.err = open(os.path.join(data, "..", "stderr-%d.txt" % os.getpid()), "a")
        self.p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.err, text=True,
                                  env=env)

    def __call__(self, **req):
        try:
            self.p.stdin.write(json.dumps(req) + "\n")
            self.p.stdin.flush()
        except BrokenPipeError:
            raise Killed()
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise Killed()
            if line.startswith("{"):
                answer = json.loads(line)
                if not answer.get("ok"):
                    raise SystemExit(json.dumps(req) + " -> " + line)
                return answer

    def end(self):
        try:
            self.p.stdin.close()
        except BrokenPipeError:
            pass
        self.p.kill()
        self.p.wait()
        self.err.close()


def press(g, button, seconds=0.5):
    g(cmd="press", button=button)
    g(cmd="advance", seconds=seconds)


def settle(g):
    for _ in range(40):
        s = g(cmd="state")
        if s.get("goals") and s["goals"].get("open"):
            g(cmd="goals_ok")
        elif s.get("dialogs"):
            g(cmd="key", key="enter")
        elif s.get("board") and s["board"]["player_can_move"]:
            return
        g(cmd="advance", seconds=0.25)


def win_board(g):
    settle(g)
    for i in range(4):
        g(cmd="tap_card", index=i)
        g(cmd="advance", seconds=1.0)
    g(cmd="advance", seconds=3.0)


# Each scenario: prepare (a normal run leaving the data dir just before the payment), then act
# (the payment itself, run under the kill), and check (on the state a fresh start reads).
def buy_prepare(g, data):
    g(cmd="boot", data_dir=data, seed=1, now=NOW, scene="MainMenu")


def buy_act(g, data):
    g(cmd="boot", data_dir=data, seed=1, now=NOW, scene="MainMenu")
    g(cmd="advance", seconds=1.5)
    press(g, "shop", 1.2)
    press(g, "buy_3", 0.2)
    press(g, "confirm", 1.0)


def deferred_prepare(g, data):
    buy_prepare(g, data)
    g(cmd="advance", seconds=1.5)
    press(g, "shop", 1.2)
    press(g, "buy_2", 0.2)
    press(g, "later", 1.0)


def deferred_act(g, data):
    g(cmd="boot", data_dir=data, seed=1, now=NOW, scene="MainMenu")  # the start pays it
    g(cmd="advance", seconds=0.5)


def packs_paid(s, before):
    coins = {"com.quorvane.pellavo.pack2": 39500, "com.quorvane.pellavo.pack3": 187500}
    ledger = s["store"]["ledger"]
    owed = [t for t in ledger if t["state"] == "complete"]
    paid = sum(coins[t["product"]] for t in ledger if t["state"] == "finished")
    return s["profile"]["Golds"] == before + paid and not owed, "coins %d, start %d, ledger %s" % (
        s["profile"]["Golds"], before, json.dumps(ledger))


def award_prepare(g, data):
    g(cmd="boot", data_dir=data, seed=1, now=NOW, level=1)


def award_act(g, data):
    g(cmd="boot", data_dir=data, seed=1, now=NOW, level=1)
    win_board(g)


def award_paid(s, before, reference):
    won = s["profile"]["MaxLevel"] >= 1
    coins = s["profile"]["Golds"]
    # Won: every coin of the board and the award; not won: never the award.
    ok = coins == reference if won else coins <= reference - 500
    return ok, "MaxLevel %d, coins %d, a whole run ends at %d" % (s["profile"]["MaxLevel"], coins, reference)


def stage_prepare(g, data):
    g(cmd="boot", data_dir=data, seed=1, now=NOW, scene="MainMenu")
    g(cmd="advance", seconds=1.5)
    press(g, "stages", 2.0)


def stage_act(g, data):
    g(cmd="boot", data_dir=data, seed=1, now=NOW, scene="MainMenu")
    g(cmd="advance", seconds=1.5)
    press(g, "stages", 2.0)
    g(cmd="keeper_screen", screen="stage")
    g(cmd="tap_stage_icon", icon=0)
    g(cmd="advance", seconds=1.0)
    win_board(g)


def stage_paid(s, before, reference):
    won = s["stage_board"] >= 1
    coins = s["profile"]["Golds"]
    ok = coins == reference if won else coins < reference
    return ok, "stage board %d, coins %d, a whole run ends at %d" % (s["stage_board"], coins, reference)


def bonus_prepare(g, data):
    g(cmd="boot", data_dir=data, seed=1, now=NOW, scene="MainMenu")


def bonus_act(g, data):
    g(cmd="boot", data_dir=data, seed=1, now=NOW + 1500, scene="MainMenu")
    g(cmd="advance", seconds=1.5)
    press(g, "bonus", 1.2)
    press(g, "claim_time", 0.5)


def bonus_paid(s, before, reference):
    claimed = s["profile"]["timeBonusCoinBegin"] != NOW
    coins = s["profile"]["Golds"]
    ok = coins == reference if claimed else coins == before
    return ok, "claimed %s, coins %d, start %d, claimed ends at %d" % (claimed, coins, before, reference)


def read_back(data, stages):
    g = Game(data)
    try:
        g(cmd="boot", data_dir=data, seed=1, now=NOW, scene="MainMenu")
        s = g(cmd="state")
        if stages:
            g(cmd="advance", seconds=1.5)
            press(g, "stages", 2.0)
            s["stage_board"] = g(cmd="state")["keeper"]["stages"][0]["current_board"]
        return s
    finally:
        g.end()


def count_calls(trace):
    counts = {}
    for line in open(trace):
        for group in SYSCALLS:
            for name in group.split(","):
                if (" %s(" % name) in line or line.startswith(name + "("):
                    counts[group] = counts.get(group, 0) + 1
    return counts


def run(scenario, prepare, act, verdict, stages=False):
    base = os.path.join(work, scenario, "base")
    os.makedirs(base)
    g = Game(base)
    prepare(g, base)
    before = g(cmd="state")["profile"]["Golds"]
    g.end()
    # How many calls the whole payment makes (the start included): a kill goes before each.
    d = os.path.join(work, scenario, "all")
    shutil.copytree(base, d)
    trace = os.path.join(work, scenario, "all.trace")
    g = Game(d, count=trace)
    act(g, d)
    g.end()
    counts = count_calls(trace)
    reference = read_back(d, stages)["profile"]["Golds"]
    check(reference > before, "%s: a whole run pays (coins %d -> %d)" % (scenario, before, reference))
    jobs = []
    for group in SYSCALLS:
        for n in range(1, counts.get(group, 0) + 1):
            jobs.append((group, n))

    def one(job):
        group, n = job
        d = os.path.join(work, scenario, "kill-%s-%d" % (group.split(",")[0], n))
        shutil.copytree(base, d)
        g = Game(d, inject=(group, n))
        try:
            act(g, d)
        except Killed:
            pass
        g.end()
        s = read_back(d, stages)
        ok, what = verdict(s, before, reference)
        return ok, "%s: killed at %s #%d: %s" % (scenario, group.split(",")[0], n, what)

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for ok, what in pool.map(one, jobs):
            check(ok, what)
    print("%s: %d kill points (%s)" % (scenario, len(jobs), json.dumps(counts)))


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


run("purchase", buy_prepare, buy_act, lambda s, b, r: packs_paid(s, b))
run("deferred", deferred_prepare, deferred_act, lambda s, b, r: packs_paid(s, b))
run("award", award_prepare, award_act, award_paid)
run("stage", stage_prepare, stage_act, stage_paid, stages=True)
run("bonus", bonus_prepare, bonus_act, bonus_paid)
shutil.rmtree(work, ignore_errors=True)
print("ok" if not failures else "%d failed" % len(failures))
sys.exit(1 if failures else 0)
