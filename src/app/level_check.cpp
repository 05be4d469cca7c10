/*
 * Deals a range of levels with a range of seeds through the automation commands, has the solver
 * search each deal and a greedy bot play it, and turns the tallies into a Markdown table and a
 * tab-separated one. The parent splits the deals among forked workers; a worker sends one text
 * line per deal down its own pipe, and the parent polls the pipes, parses the lines and groups
 * them by level. Within a worker the deals share one engine and the global current deck, so order
 * matters: deal, solve the untouched board, let the bot play it, and deal again when the solver's
 * line has to be replayed.
 */
#include "app/level_check.hpp"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_setup.hpp"
#include "board/deck.hpp"
#include "frontend/help_dialogs.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "solver/level_stats.hpp"
#include "solver/solver.hpp"
#include "solver/solver_automation.hpp"

namespace fs = std::filesystem;

namespace pellavo::app {

namespace {

// A level fails when its solver win rate is surely under this: the top of its 95 % interval is.
constexpr double kMinSolverRate = 0.9;
// Caps the bot's rounds, not its single taps: one round may send several. A bot still busy after
// 400 rounds stops, and ends_won() decides what it reached.
constexpr int kMaxBotTaps = 400;

// The defaults are what a deal that could not be loaded reports. The verdict must stay one word
// without spaces, because line_of() and parse_line() separate the fields by whitespace.
struct Outcome {
    int level = 0;
    int seed = 0;
    bool loaded = false;
    std::string verdict = "unknown";
    int moves = 0, draws = 0;
    std::int64_t nodes = 0;
    bool bot_won = false;
};

Json ask(const Json& req) { return Json::parse(Automation::handle_line(req.dump())); }

// The reply need not hold a board, so callers test is_object() before they read a field.
Json board_now() { return ask({{"cmd", "state"}})["board"]; }

// Steps until the board takes taps (or is over), answering the goals window.
Json settle() {
    Json b;
    // At 0.05 s a step this waits at most 20 s of game time. When the rounds run out the last
    // board is returned as it is, so a caller can't take it for granted that taps are accepted.
    for (int i = 0; i < 400; ++i) {
        b = board_now();
        if (!b.is_object() || b["game_end"].get<bool>()) return b;
        // Looked at before player_can_move, so an open window is answered first. Answering changes
        // the state, hence the fresh read instead of going on with this one.
        if (b["goals_window_is_open"].get<bool>()) {
            ask({{"cmd", "goals_ok"}});
            continue;
        }
        if (b["player_can_move"].get<bool>()) return b;
        ask({{"cmd", "advance"}, {"seconds", 0.05}});
    }
    return b;
}

void tap(const solver::Tap& t) {
    ask(solver::tap_command(t));
    // Cards spinning out still cover the ones under them: each tap waits for the board to settle.
    ask({{"cmd", "advance"}, {"seconds", 1.5}});
}

// Deals the level afresh with this seed; the board once it takes taps, or null.
deck* deal(int level, int seed, const fs::path& dir) {
    // The last deal goes first: its board writes its statistics into the store it opened.
    pellavo::Engine::shutdown();
    // Emptied for every deal, so nothing stored by an earlier game can reach this one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A player past the lessons: the check measures the board, not the tutorial's holds.
    const Json boot = ask({{"cmd", "boot"},
                           {"data_dir", dir.string()},
                           {"seed", seed},
                           {"now", 1700000000},
                           {"level", level},
                           {"tutorials", Json(std::vector<bool>(12, true))}});
    // A reply without "ok" counts as a refusal.
    if (!boot.value("ok", false)) return nullptr;
    const Json b = settle();
    // The deck belongs to the engine. The pointer must not be kept across another deal(), which
    // shuts that engine down.
    deck* d = deck::this_deck;
    return d && b.is_object() && d->game_started ? d : nullptr;
}

// The solver wins by clearing the board; that wins the game too unless a goal asks for more.
bool clearing_wins(const deck& d) {
    // Sorts the selected goals into those that clearing one board fulfils and the rest. A level
    // with "collect all cards" and one other goal gives true when one goal is enough and false
    // when all are needed.
    bool clears = false, more = false;
    // Bounded by the count and by the vector's size, so a count larger than the list doesn't read
    // past its end.
    for (int j = 0; j < d.number_of_win_conditions && j < static_cast<int>(d.win_condition_selected.size());
         ++j) {
        const win_condition c = d.win_condition_selected[static_cast<std::size_t>(j)];
        // Collecting over several boards is the same as clearing only when the target is one board
        // or less; a target of 3 lands in "more".
        if (c == win_condition::collect_all_cards || (c == win_condition::collect_all_cards_in_n_boards &&
                                                      d.collect_all_cards_in_n_boards_target <= 1))
            clears = true;
        else
            more = true;
    }
    // With no goal selected both flags stay false, so either return gives false and the deal is
    // judged by replay.
    if (d.win_conditions_indispensable_selected == win_conditions_indispensable::just_one) return clears;
    return clears && !more;
}

// Steps on until the board is over; whether the game calls it won.
bool ends_won() {
    // Waits at most 100 steps of 0.1 s, 10 s of game time, for the end to be reported. If the game
    // is still running then, its current player_win is the answer; no board at all means not won.
    Json b;
    for (int i = 0; i < 100; ++i) {
        b = board_now();
        if (!b.is_object() || b["game_end"].get<bool>()) break;
        ask({{"cmd", "advance"}, {"seconds", 0.1}});
    }
    return b.is_object() && b["player_win"].get<bool>();
}

// One deal from start to finish. The goals and the solver's position are read before the bot taps
// anything, since both come from the live deck that the bot then changes.
Outcome check_one(int level, int seed, const fs::path& dir) {
    Outcome o;
    o.level = level;
    o.seed = seed;
    deck* d = deal(level, seed, dir);
    if (!d) return o;
    o.loaded = true;
    const bool judge_by_replay = !clearing_wins(*d);
    // The default budget counts positions, so the verdicts are the same on any machine.
    const solver::Result r = solver::solve(solver::from_live(*d));
    o.verdict = solver::verdict_name(r.verdict);
    o.nodes = r.nodes;
    // Draws are part of the moves: a line of 30 taps with 8 on the stock gives 30 moves and 8
    // draws.
    for (const solver::Tap& t : r.line) {
        ++o.moves;
        if (t.kind == solver::Tap::stock) ++o.draws;
    }
    Json b;
    // The greedy bot: the best-ordered move that is not a draw, else a draw. It spends no booster
    // and no wild card, so its rate stays a measure of the board itself.
    for (int taps = 0; taps < kMaxBotTaps; ++taps) {
        // Read afresh each round, so the loop sees it when the deck has gone or the game has ended
        // since the last taps.
        d = deck::this_deck;
        if (!d || d->game_end) break;
        std::vector<solver::Move> ms;
        solver::Position p = solver::from_live(*d);
        solver::moves(p, ms);
        // Takes the first move whose kind comes before destroy_one, so the choice rests on the
        // order of the solver's list and of the enum. A new kind placed before destroy_one would
        // be played by the bot as well. The pointer reaches into ms and is good for this round
        // only.
        const solver::Move* m = nullptr;
        for (const solver::Move& x : ms)
            if (!m && x.kind < solver::Move::destroy_one) m = &x;
        // Nothing left but the kinds the bot leaves alone: it gives up here.
        if (!m) break;
        // The prefix belongs to the position the move was worked out from, so its taps go before
        // the move's own.
        for (const solver::Tap& t : p.prefix) tap(t);
        for (const solver::Tap& t : m->taps()) tap(t);
        b = settle();
        if (!b.is_object() || b["game_end"].get<bool>()) break;
    }
    o.bot_won = ends_won();
    // Goals beyond clearing: the solver's line counts as a win only when the game calls it one.
    if (judge_by_replay && r.verdict == solver::Verdict::won) {
        // The bot has used up the board, so the level is dealt again with the same seed before the
        // solver's line is tapped out.
        if (!deal(level, seed, dir)) return o;
        for (const solver::Tap& t : r.line) {
            tap(t);
            b = settle();
            if (!b.is_object() || b["game_end"].get<bool>()) break;
        }
        // Replay can only turn "won" into "lost". The moves, draws and positions keep the solver's
        // figures.
        if (!ends_won()) o.verdict = "lost";
    }
    return o;
}

// Level 12, seed 3, loaded, won in 41 taps with 9 draws after 5230 positions, bot beaten, becomes
// "12 3 1 won 41 9 5230 0". The newline is what the parent splits the stream on.
std::string line_of(const Outcome& o) {
    std::ostringstream s;
    s << o.level << ' ' << o.seed << ' ' << o.loaded << ' ' << o.verdict << ' ' << o.moves << ' ' << o.draws
      << ' ' << o.nodes << ' ' << o.bot_won << '\n';
    return s.str();
}

// Reads the fields in the order line_of() writes them, so the two must change together. True only
// when all eight were read.
bool parse_line(const std::string& l, Outcome& o) {
    std::istringstream s(l);
    return static_cast<bool>(s >> o.level >> o.seed >> o.loaded >> o.verdict >> o.moves >> o.draws >>
                             o.nodes >> o.bot_won);
}

// Sorts its own copy, so the caller's order stays. 3, 1, 2 gives 2; 1, 2, 3, 4 gives 2.5; an empty
// list gives 0.
template <typename T>
double median(std::vector<T> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? static_cast<double>(v[n / 2]) : (static_cast<double>(v[n / 2 - 1]) + v[n / 2]) / 2.0;
}

// The samples differ: moves and draws come from the deals the solver won, nodes from all that
// loaded. Rates divide by all deals, so one that did not load lowers them; with no deals the rate
// is 0.
struct LevelRow {
    int deals = 0, loaded = 0, won = 0, unknown = 0, bot = 0;
    std::vector<int> moves, draws;
    std::vector<std::int64_t> nodes;
    double rate(int k) const { return deals ? static_cast<double>(k) / deals : 0; }
};

// Levels 1 to 20 are area 1, 21 starts area 2 and 60 is still in area 3.
int area_of(int level) { return (level - 1) / 20 + 1; }

// Rounded for reading only: 0.896 shows as "90 %" while the pass test works on the counts.
std::string percent(double rate) {
    char cell[16];
    std::snprintf(cell, sizeof cell, "%.0f %%", 100 * rate);
    return cell;
}

std::string interval_text(int wins, int deals) {
    const solver::Interval i = solver::rate_interval(wins, deals);
    char cell[32];
    std::snprintf(cell, sizeof cell, "%.0f-%.0f %%", 100 * i.low, 100 * i.high);
    return cell;
}

}  // namespace

int run_level_check(const LevelCheckOptions& o) {
    // The error_code overload reports a failure here instead of throwing.
    std::error_code ec;
    fs::create_directories(o.out, ec);
    if (ec) {
        std::fprintf(stderr, "pellavo: --out %s: %s\n", o.out.c_str(), ec.message().c_str());
        return 1;
    }
    // Set before the fork, so every worker inherits the hooks its boot commands go through.
    set_boot_hook([](const Json& req) { return game_boot(req); });
    set_boot_check([](const Json& req) { return check_boot(req); });
    // No welcome dialogs: a new area's rule would hold its first board until a player closes it.
    frontend::auto_how_to_play = false;

    // Worker k takes entries k, k + workers, k + 2 * workers and so on. With 6 deals and 4
    // workers, worker 0 takes entries 0 and 4, which spreads a level's seeds over the processes.
    std::vector<std::pair<int, int>> jobs;
    for (int level = o.first; level <= o.last; ++level)
        for (int seed = o.first_seed; seed < o.first_seed + o.seeds; ++seed) jobs.emplace_back(level, seed);
    // hardware_concurrency() may return 0 when it can't tell; the lower bound of 1 below covers
    // that, and the upper one avoids workers with nothing to do.
    const int cores = o.jobs > 0 ? o.jobs : static_cast<int>(std::thread::hardware_concurrency());
    const int workers = std::max(1, std::min(static_cast<int>(jobs.size()), cores));

    // One process per core: the engine is one per process.
    std::vector<int> fds;
    std::vector<pid_t> pids;
    for (int k = 0; k < workers; ++k) {
        int p[2];
        if (::pipe(p) != 0) return 1;
        const pid_t pid = ::fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            ::close(p[0]);
            // A directory per worker, because deal() wipes the one it is given and would delete
            // another worker's store.
            const fs::path dir = fs::path(o.out) / ("worker-" + std::to_string(k));
            for (std::size_t j = static_cast<std::size_t>(k); j < jobs.size();
                 j += static_cast<std::size_t>(workers)) {
                const std::string l = line_of(check_one(jobs[j].first, jobs[j].second, dir));
                if (::write(p[1], l.data(), l.size()) < 0) break;
            }
            // Shut down before the directory goes, since the last board still writes to its store.
            // _exit() then leaves without running the exit handlers or flushing the output buffers
            // copied from the parent.
            Engine::shutdown();
            fs::remove_all(dir, ec);
            ::close(p[1]);
            ::_exit(0);
        }
        ::close(p[1]);
        // The parent's copy of the write end is closed by now, before the next fork can copy it. A
        // pipe reports its end only when no process holds that end open, and the loop below waits
        // for it.
        fds.push_back(p[0]);
        pids.push_back(pid);
    }

    std::vector<Outcome> results;
    // Text received but not yet ended by a newline, at the same index as the worker's entry in
    // fds.
    std::vector<std::string> partial(fds.size());
    const bool bar = ::isatty(2);
    std::size_t open = fds.size();
    while (open > 0) {
        std::vector<pollfd> polls;
        // Finished pipes are marked -1 and left out, so positions in polls don't match those in
        // fds; the find below maps them back.
        for (int fd : fds)
            if (fd >= 0) polls.push_back({fd, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), -1) < 0) break;
        for (const pollfd& pf : polls) {
            // A worker's exit may show up as a hang-up without data. Reading then returns 0, which
            // retires the pipe.
            if (!(pf.revents & (POLLIN | POLLHUP))) continue;
            const std::size_t k =
                static_cast<std::size_t>(std::find(fds.begin(), fds.end(), pf.fd) - fds.begin());
            char buf[4096];
            const ssize_t n = ::read(pf.fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(pf.fd);
                fds[k] = -1;
                --open;
                continue;
            }
            partial[k].append(buf, static_cast<std::size_t>(n));
            std::size_t nl;
            // One read can hold several lines or end inside one: a trailing "12 4 1 w" stays in
            // partial until the rest arrives.
            while ((nl = partial[k].find('\n')) != std::string::npos) {
                Outcome out;
                if (parse_line(partial[k].substr(0, nl), out)) results.push_back(out);
                partial[k].erase(0, nl + 1);
            }
        }
        if (bar) {
            const int width = 40;
            // 30 of 60 deals fill 20 of the 40 places. The floor of 1 avoids dividing by zero.
            const int done = static_cast<int>(results.size() * width / std::max<std::size_t>(1, jobs.size()));
            std::fprintf(stderr, "\r[%s%s] %zu/%zu deals",
                         std::string(static_cast<std::size_t>(done), '#').c_str(),
                         std::string(static_cast<std::size_t>(width - done), ' ').c_str(), results.size(),
                         jobs.size());
        }
    }
    if (bar) std::fprintf(stderr, "\n");
    // Waits only after the pipes were read out: a worker blocked on a full pipe would not exit.
    for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);

    std::map<int, LevelRow> rows;
    // Makes an empty row for each level, so one without any result still appears in the tables and
    // fails.
    for (int level = o.first; level <= o.last; ++level) rows[level];
    for (const Outcome& r : results) {
        LevelRow& row = rows[r.level];
        ++row.deals;
        if (!r.loaded) continue;
        ++row.loaded;
        if (r.verdict == "won") {
            ++row.won;
            row.moves.push_back(r.moves);
            row.draws.push_back(r.draws);
        }
        if (r.verdict == "unknown") ++row.unknown;
        if (r.bot_won) ++row.bot;
        row.nodes.push_back(r.nodes);
    }
    const fs::path md_file = fs::path(o.out) / "levels.md", tsv_file = fs::path(o.out) / "levels.tsv";
    std::ofstream md(md_file), tsv(tsv_file);
    md << "Seeds " << o.first_seed << "-" << o.first_seed + o.seeds - 1 << ", solver budget "
       << solver::kDefaultNodes << " positions a deal.\n\n"
       << "| level | deals | solver wins | 95 % interval | unknown | bot wins | 95 % interval | median moves "
          "| "
          "median draws | median positions |\n"
       << "|---|---|---|---|---|---|---|---|---|---|\n";
    tsv << "level\tarea\tdeals\tloaded\tsolver_won\tunknown\tbot_won\tsolver_low\tsolver_high\tbot_low\tbot_"
           "high\n";
    int failed = 0;
    for (const auto& [level, row] : rows) {
        const solver::Interval solver_i = solver::rate_interval(row.won, row.deals);
        // One deal that doesn't load fails the whole level, whatever the solver did with the
        // others.
        const bool loads = row.deals > 0 && row.loaded == row.deals;
        const bool ok = loads && !solver::surely_under(row.won, row.deals, kMinSolverRate);
        const std::string wins = "solver wins " + std::to_string(row.won) + " of " +
                                 std::to_string(row.deals) + " (" + percent(row.rate(row.won)) +
                                 ", 95 % interval " + interval_text(row.won, row.deals) + ")";
        if (!ok) {
            // Only this branch affects the exit code; the one below prints a warning and lets the
            // level pass.
            ++failed;
            std::fprintf(stderr, "pellavo: level %d: %s\n", level,
                         loads ? (wins + ": surely under 90 %").c_str() : "cannot be loaded");
        } else if (row.rate(row.won) < kMinSolverRate) {
            std::fprintf(stderr, "pellavo: level %d: %s: under 90 %% on these deals, within chance\n", level,
                         wins.c_str());
        }
        md << "| " << level << (ok ? "" : " (fails)") << " | " << row.deals << " | "
           << percent(row.rate(row.won)) << " | " << interval_text(row.won, row.deals) << " | "
           << percent(row.rate(row.unknown)) << " | " << percent(row.rate(row.bot)) << " | "
           << interval_text(row.bot, row.deals) << " | " << median(row.moves) << " | " << median(row.draws)
           << " | " << median(row.nodes) << " |\n";
        const solver::Interval bot_i = solver::rate_interval(row.bot, row.deals);
        // Raw counts and interval bounds as fractions, where the Markdown row has rounded
        // percentages.
        tsv << level << '\t' << area_of(level) << '\t' << row.deals << '\t' << row.loaded << '\t' << row.won
            << '\t' << row.unknown << '\t' << row.bot << '\t' << solver_i.low << '\t' << solver_i.high << '\t'
            << bot_i.low << '\t' << bot_i.high << '\n';
    }
    // The curve within each area: where the bot wins more than on the level before, and whether
    // that rise is larger than the check's own noise (its 95 % interval lies above nothing).
    md << "\n";
    std::string summary;
    for (int area = area_of(o.first); area <= area_of(o.last); ++area) {
        int rises = 0;
        std::string beyond;
        // Starts empty for each area, so an area's first level isn't compared with the last one of
        // the area before. The map is ordered by level, which makes this the next lower level.
        const LevelRow* before = nullptr;
        int before_level = 0;
        for (const auto& [level, row] : rows) {
            if (area_of(level) != area) continue;
            if (before && row.rate(row.bot) > before->rate(before->bot)) {
                ++rises;
                if (solver::rise_interval(before->bot, before->deals, row.bot, row.deals).low > 0)
                    beyond += " " + std::to_string(before_level) + "->" + std::to_string(level);
            }
            before = &row;
            before_level = level;
        }
        // Each step adds one '>', so " 12->13 15->16" counts as 2. The substr(1) below drops the
        // leading space.
        const int n_beyond = static_cast<int>(std::count(beyond.begin(), beyond.end(), '>'));
        const std::string line = "area " + std::to_string(area) + ": the bot's rate rises at " +
                                 std::to_string(rises) + " step(s), " + std::to_string(n_beyond) +
                                 " beyond the noise" + (beyond.empty() ? "" : " (" + beyond.substr(1) + ")");
        md << "- " << line << "\n";
        summary += line + "\n";
    }
    // Closing flushes the buffers, so a late write error such as a full disk shows in the stream
    // state tested next.
    md.close();
    tsv.close();
    if (!md || !tsv) {
        std::fprintf(stderr, "pellavo: cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::printf("checked %zu deals over %zu levels (seeds %d-%d): %d level(s) fail; %s, %s\n%s",
                results.size(), rows.size(), o.first_seed, o.first_seed + o.seeds - 1, failed,
                md_file.c_str(), tsv_file.c_str(), summary.c_str());
    return failed ? 1 : 0;
}

}  // namespace pellavo::app
