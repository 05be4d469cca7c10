// The progress keeper's stage records, icons, sound switch and skins, on a headless engine.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "board/board_support.hpp"
#include "frontend/options.hpp"
#include "platform/kv_store.hpp"
#include "platform/log.hpp"
#include "platform/time.hpp"
#include "progress/game_master.hpp"
#include "progress/keeper_part.hpp"
#include "progress/skin_manager.hpp"
#include "progress/stage_scene.hpp"

using namespace pellavo;
using save_type = keeper_design::save_type;

namespace {

// A keeper registers itself in a static pointer that outlives any one test, so the pointer is
// cleared after the base set-up and again before the base tear-down. Without that, a keeper left
// by one test would make the next test's keeper look like a duplicate.
struct KeeperTest : board_test::BoardTest {
    void SetUp() override {
        BoardTest::SetUp();
        GameMaster::my_GameMaster = nullptr;
    }
    void TearDown() override {
        GameMaster::my_GameMaster = nullptr;
        BoardTest::TearDown();
    }
    // Builds a keeper whose settings are assigned inside the callback, because its start-up work
    // is already done when this returns: tests read the store and the icons straight after the
    // call, with no engine step between. The callback captures the parameters and g by reference,
    // so it must not be kept and run after make ends. By default both booster charges and wild
    // cards are saved per stage.
    GameMaster* make(std::vector<int> boards, save_type bonus = save_type::different_saves_for_each_stage,
                     save_type wild = save_type::different_saves_for_each_stage, bool per_board = false) {
        GameObject* g = GameObject::create("keeper");
        // The audio source goes on before the keeper because the keeper's callback looks it up on
        // the same object.
        g->add_component<AudioSource>();
        auto* k = g->add_component<GameMaster>(std::function<void(GameMaster&)>([&](GameMaster& m) {
            m.boards_in_each_stage = boards;
            m.save_bonus_selected = bonus;
            m.save_wild_cards_selected = wild;
            m.create_a_stage_icon_for_each_board = per_board;
            // Gives each stage five wild card slots, keyed 0 to 4; the rows written by hand in the
            // tests below are five long to match.
            m.max_number_of_wildcards = 5;
            m.sfx_source = Ref<AudioSource>(g->get_component<AudioSource>());
            m.tap_sfx = AudioClip("SoundOgg/soundButton");
            m.tap_error_sfx = AudioClip("SoundOgg/soundWrongCard");
        }));
        return k;
    }
    static KeyValueStore& kv() { return prefs(); }
};

// Stages of 3, 4 and 3 boards give 10 boards, a longest stage of 4 and, with one icon per stage, 3
// icons. The assertions run before any step, so the whole store must be filled while the keeper is
// being added. Only the first stage starts unlocked.
TEST_F(KeeperTest, FirstLaunchWritesTheWholeStateBeforeTheFirstFrame) {
    GameMaster* k = make({3, 4, 3});
    EXPECT_TRUE(k->audio_on);
    EXPECT_TRUE(k->exist_a_save_state);
    EXPECT_EQ(kv().get_int("savestate"), 1);
    EXPECT_EQ(kv().get_int("audio_on"), 1);
    EXPECT_EQ(kv().get_int("total_boards"), 10);
    EXPECT_EQ(kv().get_int("padlock_0"), 1);
    EXPECT_EQ(kv().get_int("padlock_1"), 0);
    EXPECT_TRUE(kv().has_key("number_of_win_conditons_in_stage2"));
    // Stage 1 has four boards, so its last index is 3. Stage 0 has three and must get no key for
    // index 3: the keys follow each stage's own length, not the longest stage's.
    EXPECT_TRUE(kv().has_key("star_score_stage1_board3"));
    EXPECT_FALSE(kv().has_key("star_score_stage0_board3"));
    EXPECT_TRUE(kv().has_key("2bonus3"));
    EXPECT_TRUE(kv().has_key("0wild_card4"));
    EXPECT_EQ(k->max_board, 4);
    EXPECT_EQ(k->total, 3);
    EXPECT_EQ(k->stageButton_array.size(), 3u);
}

// Existing saves are found by these exact strings, so renaming a key or changing its type would
// lose what players have stored. The stage number is not always in the same place: it ends
// "score_multiplier_1" but begins "1bonus0", which is stage 1, slot 0.
TEST_F(KeeperTest, KeysKeepTheirNamesAndTypes) {
    GameMaster* k = make({3, 3});
    k->score_multiplier[1] = 1.5f;
    k->number_of_win_conditons[1] = 2;
    k->win_conditions_satisfied[1][1] = true;
    k->current_board_in_this_stage[1] = 2;
    k->all_cards_collected_in_this_board[1][2] = true;
    k->Save_this_stage(1);
    EXPECT_FLOAT_EQ(kv().get_float("score_multiplier_1"), 1.5f);
    EXPECT_EQ(kv().get_int("score_multiplier_1"), 0);  // a float: read as an int it is 0
    EXPECT_EQ(kv().get_int("number_of_win_conditons_in_stage1"), 2);
    EXPECT_EQ(kv().get_int("stage1win_condition_n1"), 1);
    EXPECT_EQ(kv().get_int("stage1win_condition_n0"), 0);
    EXPECT_EQ(kv().get_int("current_progress_in_stage_1"), 2);
    EXPECT_EQ(kv().get_int("all_cards_collected_in_this_board1_board2"), 1);
    // For the remaining keys the test asks only that they exist, since it never set the values
    // behind them.
    for (const char* key : {"best_combo_1", "combo_count_1", "total_combo_sum_1", "total_star_score_1",
                            "current_stage_total_score_1", "collect_all_cards_in_n_boards_current_count_1",
                            "collect_all_gold_cards_in_n_boards_current_count_1",
                            "total_gold_cards_taken_in_all_boards_1", "1bonus0", "1wild_card0"})
        EXPECT_TRUE(kv().has_key(key)) << key;
}

// Each pass empties the store, changes one keeper, saves, and builds a second keeper with the same
// arguments that must read the same values back. The passes cover the three save modes, the last
// of them with an icon for each board.
TEST_F(KeeperTest, RoundTripPerModeAndTheGuardLeavesTheStoreAlone) {
    for (auto [mode, per_board] :
         {std::pair{save_type::no, false}, std::pair{save_type::different_saves_for_each_stage, false},
          std::pair{save_type::only_one_save_to_keep_among_stages, true}}) {
        kv().delete_all();
        GameMaster::my_GameMaster = nullptr;
        GameMaster* k = make({3, 2}, mode, mode, per_board);
        k->current_stage = 1;
        k->current_board_in_this_stage[1] = 1;
        k->best_combo[0] = 7;
        k->score_multiplier[0] = 2.25f;
        k->star_score[1][1] = 3;
        // Charges and wild cards are compared only in the mode that keeps a separate set for each
        // stage.
        if (mode == save_type::different_saves_for_each_stage) {
            k->bonus_quantity[1][2] = 4;
            // 100 is the slot code of a joker, not a quantity, so the limit of five wild cards
            // does not apply to it.
            k->wild_cards[0][1] = 100;
        }
        k->Save_everything();
        // The first keeper has to go and the static pointer has to be null before the second is
        // made; otherwise the second would count as a duplicate and remove itself.
        GameObject::destroy(&k->game_object());
        GameMaster::my_GameMaster = nullptr;
        GameMaster* back = make({3, 2}, mode, mode, per_board);
        EXPECT_EQ(back->current_stage, 1);
        EXPECT_EQ(back->current_board_in_this_stage[1], 1);
        EXPECT_EQ(back->best_combo[0], 7);
        EXPECT_FLOAT_EQ(back->score_multiplier[0], 2.25f);
        EXPECT_EQ(back->star_score[1][1], 3);
        // With an icon per board, stages of 3 and 2 boards give 5 icons; with an icon per stage
        // they give 2.
        EXPECT_EQ(back->total, per_board ? 5 : 2);
        if (mode == save_type::different_saves_for_each_stage) {
            EXPECT_EQ(back->bonus_quantity[1][2], 4);
            EXPECT_EQ(back->wild_cards[0][1], 100);
        }
        // Holds the stored value of one key, not a number of keys. With two stages, 2 and -1 lie
        // just outside the valid indices, and saving them must neither create keys nor disturb
        // stage 0.
        const int keys_before = kv().get_int("best_combo_0");
        back->Save_this_stage(2);
        back->Save_this_stage(-1);
        EXPECT_FALSE(kv().has_key("best_combo_2"));
        EXPECT_EQ(kv().get_int("best_combo_0"), keys_before);
        GameObject::destroy(&back->game_object());
    }
}

// The store says stage 3 is solved but holds no open padlock for stage 4, as if the unlock had
// never been written. Start-up opens stage 4 and stores that. Stage 5 stays shut, because stage 4
// is open but not solved: the repair goes one step, not down the whole chain.
TEST_F(KeeperTest, SolvedIconUnlocksItsSuccessorAtStartUp) {
    // Marks the store as already holding a save, so the keeper loads the values seeded here
    // instead of treating this as a first launch.
    kv().set_int("savestate", 1);
    kv().set_int("stage_solved3", 1);
    kv().set_int("padlock_3", 1);
    GameMaster* k = make({1, 1, 1, 1, 1, 1});
    EXPECT_TRUE(k->padlock_open[4]);
    EXPECT_EQ(kv().get_int("padlock_4"), 1);
    EXPECT_EQ(kv().get_int("stage_solved3"), 1);
    EXPECT_FALSE(k->padlock_open[5]);
}

TEST_F(KeeperTest, ASecondKeeperRemovesItself) {
    GameMaster* first = make({3});
    GameMaster* second = make({3});
    EXPECT_EQ(GameMaster::my_GameMaster.get(), first);
    (void)second;
    // The duplicate is counted after a step, which gives its removal time to take effect. The
    // first keeper holds the static pointer throughout.
    step();
    int keepers = 0;
    for (GameObject* g : Engine::world().objects())
        if (g->get_component<GameMaster>()) ++keepers;
    EXPECT_EQ(keepers, 1);
}

TEST_F(KeeperTest, NoLogoShowsHomeAtOnce) {
    GameMaster* k = make({3});
    step();
    EXPECT_EQ(k->current_screen_selected, GameMaster::current_screen::home);
}

// Two kinds of repair are expected. A position outside its grid goes back to 0: stage 9 of two, or
// board 7 of a three-board stage. A quantity that is too large is cut to its limit: 40 goals
// become kMaxGoals and 99 wild cards become 5.
TEST_F(KeeperTest, StoredNumbersPastTheGridsAreMended) {
    kv().set_int("savestate", 1);
    kv().set_int("current_stage", 9);
    kv().set_int("current_progress_in_stage_0", 7);
    kv().set_int("number_of_win_conditons_in_stage1", 40);
    kv().set_int("general_wild_cards_quantity", 99);
    GameMaster* k = make({3, 3}, save_type::only_one_save_to_keep_among_stages,
                         save_type::only_one_save_to_keep_among_stages);
    EXPECT_EQ(k->current_stage, 0);
    EXPECT_EQ(k->current_board_in_this_stage[0], 0);
    EXPECT_EQ(k->number_of_win_conditons[1], GameMaster::kMaxGoals);
    // Stored again so that the direct load meets a bad value whatever start-up left under this
    // key.
    kv().set_int("general_wild_cards_quantity", 99);
    k->Load_general_wild_cards();
    EXPECT_EQ(k->general_wild_cards_quantity, 5);
}

// Three erases of growing reach. The board erase clears memory and leaves the store alone; the
// stage erase clears memory, store and the stage's icon; the full erase removes the keys
// themselves, so the next start counts as a first launch.
TEST_F(KeeperTest, ErasesTable) {
    GameMaster* k = make({3, 3});
    k->general_wild_cards_quantity = 3;
    k->star_score[0][1] = 3;
    k->current_board_in_this_stage[0] = 3;
    k->bonus_quantity[0][0] = 5;
    k->Save_everything();

    k->Erase_this_board_save(0, 1);  // memory only
    EXPECT_EQ(k->star_score[0][1], 0);
    EXPECT_EQ(kv().get_int("star_score_stage0_board1"), 3);

    k->Erase_this_stage_save(0);
    // The wild card total shared by the stages goes to 0 as well, although only stage 0 is being
    // erased.
    EXPECT_EQ(k->general_wild_cards_quantity, 0);
    EXPECT_EQ(kv().get_int("current_progress_in_stage_0"), 0);
    EXPECT_EQ(kv().get_int("0bonus0"), 0);
    // An emptied slot is stored as -99 and not 0, because 0 is the code of a real card rank.
    EXPECT_EQ(kv().get_int("0wild_card2"), -99);
    EXPECT_EQ(k->stageButton_array[0]->progress, 0);

    // A skin choice is planted to show that the full erase also reaches keys outside the stage
    // records.
    kv().set_int("skin_selected_card", 2);
    k->Erase_saves();
    EXPECT_FALSE(kv().has_key("skin_selected_card"));
    EXPECT_FALSE(kv().has_key("savestate"));
    EXPECT_FALSE(k->exist_a_save_state);
}

TEST_F(KeeperTest, IconTaps) {
    GameMaster* k = make({3, 3});
    std::string loaded;
    // The hook notes the scene name instead of loading it. Returning true reports the load as
    // done.
    k->load_scene_hook = [&](const std::string& s) {
        loaded = s;
        return true;
    };
    // Stage 0 is put into its finished state, three boards of three, in both places that hold it:
    // the keeper's array and the icon's own progress. Tapping a finished stage starts it over, so
    // the progress and the best combo drop to 0 before the scene loads.
    k->current_board_in_this_stage[0] = 3;
    k->best_combo[0] = 9;
    k->stageButton_array[0]->Update_progress(3);
    k->stageButton_array[0]->Click_me();
    EXPECT_EQ(k->current_board_in_this_stage[0], 0);
    EXPECT_EQ(k->best_combo[0], 0);
    // The load follows the tap after a delay, and 0.6 seconds is enough to cover it.
    Engine::advance(0.6);
    EXPECT_EQ(loaded, "stage_0");
    EXPECT_EQ(k->current_screen_selected, GameMaster::current_screen::loading);

    // Cleared so that an empty string afterwards proves the locked icon loaded nothing, even after
    // the same wait.
    loaded.clear();
    const int before = plays_of("SoundOgg/soundWrongCard");
    k->stageButton_array[1]->Click_me();  // locked
    Engine::advance(0.6);
    EXPECT_EQ(loaded, "");
    EXPECT_EQ(plays_of("SoundOgg/soundWrongCard"), before + 1);
}

// A first launch starts with sound on, so the first switch turns it off and the second turns it on
// again. Both sources are muted together and the state is stored at each switch.
TEST_F(KeeperTest, SoundSwitchMutesAndStores) {
    GameMaster* k = make({3});
    GameObject* m = GameObject::create("music");
    k->music_source = Ref<AudioSource>(m->add_component<AudioSource>());
    k->Sfx_on_off();
    EXPECT_TRUE(k->sfx_source->mute());
    EXPECT_TRUE(k->music_source->mute());
    EXPECT_EQ(kv().get_int("audio_on"), 0);
    // Plays are compared with an earlier count, since the test needs to know only that a muted
    // keeper adds none.
    const int before = plays_of("SoundOgg/soundButton");
    k->Gui_sfx(k->tap_sfx);
    EXPECT_EQ(plays_of("SoundOgg/soundButton"), before);
    k->Sfx_on_off();
    EXPECT_FALSE(k->music_source->mute());
    EXPECT_EQ(kv().get_int("audio_on"), 1);
}

// A list of three accepts 0 to 2. Both 3, one past the end, and -1 fall back to 0, not to the
// nearest valid index.
TEST_F(KeeperTest, StoredSkinIndexOutsideItsListUsesTheFirst) {
    for (auto [stored, want] : {std::pair{0, 0}, {2, 2}, {3, 0}, {-1, 0}})
        EXPECT_EQ(checked_skin_index(stored, 3, "k"), want);
}

// Ending the inner transaction must not end the outer one: the store still reports a transaction
// after the inner scope closes and stops doing so when the outer one does. The sum 1 + 2 = 3 shows
// both writes are readable afterwards.
TEST_F(KeeperTest, TransactionCommitsTogether) {
    {
        KeyValueStore::Transaction t(kv());
        kv().set_int("a", 1);
        {
            KeyValueStore::Transaction inner(kv());
            kv().set_int("b", 2);
        }
        EXPECT_TRUE(kv().in_transaction());
    }
    EXPECT_FALSE(kv().in_transaction());
    EXPECT_EQ(kv().get_int("a") + kv().get_int("b"), 3);
}

}  // namespace

namespace {

// Builds a board of stage 0 under a keeper. The scene gives every booster one charge, so a test
// that puts other numbers in the keeper can tell which of the two the deck used.
struct KeeperBoardTest : KeeperTest {
    deck* board_with_keeper(GameMaster* k, int progress) {
        // Progress is set before the board is built, because the deck decides from it whether to
        // use the scene's charges or the keeper's.
        k->current_board_in_this_stage[0] = progress;
        return build_board(board_test::spread_board(4), 10, [](board::scene_design& s) {
            s.current_bonus_quantity = {1, 1, 1, 1};
        });
    }
};

// With per-stage saves, board 0 takes the scene's charges {1, 1, 1, 1} even though the keeper
// holds {5, 6, 7, 8}. From board 1 on, the keeper's charges carry over.
TEST_F(KeeperBoardTest, ModeOneChargesFirstBoardKeepsItsOwn) {
    GameMaster* k = make({3});
    k->bonus_quantity[0] = {5, 6, 7, 8};
    deck* d = board_with_keeper(k, 0);
    EXPECT_EQ(d->current_bonus_quantity, (std::vector<int>{1, 1, 1, 1}));
    GameObject::destroy(&d->game_object());
    step();
    // Filled again so that the second board starts from known charges, whatever the first one left
    // in the row.
    k->bonus_quantity[0] = {5, 6, 7, 8};
    d = board_with_keeper(k, 1);
    EXPECT_EQ(d->current_bonus_quantity, (std::vector<int>{5, 6, 7, 8}));
}

// Stored charges the game could not have written (more than the booster holds, or fewer than
// none) come back within the booster's range, with a warning naming the key.
TEST_F(KeeperBoardTest, StoredChargesPastTheBoostersMaximumAreMended) {
    GameMaster* k = make({3});
    k->current_board_in_this_stage[0] = 1;
    k->bonus_quantity[0] = {1000, -4, 3, 5};
    start_log_capture();
    deck* d = build_board(board_test::spread_board(4), 10, [](board::scene_design& s) {
        s.current_bonus_quantity = {1, 1, 1, 1};
        s.max_bonus_quantity = {5, 5, 5, 5};
    });
    // With a maximum of 5, the charge of 1000 is cut to 5 and -4 is raised to 0. The values 3 and
    // 5 are already in range, the maximum included, so they stay and account for no warning: two
    // lines, not four.
    EXPECT_EQ(d->current_bonus_quantity, (std::vector<int>{5, 0, 3, 5}));
    std::vector<std::string> lines;
    for (const auto& l : captured_log())
        if (l.find("booster charges") != std::string::npos) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("'0bonus0': booster charges 1000 -> 5"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("'0bonus1': booster charges -4 -> 0"), std::string::npos) << lines[1];
    stop_log_capture();
}

// With one save shared by the stages, even board 0 takes the stored charge, unlike in the
// per-stage mode. Spending it down to 2 and restarting changes only the deck; the store keeps 9.
TEST_F(KeeperBoardTest, ModeTwoReReadsEachBoardAndNeverWrites) {
    // Stored before the keeper is made, so start-up must also leave an existing shared charge as
    // it is.
    prefs().set_int("general_bonus1", 9);
    GameMaster* k = make({3}, save_type::only_one_save_to_keep_among_stages,
                         save_type::only_one_save_to_keep_among_stages);
    deck* d = board_with_keeper(k, 0);
    EXPECT_EQ(d->current_bonus_quantity[1], 9);
    deal();
    d->current_bonus_quantity[1] = 2;
    d->Restart(true);
    EXPECT_EQ(prefs().get_int("general_bonus1"), 9);
}

// Ranks run from 0 to 12 and 100 is a joker. The row ends up as {-99, 0, 12, 100, -5}: the empty
// slot and the bad code are dropped and the three cards move up, so rank 0 sits in slot 0, rank 12
// in slot 1 and the joker in slot 2.
TEST_F(KeeperBoardTest, SlotCodesRestoreAndGapsClose) {
    GameMaster* k = make({3});
    k->wild_cards[0] = {-99, 0, 12, 100, 13};
    // -5 and 101 and 13 are no cards; -99 is an empty slot.
    k->wild_cards[0][4] = -5;
    deck* d = board_with_keeper(k, 1);
    step();
    wild_card_deck* row = d->my_wild_card_deck.get();
    ASSERT_EQ(row->current_wild_cards, 3);
    auto card_at = [&](int j) {
        return row->my_cards[static_cast<std::size_t>(j)]->get_component<wild_card>();
    };
    EXPECT_EQ(card_at(0)->my_rank, 0);
    EXPECT_EQ(card_at(1)->my_rank, 12);
    // A joker has no rank, so it carries the same -99 that marks an empty slot in the keeper's
    // row. Code that tells cards apart must look at my_joker too.
    EXPECT_EQ(card_at(2)->my_rank, -99);
    EXPECT_EQ(card_at(2)->my_joker, card_class::joker_type::normal);
    // Each refused code stands alone in an otherwise empty row, so a single accepted one would
    // show in the count. 13 lies just past the last rank, and 99 and 101 lie on either side of the
    // joker's code.
    for (int code : {13, 99, 101, -5}) {
        k->wild_cards[0] = {code, -99, -99, -99, -99};
        GameObject::destroy(&d->game_object());
        step();
        d = board_with_keeper(k, 1);
        step();
        EXPECT_EQ(d->my_wild_card_deck->current_wild_cards, 0) << code;
    }
}

// The reverse of the restore: the row of cards is turned back into slot codes in the keeper's
// memory. A joker becomes 100, a plain card its rank, and the first unused slot -99.
TEST_F(KeeperBoardTest, RedJokerSavesAs100) {
    GameMaster* k = make({3});
    deck* d = board_with_keeper(k, 0);
    deal();
    d->my_wild_card_deck->Add_wild_card(-99, card_class::joker_type::red);
    d->my_wild_card_deck->Add_wild_card(4, card_class::joker_type::none);
    d->Save_in_gamemaster(false);
    EXPECT_EQ(k->wild_cards[0][0], 100);
    EXPECT_EQ(k->wild_cards[0][1], 4);
    EXPECT_EQ(k->wild_cards[0][2], -99);
}

// Progress 1 is the last board of a two-board stage. Winning it moves progress to 2, equal to the
// board count and so past the last index, which marks the stage solved and opens the next.
TEST_F(KeeperBoardTest, BoardStartStoresTheStageAndAWinMovesItOn) {
    GameMaster* k = make({2, 2});
    deck* d = board_with_keeper(k, 1);
    deal();
    // The fixture set this progress in memory only, so finding it in the store shows that starting
    // the board saved the stage.
    EXPECT_EQ(prefs().get_int("current_progress_in_stage_0"), 1);
    d->keeper_board_won();
    EXPECT_EQ(k->current_board_in_this_stage[0], 2);
    EXPECT_EQ(prefs().get_int("current_progress_in_stage_0"), 2);
    EXPECT_TRUE(k->stage_solved[0]);
    EXPECT_TRUE(k->padlock_open[1]);
    EXPECT_EQ(prefs().get_int("padlock_1"), 1);
    // The solved stage's icon carries its completed mark; the next one does not yet.
    ASSERT_GE(k->stageButton_array.size(), 2u);
    EXPECT_TRUE(k->stageButton_array[0]->completed);
    EXPECT_FALSE(k->stageButton_array[1]->completed);
}

// Closing the pause must restore the earlier state of player_can_move, not simply switch it on;
// otherwise pausing in the middle of a deal would let the player tap before the cards are out. The
// first pause finds false and returns false, the second finds true and returns true.
TEST_F(KeeperBoardTest, ClosePauseGivesBackWhatThePauseFound) {
    GameMaster* k = make({3});
    deck* d = board_with_keeper(k, 0);
    step();  // mid-deal: no taps yet
    ASSERT_FALSE(d->player_can_move);
    k->Open_pause();
    EXPECT_EQ(time().time_scale, 0);
    k->Close_pause();
    EXPECT_EQ(time().time_scale, 1);
    EXPECT_FALSE(d->player_can_move);
    deal();
    ASSERT_TRUE(d->player_can_move);
    k->Open_pause();
    EXPECT_FALSE(d->player_can_move);
    k->Close_pause();
    EXPECT_TRUE(d->player_can_move);
    k->Open_pause();
    // Retry is called while time stands still, so it has to set the scale back to 1 or its own
    // slide-out would never move.
    k->Retry();  // the slide-out runs on scaled time
    EXPECT_EQ(time().time_scale, 1);
}

TEST_F(KeeperBoardTest, SkinOkRepaintsTheBoardAndKeepsValues) {
    // Choosing backgrounds is switched off further down, so this stored choice must neither be
    // applied nor be overwritten by OK.
    prefs().set_int("skin_selected_background", 1);
    GameObject* g = GameObject::create("keeper");
    auto* skin = g->add_component<SkinManager>();
    DeckSprites a, b;
    board::scene_design design;
    design.card_back = "Textures/Cards/back_0";
    // A spare deck is used only to obtain the default images. The casts below copy just its sprite
    // table into the two sets, which then differ in their hearts alone, so a heart shows which set
    // is in use.
    deck tmp;
    board::assign_default_images(tmp, design);
    static_cast<card_sprite_table&>(a) = tmp;
    static_cast<card_sprite_table&>(b) = tmp;
    for (auto& s : b.hearts) s = load_sprite("Textures/Cards/skin1/face_3_0");
    skin->deckSprite = {a, b};
    skin->cards_back = {load_sprite("Textures/Cards/back_0"), load_sprite("Textures/Cards/back_1")};
    skin->backgrounds = {load_sprite("Textures/UI/table_0"), load_sprite("Textures/UI/table_1")};
    skin->player_can_choose_background = false;
    // The keeper is added last, once the skin lists are filled, since the stored choices are
    // checked against those lists and read right after.
    g->add_component<GameMaster>(
        std::function<void(GameMaster&)>([](GameMaster& m) { m.boards_in_each_stage = {3}; }));
    EXPECT_EQ(skin->chosen(0), 0);
    EXPECT_EQ(skin->chosen(1), 0);
    deck* d = build_board(board_test::spread_board(4));
    deal();
    const Sprite table_before = d->background_image->sprite;
    // Ranks are noted before the repaint and compared after it: a new skin may change pictures,
    // never the cards that were dealt.
    std::vector<int> ranks;
    for (auto& c : d->cards_on_board) ranks.push_back(c->my_record()->rank);
    // The first argument picks the list, 0 for card faces and 1 for card backs, and the second the
    // entry in it. A choice is provisional until OK stores it and applies it to the board in play.
    ASSERT_TRUE(skin->choose(0, 1));
    ASSERT_TRUE(skin->choose(1, 1));
    skin->OK_button();
    EXPECT_EQ(prefs().get_int("skin_selected_card"), 1);
    EXPECT_EQ(prefs().get_int("skin_selected_card_back"), 1);
    EXPECT_EQ(prefs().get_int("skin_selected_background"), 1);  // untouched: backgrounds are off
    EXPECT_EQ(d->background_image->sprite, table_before);
    EXPECT_EQ(d->card_back_sprite, skin->cards_back[1]);
    EXPECT_EQ(d->card_deck_sprite[3][5], b.hearts[5]);
    // The stock top and every face-down card show the new back at once.
    EXPECT_EQ(d->game_object().get_component<SpriteRenderer>()->sprite, skin->cards_back[1]);
    for (auto& c : d->cards_on_board) {
        if (!c->face_up) {
            EXPECT_EQ(c->game_object().get_component<SpriteRenderer>()->sprite, skin->cards_back[1]);
        }
    }
    for (std::size_t i = 0; i < ranks.size(); ++i)
        EXPECT_EQ(d->cards_on_board[i]->my_record()->rank, ranks[i]);

    // Choices left without OK go: Cancel and Escape both show the stored ones again and store
    // nothing.
    ASSERT_TRUE(skin->choose(0, 0));
    skin->Cancel();
    EXPECT_EQ(skin->chosen(0), 1);
    GameMaster* k = g->get_component<GameMaster>();
    // Escape is handled according to the screen being shown, so the skin screen has to be current
    // before the key is sent. The keeper reports the key as used, leaves the screen and drops the
    // pending choice.
    k->Show_this_screen(GameMaster::current_screen::skin);
    ASSERT_TRUE(skin->choose(1, 0));
    EXPECT_TRUE(k->on_key({"escape"}));
    EXPECT_NE(k->current_screen_selected, GameMaster::current_screen::skin);
    EXPECT_EQ(skin->chosen(1), 1);
    EXPECT_EQ(prefs().get_int("skin_selected_card_back"), 1);
    EXPECT_EQ(d->card_back_sprite, skin->cards_back[1]);
}

}  // namespace

namespace {

// stages.json is checked against the stage scenes: what the keeper would index unchecked.
TEST(StagesContent, RefusesWhatTheKeeperWouldIndexUnchecked) {
    namespace fs = std::filesystem;
    const fs::path content = board::content_dir();
    // The scenes are registered first because the board counts in stages.json are checked against
    // them. An empty string means success here and in the load below.
    ASSERT_EQ(board::register_play_scenes(content), "");
    progress::stages_design ok;
    ASSERT_EQ(progress::load_stages_design(content / "scenes" / "stages.json", ok), "");
    EXPECT_EQ(ok.face_sets.size(), 3u);
    EXPECT_EQ(ok.cards_back.size(), 4u);
    EXPECT_EQ(ok.backgrounds.size(), 3u);

    const std::string good = [&] {
        std::ifstream in(content / "scenes" / "stages.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    // Replacing from with to spoils one value, and field is the name that the resulting error must
    // contain.
    struct Case {
        std::string from, to, field;
    };
    // Every entry breaks one rule in an otherwise good file. For lists the error must give the
    // index as well: a fourth stage is reported as boards_in_each_stage[3], counting from 0.
    const std::vector<Case> cases = {
        {"[3, 4, 3]", "[3, 4, 3, 2]", "boards_in_each_stage[3]"},  // a stage with no scene
        {"[3, 4, 3]", "[3, 5, 3]", "boards_in_each_stage[1]"},     // not the scene's board count
        {"\"cardToShowInPreview\": 0", "\"cardToShowInPreview\": 13", "cardToShowInPreview"},
        {"\"max_number_of_wildcards\": 5", "\"max_number_of_wildcards\": 9", "max_number_of_wildcards"},
        {"\"max_number_of_bonuses\": 4", "\"max_number_of_bonuses\": 5", "max_number_of_bonuses"},
        {"\"save_bonus_selected\": \"different_saves_for_each_stage\"", "\"save_bonus_selected\": \"some\"",
         "save_bonus_selected"},
        {"\"Textures/Cards/back_3\"", "\"../back_3\"", "cards_back[3]"},
    };
    const fs::path dir = test_support::fresh_test_dir("pellavo-stages-content");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = good;
        const auto at = text.find(c.from);
        // The snippets must match the shipped file character for character. If its layout changes,
        // this stops the test instead of letting a case run on an unspoiled file.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the load reads it.
        std::ofstream(dir / "stages.json") << text;
        progress::stages_design out;
        const std::string error = progress::load_stages_design(dir / "stages.json", out);
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
        EXPECT_NE(error.find("stages.json"), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

TEST_F(KeeperTest, LeavingForTheMenuEndsStageMode) {
    GameMaster* k = make({3});
    (void)k;
    GameMaster::leave_for_menu();
    // The check comes after a step, so that the keeper's removal has taken effect before a new
    // board looks for one.
    step();
    EXPECT_EQ(GameMaster::my_GameMaster.get(), nullptr);
    // An area board afterwards has no keeper to write its board into.
    deck* d = build_board(board_test::spread_board(4));
    EXPECT_FALSE(d->keeper_exists());
}

TEST_F(KeeperBoardTest, StageResultsLeaveTheLevelsAlone) {
    GameMaster* k = make({2, 2});
    std::vector<std::string> loads;
    deck* d = board_with_keeper(k, 0);
    deal();
    // A copy, not a reference, so later changes to the live data show up in the comparison.
    const DataInfo before = DataManager::Data;
    d->keeper_board_won();
    EXPECT_EQ(DataManager::Data.MaxLevel, before.MaxLevel);
    // Retry after a win plays the same board again, not the next.
    d->keeper_route(frontend::PlaySceneScript::option_next::retry_game);
    // The win moved progress from 0 to 1, and retrying has to take it back to 0. The campaign's
    // level and area stay where they were.
    EXPECT_EQ(k->current_board_in_this_stage[0], 0);
    EXPECT_EQ(DataManager::Data.CurrentLevel, before.CurrentLevel);
    EXPECT_EQ(DataManager::Data.currentArea, before.currentArea);
}

}  // namespace

namespace {

TEST_F(KeeperBoardTest, PauseButtonAndSoundIconReachTheKeeper) {
    GameMaster* k = make({3});
    deck* d = board_with_keeper(k, 0);
    deal();
    d->Pause_button();
    EXPECT_EQ(k->current_screen_selected, GameMaster::current_screen::pause);
    EXPECT_EQ(time().time_scale, 0);
    d->keeper_escape();  // Escape on the pause screen resumes
    EXPECT_EQ(k->current_screen_selected, GameMaster::current_screen::game);
    EXPECT_EQ(time().time_scale, 1);

    GameObject* g = GameObject::create("audio_ico");
    auto* img = g->add_component<Image>();
    auto* ico = g->add_component<frontend::audio_ico>();
    ico->my_image = Ref<Image>(img);
    for (auto [on, fill] : {std::pair{false, 0.5f}, {true, 1.0f}}) {
        // Sfx_on_off flips the state and cannot set it, so it is called only when the keeper is
        // not already in the state this pass needs. The icon is then half filled for off and full
        // for on.
        if (k->audio_on != on) k->Sfx_on_off();
        ico->Update_me();
        EXPECT_FLOAT_EQ(img->fill_amount, fill);
    }
}

}  // namespace

namespace {

// A stage win pays its award once, whatever stop came between the stage's record and the
// payment, and never touches the campaign's lessons of level 1.
TEST_F(KeeperBoardTest, AStageWinPaysItsAwardOnceAndLeavesTheCampaignsLessons) {
    GameMaster* k = make({2, 2});
    deck* d = board_with_keeper(k, 0);
    deal();
    // Puts the campaign at level 1 with no lesson taken, the state in which a campaign win could
    // record one. The stage win must leave the lessons at their defaults.
    DataManager::Data.CurrentLevel = 1;
    DataManager::Data.Tutorials = {};
    DataManager::Data.Golds = 100;
    // One call does both jobs: it pays 100 + 300 = 400 and moves the stage from board 0 to board
    // 1. The pending record must be gone once the payment is made.
    d->pay_win(300);
    EXPECT_EQ(DataManager::Data.Golds, 400);
    EXPECT_EQ(DataManager::Data.Tutorials, DataInfo{}.Tutorials) << "stage mode teaches no campaign lesson";
    EXPECT_EQ(k->current_board_in_this_stage[0], 1);
    EXPECT_FALSE(kv().has_key("stage_award_pending"));

    // An interrupted payment: stop names the moment for the failure message, and paid_before says
    // whether the paid mark had already been written.
    struct Case {
        const char* stop;
        bool paid_before;
        int golds_after;
    };
    const Case cases[] = {{"after the record, before the payment", false, 450},
                          {"after the payment, before the record was cleared", true, 400}};
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        DataManager::Data.Golds = 400;
        // Each case gets its own number, 11 and then 12, so a mark left by one award could not
        // pass for the other's.
        ++id;
        kv().set_int("stage_award_id", id);
        kv().set_int("stage_award_pending", 50);
        // The mark carries the award's number. When settling finds it, the pending 50 is not paid
        // again and the gold stays at 400; without it, 400 + 50 = 450.
        if (c.paid_before) DataManager::PaidMarks.push_back("award:stage-" + std::to_string(id));
        settle_stage_award();
        EXPECT_EQ(DataManager::Data.Golds, c.golds_after);
        // The first call removed both the record and the mark, so a second finds nothing to settle
        // and the gold must not move.
        settle_stage_award();
        EXPECT_EQ(DataManager::Data.Golds, c.golds_after) << "once";
        EXPECT_FALSE(kv().has_key("stage_award_id"));
        EXPECT_TRUE(DataManager::PaidMarks.empty());
    }
}

}  // namespace
