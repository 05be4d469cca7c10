// The position model against the real game, move by move: boards of each rule carrying webs, a
// bomb, drift, a wild card, a suit-only card, a joker, knife and snake, booster charges and a
// wild-card row; each move the model offers is tapped in the game through the protocol, and the
// board the game shows afterwards must be the one the model predicted.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>

#include "board/board_template.hpp"
#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "profile/data_manager.hpp"
#include "solver/solver.hpp"
#include "solver/solver_automation.hpp"
#include "support/game_env.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using card_type = card_class::card_type;
using joker = card_class::joker_type;
using padlock = card::padlock_model;

namespace {

json ask(const json& r) { return json::parse(pellavo::Automation::handle_line(r.dump())); }

struct Special {
    int index;
    card_type type = card_type::normal;
    joker j = joker::none;
    padlock lock = padlock::none;
    int hp = 0;
};

// Four rows of six, each row lying on the one above it; the last row is free at the deal.
std::shared_ptr<board::scene_design> fixture(deck::main_rule rule, const std::vector<Special>& specials) {
    auto b = std::make_shared<board::board_template>();
    b->name = "model_fixture";
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col) {
            board::card_design c;
            c.name = "c" + std::to_string(row) + "_" + std::to_string(col);
            c.position = {-4.0f + 1.6f * static_cast<float>(col), 3.0f - 1.0f * static_cast<float>(row),
                          -0.1f * static_cast<float>(row)};
            c.big_radius = 0.3f;
            c.small_radius = 0.2f;
            c.overlap_small = {{-0.6f, -0.9f}, {0.6f, -0.9f}};
            b->cards.push_back(c);
        }
    for (const Special& s : specials) {
        board::card_design& c = b->cards[static_cast<std::size_t>(s.index)];
        c.card_type_selected = s.type;
        c.joker_type_selected = s.j;
        c.padlock_model_selected = s.lock;
        c.padlock_hp = s.hp;
    }
    b->level_script.totalCard = 20;
    b->level_script.maxUselessCard = 3;
    b->level_script.firstCardAlwaysUsual = true;
    auto s = std::make_shared<board::scene_design>();
    s->name = "model";
    s->main_rule_selected = rule;
    s->boards_to_use_selected = deck::boards_to_use::current_only;
    s->board = b;
    s->deck_card_left = 20;
    s->current_bonus_quantity = {1, 1, 1, 1};
    return s;
}

json settle() {
    json b;
    for (int i = 0; i < 400; ++i) {
        b = ask({{"cmd", "state"}})["board"];
        if (!b.is_object() || b["game_end"].get<bool>()) return b;
        if (b["goals_window_is_open"].get<bool>()) {
            if (deck* d = deck::this_deck)
                if (pellavo::Button* ok = d->goals_ok_button.get()) ok->click();
            ask({{"cmd", "advance"}, {"seconds", 0.5}});
            continue;
        }
        if (b["player_can_move"].get<bool>()) return b;
        ask({{"cmd", "advance"}, {"seconds", 0.05}});
    }
    return b;
}

std::string face(const rules::face& f) {
    return std::to_string(f.suit) + "/" + std::to_string(f.rank) + "/" + std::to_string(f.type) + "/" +
           std::to_string(f.joker);
}

// A bomb's free time left before it explodes, in milliseconds.
int fuse(const model::Card& c) {
    return static_cast<int>((1.0f - c.bomb_time) * 1000.0f) + std::max(0, c.hp - 1) * 1000;
}

// What the model predicted against what the game shows; "" when they agree.
std::string differences(const solver::Position& want_p, const solver::Position& got_p) {
    const model::Board& want = want_p.board;
    const model::Board& got = got_p.board;
    std::string d;
    for (std::size_t i = 0; i < want.cards.size(); ++i) {
        const model::Card& w = want.cards[i];
        const model::Card& g = got.cards[i];
        const std::string at = " card " + std::to_string(i);
        if (w.active != g.active) d += at + (w.active ? " should be on the board" : " should be gone");
        if (!w.active || !g.active) continue;
        if (w.f.rank != g.f.rank)
            d += at + " rank " + std::to_string(g.f.rank) + " not " + std::to_string(w.f.rank);
        if (w.padlock == rules::kBomb) {
            // The model counts a bomb at least as fast as the game's clock runs (give or take a
            // few frames: a card spinning out can leave a bomb uncovered for one, and each of the
            // game's steps takes a frame longer than the model's second).
            if (fuse(w) > fuse(g) + 50)
                d += at + " fuse " + std::to_string(fuse(g)) + " < " + std::to_string(fuse(w));
        } else if (w.hp != g.hp) {
            d += at + " hp " + std::to_string(g.hp) + " not " + std::to_string(w.hp);
        }
        if (want.free(static_cast<int>(i)) != got.free(static_cast<int>(i))) d += at + " freedom differs";
    }
    std::string wp, gp;
    for (const auto& f : want.pile) wp += face(f) + " ";
    for (const auto& f : got.pile) gp += face(f) + " ";
    if (wp != gp) d += " pile [" + gp + "] not [" + wp + "]";
    if (want.pos != got.pos || want.deck_card_left != got.deck_card_left) d += " stock differs";
    if (want.charges != got.charges) d += " charges differ";
    if (want.wild_free != got.wild_free) d += " wild card differs";
    if (want.row.size() != got.row.size()) d += " row differs";
    if (want.rng.digest() != got.rng.digest()) d += " board stream differs";
    if (want.streak != got.streak)
        d += " streak " + std::to_string(got.streak) + " not " + std::to_string(want.streak);
    if (want.pick != got.pick) d += " pick differs";
    return d;
}

const char* kind_name(solver::Move::Kind k) {
    static const char* names[] = {"play_card", "pile_kill",   "web_hit",      "draw",  "pair",
                                  "king",      "pile_pair",   "pile_king",    "knife", "joker_hit",
                                  "suit_pick", "destroy_one", "destroy_some", "key",   "shuffle",
                                  "wild_card", "wild_row"};
    return names[static_cast<int>(k)];
}

class ModelAgainstGame : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-model");
        pellavo::detail::clear_automation_registry();
        board::register_board_automation();
    }
    void TearDown() override {
        pellavo::Engine::shutdown();
        pellavo::detail::clear_automation_registry();
        DataManager::reset();
        fs::remove_all(dir);
    }
    // Plays the model's moves on a fresh deal, a kind not tried yet first, and checks each one.
    void walk(const std::shared_ptr<board::scene_design>& s, std::uint64_t seed,
              std::set<std::string>& tried) {
        test_support::boot_game(dir, seed);
        // A player past the lessons, who still has the wild card's free use.
        DataManager::Data.Tutorials.fill(true);
        deck* d = board::build_play_scene(s);
        ASSERT_NE(d, nullptr);
        pellavo::Engine::advance(5.0);
        const json st = settle();
        ASSERT_TRUE(d->game_started) << [&] {
            json x = st;
            x.erase("cards");
            return x.dump();
        }();
        d->my_wild_card_deck->Add_wild_card(4, joker::none);
        d->my_wild_card_deck->Add_wild_card(-99, joker::normal);
        for (int step = 0; step < 40; ++step) {
            d = deck::this_deck;
            if (!d || d->game_end) break;
            solver::Position p = solver::from_live(*d);
            ASSERT_TRUE(p.prefix.empty());
            std::vector<solver::Move> ms;
            solver::moves(p, ms);
            if (ms.empty()) break;
            const solver::Move* m = &ms.front();
            // The pile-kill that throws the pile's only card draws: try it when it comes up.
            const bool lone = p.board.pile.size() == 1 && !tried.count("1pile_kill_lone");
            for (const solver::Move& x : ms)
                if (lone && x.kind == solver::Move::pile_kill) m = &x;
            if (m->kind != solver::Move::pile_kill || !lone)
                for (const solver::Move& x : ms)
                    if (!tried.count(std::to_string(s->main_rule_selected == deck::main_rule::chain) +
                                     kind_name(x.kind))) {
                        m = &x;
                        break;
                    }
            tried.insert(std::to_string(s->main_rule_selected == deck::main_rule::chain) +
                         kind_name(m->kind));
            if (m->kind == solver::Move::pile_kill && p.board.pile.size() == 1)
                tried.insert("1pile_kill_lone");
            solver::Position want = p;
            solver::play(want, *m);
            const int golds = DataManager::Data.Golds;
            for (const solver::Tap& t : m->taps()) {
                ASSERT_TRUE(ask(solver::tap_command(t)).value("ok", false)) << solver::tap_name(t);
                // At the tempo the model counts bombs at: the game's clock may not outrun the model's.
                ask({{"cmd", "advance"}, {"seconds", solver::kTapMs / 1000.0}});
            }
            const json b = settle();
            if (b["game_end"].get<bool>()) {
                EXPECT_EQ(b["player_win"].get<bool>(), want.won()) << kind_name(m->kind);
                break;
            }
            std::string diff = differences(want, solver::from_live(*deck::this_deck));
            // The coins the move paid, as the model counts them.
            if (DataManager::Data.Golds - golds != want.board.coins - p.board.coins)
                diff += " coins +" + std::to_string(DataManager::Data.Golds - golds) + " not +" +
                        std::to_string(want.board.coins - p.board.coins);
            ASSERT_EQ(diff, "") << "rule " << static_cast<int>(s->main_rule_selected) << " seed " << seed
                                << " step " << step << " move " << kind_name(m->kind) << " " << m->a << " "
                                << m->b;
        }
    }
    // Taps anything at random on a settled board (any card, covered or gone, the stock, the pile,
    // each booster button, the wild cards), and checks after each that the board the game shows is
    // the one the model predicted for that tap: refusals, picks, a marked pile and an armed
    // booster included.
    void random_taps(const std::shared_ptr<board::scene_design>& s, std::uint64_t seed, int taps) {
        test_support::boot_game(dir, seed);
        DataManager::Data.Tutorials.fill(true);
        deck* d = board::build_play_scene(s);
        ASSERT_NE(d, nullptr);
        pellavo::Engine::advance(5.0);
        settle();
        ASSERT_TRUE(d->game_started);
        d->my_wild_card_deck->Add_wild_card(4, joker::none);
        d->my_wild_card_deck->Add_wild_card(-99, joker::normal);
        std::mt19937 pick(static_cast<unsigned>(seed));
        for (int step = 0; step < taps; ++step) {
            d = deck::this_deck;
            if (!d || d->game_end) break;
            const model::Board before = solver::live_board(*d);
            model::Input in;
            const int n = static_cast<int>(before.cards.size());
            switch (std::uniform_int_distribution<int>(0, 9)(pick)) {
                case 0:
                    in = {model::Input::stock, -1};
                    break;
                case 1:
                    in = {model::Input::pile, -1};
                    break;
                case 2:
                    // The bar hides once every charge is spent.
                    in = {model::Input::bonus, std::uniform_int_distribution<int>(0, 3)(pick)};
                    if (before.charges == std::array<int, model::kBoosterKinds>{})
                        in = {model::Input::pile, -1};
                    break;
                case 3:
                    // The board wild card once its free use is gone opens the store: not here.
                    in = before.wild_free ? model::Input{model::Input::wild_card, -1}
                                          : model::Input{model::Input::stock, -1};
                    break;
                case 4:
                    in = {model::Input::wild_row, static_cast<int>(before.row.size()) - 1};
                    if (in.index < 0) in = {model::Input::stock, -1};
                    break;
                default: {
                    // Mostly free cards, sometimes any card on the board (a card gone has nothing
                    // left to tap).
                    std::vector<int> free, on;
                    for (int i = 0; i < n; ++i) {
                        if (before.free(i)) free.push_back(i);
                        if (before.cards[static_cast<std::size_t>(i)].active) on.push_back(i);
                    }
                    const bool any = free.empty() || std::uniform_int_distribution<int>(0, 3)(pick) == 0;
                    const std::vector<int>& from = any ? on : free;
                    in = {model::Input::card,
                          from[static_cast<std::size_t>(std::uniform_int_distribution<int>(
                              0, static_cast<int>(from.size()) - 1)(pick))]};
                }
            }
            model::Board want = before;
            const model::Refusal r = model::apply(want, in, nullptr);
            ASSERT_TRUE(ask(solver::tap_command(in)).value("ok", false)) << model::input_name(in);
            // Flights that hand control back before they land (a knife, a pile-kill) land first.
            ask({{"cmd", "advance"}, {"seconds", 2.0}});
            const json b = settle();
            if (b["game_end"].get<bool>()) {
                EXPECT_EQ(b["player_win"].get<bool>(), want.won()) << model::input_name(in);
                break;
            }
            solver::Position got;
            got.board = solver::live_board(*deck::this_deck);
            solver::Position w;
            w.board = want;
            std::string diff = differences(w, got);
            if (want.pile_marked != got.board.pile_marked) diff += " pile marker differs";
            if (want.armed != got.board.armed) diff += " armed booster differs";
            if (want.pile_closed != got.board.pile_closed) diff += " pile closing differs";
            ASSERT_EQ(diff, "") << "rule " << static_cast<int>(s->main_rule_selected) << " seed " << seed
                                << " step " << step << " tap " << model::input_name(in) << " ("
                                << model::refusal_name(r) << ") top "
                                << (before.pile.empty() ? std::string("-") : face(before.pile.back()))
                                << " pick " << before.pick << " armed " << before.armed;
        }
    }
    fs::path dir;
};

}  // namespace

TEST_F(ModelAgainstGame, EveryMoveOfTheModelLeavesTheBoardTheGameShows) {
    std::set<std::string> tried;
    const std::vector<Special> chain = {
        {2, card_type::normal, joker::none, padlock::web, 2},
        {19, card_type::normal, joker::none, padlock::web, 1},
        {20, card_type::normal, joker::none, padlock::bomb, 60},
        {8, card_type::normal, joker::none, padlock::up},
        {9, card_type::normal, joker::none, padlock::down},
        {21, card_type::WildCard},
        {22, card_type::SuitOnlyCard},
        {14, card_type::KnifeCard},
        {23, card_type::SnakeCard},
        {15, card_type::normal, joker::normal},
    };
    const std::vector<Special> pairing = {
        {2, card_type::normal, joker::none, padlock::web, 2},
        {19, card_type::normal, joker::none, padlock::web, 1},
        {8, card_type::normal, joker::none, padlock::up},
        {9, card_type::normal, joker::none, padlock::down},
        {21, card_type::WildCard},
        {22, card_type::SuitOnlyCard},
        {14, card_type::KnifeCard},
        {23, card_type::SnakeCard},
        {15, card_type::normal, joker::red},
        {5, card_type::normal, joker::none, padlock::bomb, 60},
    };
    // Every free card webbed: the first card, made useful, is one the pile can throw at a web.
    std::vector<Special> webs;
    for (int i = 18; i < 24; ++i) webs.push_back({i, card_type::normal, joker::none, padlock::web, 1});
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        walk(fixture(deck::main_rule::chain, webs), seed, tried);
        walk(fixture(deck::main_rule::chain, chain), seed, tried);
        walk(fixture(deck::main_rule::sum13, pairing), seed, tried);
        walk(fixture(deck::main_rule::matchSameRank, pairing), seed, tried);
    }
    std::string all;
    for (const auto& t : tried) all += " " + t;
    std::printf("moves tried (1 = chain):%s\n", all.c_str());
    for (const char* k :
         {"1play_card", "1draw",     "1knife",     "1destroy_one", "1destroy_some", "1key",  "1shuffle",
          "1wild_card", "1wild_row", "0pair",      "0draw",        "0shuffle",      "0key",  "0wild_row",
          "0wild_card", "0king",     "0pile_pair", "0joker_hit",   "0suit_pick",    "0knife"})
        EXPECT_TRUE(tried.count(k)) << k;
}

TEST_F(ModelAgainstGame, RandomTapsLeaveTheBoardTheModelPredicts) {
    const std::vector<Special> chain = {
        {2, card_type::normal, joker::none, padlock::web, 2},
        {19, card_type::normal, joker::none, padlock::web, 1},
        {8, card_type::normal, joker::none, padlock::up},
        {9, card_type::normal, joker::none, padlock::down},
        {21, card_type::WildCard},
        {22, card_type::SuitOnlyCard},
        {14, card_type::KnifeCard},
        {23, card_type::SnakeCard},
        {15, card_type::normal, joker::normal},
        {20, card_type::normal, joker::black},
    };
    std::vector<Special> pairing = chain;
    pairing[8].j = joker::red;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        random_taps(fixture(deck::main_rule::chain, chain), seed, 60);
        random_taps(fixture(deck::main_rule::sum13, pairing), seed, 60);
        random_taps(fixture(deck::main_rule::matchSameRank, pairing), seed, 60);
    }
}
