// The hint bar on small hand-made boards: which hint the periodic check finds, its markers, who
// ends it, and the timing of its ending.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frontend/dialog_registry.hpp"
#include "frontend/play_scene_script.hpp"
#include "obstacles/obstacle_support.hpp"
#include "platform/input.hpp"
#include "platform/time.hpp"
#include "profile/data_manager.hpp"
#include "rules/undo_part.hpp"
#include "tutorial/tutorial_script.hpp"

using namespace rules_test;
using Step = TutorialStep;
using padlock = card::padlock_model;

namespace {

// The same number picks a step's flag in the profile and its line in tutorialTexts, so the enum's
// order is shared by both arrays.
constexpr std::size_t flag(Step s) { return static_cast<std::size_t>(s); }

// RulesTest supplies the board `d` and the frame stepping. The helpers read the hint from three
// places that change at different moments: the step and bar, the flag on each card, and the marker
// objects.
class Tutorial : public RulesTest {
  protected:
    // Level `level` with the steps in `done` already seen.
    deck* start(int level, std::initializer_list<Step> done, const std::vector<card_plan>& cards,
                const std::vector<std::pair<int, int>>& stock) {
        // The profile is filled in before play, so the board starts with the flags in place: a
        // start with kBoardStepsDone already has ReadyForCheckTutorial false when play returns.
        // Steps not in `done` keep what SetUp left.
        DataManager::Data.CurrentLevel = level;
        DataManager::Data.Golds = 100000;
        for (Step s : done) DataManager::Data.Tutorials[flag(s)] = true;
        return play(deck::main_rule::chain, cards, stock);
    }
    TutorialScript& script() { return *d->tutorialScript; }
    // This name hides the base class's frame stepping, so the tests write RulesTest::step() when
    // they mean a frame.
    Step step() const { return d->IsTutorial(); }
    float bar_y() { return script().tutorialBar->anchored_position.y; }
    std::string text() { return script().tutorialText->text; }
    frontend::PlaySceneScript& scene() {
        return *d->game_object().get_component<frontend::PlaySceneScript>();
    }

    // Indices in cards_on_board of the active cards flagged for the tutorial, sorted.
    std::vector<int> marked() {
        // The walk goes upwards, so the result is already sorted and can be compared directly with
        // moves(). Empty slots and inactive cards are skipped, whatever their flag says.
        std::vector<int> out;
        for (std::size_t i = 0; i < d->cards_on_board.size(); ++i) {
            card* c = d->cards_on_board[i].get();
            if (c && c->game_object().active_self() && c->isTutorialHighlight)
                out.push_back(static_cast<int>(i));
        }
        return out;
    }
    // The objects the step's markers hang on.
    std::set<const pellavo::GameObject*> marker_parents() {
        // Being a set, it counts objects and not markers: two markers on one card would give one
        // entry.
        std::set<const pellavo::GameObject*> out;
        for (auto& m : script().markers())
            if (m) out.insert(&m->transform().parent()->game_object());
        return out;
    }
    std::vector<int> moves() {
        // Sorted because the comparison with marked() is one of vectors, where order counts.
        std::vector<int> m = d->CheckAllAvaibleMoves(*d->selected_card);
        std::sort(m.begin(), m.end());
        return m;
    }
    // Steps frame by frame until `pred` holds; the seconds it took (or -1 after `limit`).
    template <typename Pred>
    double until(Pred pred, double limit = 5) {
        // The condition is looked at before each frame, so one that already holds gives 0 and
        // steps nothing. Failure is -1, which is why callers check for >= 0 and not for a true
        // value.
        for (double t = 0; t < limit; t += pellavo::kFixedStep) {
            if (pred()) return t;
            RulesTest::step();
        }
        // The loop ends on a step, so the state after that last frame still needs one look.
        return pred() ? limit : -1;
    }
    double until_step(Step s, double limit = 5) {
        return until([&] { return step() == s; }, limit);
    }
    bool any_flag() const {
        const auto& f = DataManager::Data.Tutorials;
        return std::any_of(f.begin(), f.end(), [](bool b) { return b; });
    }
};

// Undo and MoreCard are left out, as they do not come from the periodic check. With all of these
// seen the check stays off, which leaves the undo tests undisturbed by other hints.
const std::initializer_list<Step> kBoardStepsDone = {Step::HowToPlay, Step::HowToWin, Step::FlipDeck,
                                                     Step::Wild,      Step::Web,      Step::SnakeKnife,
                                                     Step::Bomb,      Step::Up,       Step::Down};

}  // namespace

TEST(TutorialTexts, OneLinePerStepWithTheirApostrophes) {
    // Position matters: each text sits at its step's number, with an empty one first. In the last
    // two, the escape \x99 ends where it should only because the following "s" is no hex digit; a
    // letter from a to f there would be read as part of it.
    const char* const expected[] = {
        "",
        "Whoops. You can undo any action here!",
        "You may pay coins or watch an ad to add more cards to the deck!",
        "Tap on a card one digit higher or lower than the bottom card.",
        "Keep going! Get all the cards in the level to win.",
        "If you can't get any cards, flip one from the deck.",
        "If stuck, wild cards also count as any card!",
        "Play 2 cards to get this card!",
        "Find the Knife card to clear the Snake card!",
        "Get the bomb card before it explodes!",
        "Every time you flip a deck, this card\xE2\x80\x99s number will go up.",
        "Every time you flip a deck, this card\xE2\x80\x99s number will go down.",
    };
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(TutorialScript::tutorialTexts[i], expected[i]) << i;
    EXPECT_NE(TutorialScript::tutorialTexts[5].find("can't"), std::string_view::npos)
        << "a plain 0x27 apostrophe";
    // These two carry the curly apostrophe, three bytes in UTF-8, where text 5 has the plain one.
    // They look alike in an editor, so both kinds are pinned down.
    for (std::size_t i : {10u, 11u})
        EXPECT_NE(TutorialScript::tutorialTexts[i].find("card\xE2\x80\x99s"), std::string_view::npos) << i;
}

TEST_F(Tutorial, FirstLevelRepeatsHowToPlayAndRecordsNothing) {
    // On the 5: the 6 and the 4 can be played; after the 6 only the 7.
    start(1, {}, {at(0, 0, 6), at(1, 1, 4), at(2, 2, 9), at(3, 3, 7)}, {{0, 5}, {1, 2}, {2, 3}});
    ASSERT_GE(until_step(Step::HowToPlay), 0);
    EXPECT_EQ(text(), "Tap on a card one digit higher or lower than the bottom card.");
    EXPECT_EQ(marked(), moves());
    EXPECT_EQ(marked().size(), 2u);
    EXPECT_EQ(marker_parents().size(), 2u);
    EXPECT_TRUE(scene().ReadyForCheckTutorial);
    advance(0.5);
    EXPECT_FLOAT_EQ(bar_y(), TutorialScript::kShownY);

    // A card that is not marked leaves the hint up.
    tap_card(2);
    EXPECT_EQ(step(), Step::HowToPlay);
    tap_card(0);
    // Both timings below count from here.
    const double tapped = pellavo::time().time;
    EXPECT_FALSE(planned_card(0).isTutorialHighlight) << "the tapped card's flag is cleared";
    EXPECT_TRUE(script().markers().empty()) << "markers go at once";
    // Ending on level 1: 0.2 s, then a 0.4 s slide up, and only then None.
    advance(0.15);
    EXPECT_EQ(step(), Step::HowToPlay);
    EXPECT_FLOAT_EQ(bar_y(), TutorialScript::kShownY);
    // Now about 0.45 s after the tap: past the 0.2 s wait and some 0.25 s into the 0.4 s slide, so
    // the bar has left its shown height but the step has not changed yet.
    advance(0.3);
    EXPECT_EQ(step(), Step::HowToPlay) << "still sliding";
    EXPECT_GT(bar_y(), TutorialScript::kShownY);
    ASSERT_GE(until_step(Step::None, 1), 0);
    // Each wait counts the frame it starts in: 0.6 s less up to two frames.
    EXPECT_NEAR(pellavo::time().time - tapped, 0.6 - pellavo::kFixedStep, 0.02);
    EXPECT_FLOAT_EQ(bar_y(), TutorialScript::kHiddenY);
    ASSERT_GE(until_step(Step::HowToPlay, 3), 0);
    // 0.6 s of ending plus a 0.2 s check interval make 0.8 s; two frames of 1/60 s are allowed
    // for, so about 0.767 s is the earliest accepted.
    EXPECT_GE(pellavo::time().time - tapped, 0.8 - 2 * pellavo::kFixedStep)
        << "the check waits for the bar to be gone, then a whole interval";
    // Here marked() and moves() differ. The 6 is now the bottom card, so only the 7 can be played,
    // but ending the first hint cleared the flag of the tapped card alone.
    EXPECT_EQ(marked(), (std::vector<int>{index_of(1), index_of(3)}))
        << "the 7 now, and the 4 that kept its flag";
    EXPECT_FALSE(any_flag()) << "level 1 records nothing";

    // The 4 kept its flag from the first showing: tapping it ends this one too.
    tap_card(1);
    // The 4 does not fit on the 6, so the ending goes by the card's flag and not by whether the
    // card can be played.
    EXPECT_TRUE(script().ending());

    // Play the board out: HowToWin and Wild never come on level 1.
    std::set<Step> seen;
    // 600 frames are 10 s, time for more than forty check intervals. Looking before each frame
    // also catches a step that shows only briefly.
    for (int i = 0; i < 600; ++i) {
        seen.insert(step());
        RulesTest::step();
    }
    EXPECT_EQ(seen.count(Step::HowToWin), 0u);
    EXPECT_EQ(seen.count(Step::Wild), 0u);
}

TEST_F(Tutorial, FromLevelTwoHowToWinFollowsEvenWithoutAMoveAndTheStockEndsIt) {
    start(2, {}, {at(0, 0, 6), at(1, 1, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    ASSERT_GE(until_step(Step::HowToPlay), 0);
    tap_card(0);  // the 6: no move is left
    EXPECT_TRUE(DataManager::Data.Tutorials[flag(Step::HowToPlay)]) << "recorded at once";
    // Ending on level 2: 1 s, then the 0.4 s slide.
    advance(0.95);
    EXPECT_EQ(step(), Step::HowToPlay);
    EXPECT_FLOAT_EQ(bar_y(), TutorialScript::kShownY);
    // 0.95 s of the 1.4 s have gone, so about 0.45 s remain and 0.6 s is enough.
    ASSERT_GE(until_step(Step::None, 0.6), 0);
    EXPECT_GE(until_step(Step::HowToWin, 0.5), 0) << "at the next check";
    EXPECT_EQ(text(), "Keep going! Get all the cards in the level to win.");
    // The 9 does not fit on the 6, so this hint has nothing to mark and comes all the same.
    EXPECT_TRUE(moves().empty());
    EXPECT_TRUE(marked().empty());
    EXPECT_TRUE(script().markers().empty());

    // Nothing to tap on the board: the stock ends it and draws.
    const int left = d->deck_card_left;
    draw();
    EXPECT_EQ(d->deck_card_left, left - 1);
    EXPECT_TRUE(script().ending());
    EXPECT_TRUE(DataManager::Data.Tutorials[flag(Step::HowToWin)]);

    // A done step survives the application's restart.
    DataManager::reset();
    // FlipDeck was not completed here and must still read false, so a load that simply set every
    // flag would not pass.
    DataManager::Load();
    EXPECT_TRUE(DataManager::Data.Tutorials[flag(Step::HowToPlay)]);
    EXPECT_TRUE(DataManager::Data.Tutorials[flag(Step::HowToWin)]);
    EXPECT_FALSE(DataManager::Data.Tutorials[flag(Step::FlipDeck)]);
}

// The 4 keeps the flag of the first showing, untapped; "Keep going!" then marks nothing (no move),
// so the stock is the way on and the old flag must not hold it.
TEST_F(Tutorial, AFlagLeftFromAnEarlierShowingNeverHoldsTheStock) {
    start(2, {}, {at(0, 0, 6), at(1, 1, 4), at(2, 2, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    ASSERT_GE(until_step(Step::HowToPlay), 0);
    ASSERT_EQ(marked().size(), 2u);
    tap_card(0);  // the 6: no move is left
    ASSERT_GE(until_step(Step::HowToWin, 3), 0);
    EXPECT_TRUE(moves().empty());
    EXPECT_TRUE(script().markers().empty());
    ASSERT_FALSE(marked().empty()) << "the 4 keeps its flag";
    const int left = d->deck_card_left;
    draw();
    EXPECT_EQ(d->deck_card_left, left - 1);
    EXPECT_TRUE(script().ending());
}

TEST_F(Tutorial, AStockTapDuringHowToPlayWithAMarkedCardIsIgnored) {
    start(2, {}, {at(0, 0, 6), at(1, 1, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    ASSERT_GE(until_step(Step::HowToPlay), 0);
    const int left = d->deck_card_left;
    pellavo::tap_object(d->game_object());
    // The refusal shows why: the marker on the 6 shakes, then comes back to its card.
    ASSERT_EQ(script().markers().size(), 1u);
    const pellavo::Transform& marker = script().markers()[0]->transform();
    bool moved = false;
    for (int i = 0; i < 12; ++i) {
        RulesTest::step();
        moved = moved || marker.local_position() != pellavo::Vec3{0, 0, 0};
    }
    EXPECT_TRUE(moved);
    settle();
    EXPECT_EQ(d->deck_card_left, left);
    EXPECT_EQ(step(), Step::HowToPlay);
    EXPECT_EQ(marker.local_position(), (pellavo::Vec3{0, 0, 0})) << "and settles back";
}

TEST_F(Tutorial, TheLastStockCardBringsMoreCardNotFlipDeckAndItOutlastsTheEnding) {
    // Two cards to draw, then one: FlipDeck shows, its stock tap leaves the stalemate.
    start(2, {Step::HowToPlay, Step::HowToWin}, {at(0, 0, 9), at(1, 1, 11)}, {{0, 5}, {1, 2}, {2, 3}});
    // Neither the 9 nor the 11 fits on the 5, and the two earlier steps are seen, so the stock is
    // the next hint.
    ASSERT_GE(until_step(Step::FlipDeck), 0);
    EXPECT_EQ(marker_parents(), (std::set<const pellavo::GameObject*>{&d->game_object()})) << "on the stock";
    EXPECT_TRUE(marked().empty()) << "the stock is not a card";
    draw();
    ASSERT_EQ(d->deck_card_left, 2);
    // The stalemate might not be reached yet: with two left, FlipDeck may come back.
    if (step() == Step::None || step() == Step::FlipDeck) {
        // Returns at once if FlipDeck is already up.
        ASSERT_GE(until_step(Step::FlipDeck), 0);
    }
    draw();
    EXPECT_EQ(d->deck_card_left, 1);
    settle();
    EXPECT_TRUE(offers_shown());
    ASSERT_EQ(step(), Step::MoreCard);
    EXPECT_EQ(text(), "You may pay coins or watch an ad to add more cards to the deck!");
    EXPECT_TRUE(d->freeFiveCardButton->highlight->game_object().active_self());
    EXPECT_TRUE(d->freeThreeCardButton->highlight->game_object().active_self());
    // The FlipDeck ending that the stock tap started must not take the new hint down.
    advance(2.0);
    // On level 2 an ending takes 1 + 0.4 s, so after 2 s one left over from FlipDeck would have
    // closed the bar.
    EXPECT_EQ(step(), Step::MoreCard);
    EXPECT_FLOAT_EQ(bar_y(), TutorialScript::kShownY);
    // Showing a hint records nothing; the flag is set when EndTutorial starts the ending, before
    // the bar has gone.
    EXPECT_FALSE(DataManager::Data.Tutorials[flag(Step::MoreCard)]);

    d->EndTutorial();
    EXPECT_FALSE(d->freeFiveCardButton->highlight->game_object().active_self());
    EXPECT_FALSE(d->freeThreeCardButton->highlight->game_object().active_self());
    EXPECT_TRUE(DataManager::Data.Tutorials[flag(Step::MoreCard)]);
    EXPECT_GE(until_step(Step::None, 2), 0);
    EXPECT_FLOAT_EQ(bar_y(), TutorialScript::kHiddenY);
    // One card left and no move, FlipDeck done: the wild card is the hint now.
    advance(1.0);
    EXPECT_EQ(step(), Step::Wild);
}

namespace {

struct ObstacleCase {
    const char* name;
    Step step;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    card_plan (*make)(int col);
};

card_plan typed(card_plan c, card_class::card_type t) {
    c.type = t;
    return c;
}

// Every obstacle is a 9, which does not fit on the stock's 5, so its hint cannot depend on the
// card being playable. Snake and knife are separate rows that expect the same step.
const ObstacleCase kObstacles[] = {
    {"web", Step::Web, [](int col) { return obstacle_test::with(at(col, 0, 9), padlock::web, 2); }},
    {"bomb", Step::Bomb, [](int col) { return obstacle_test::with(at(col, 0, 9), padlock::bomb, 20); }},
    {"up", Step::Up, [](int col) { return obstacle_test::with(at(col, 0, 9), padlock::up); }},
    {"down", Step::Down, [](int col) { return obstacle_test::with(at(col, 0, 9), padlock::down); }},
    {"snake", Step::SnakeKnife,
     [](int col) { return typed(at(col, 0, 9), card_class::card_type::SnakeCard); }},
    {"knife", Step::SnakeKnife,
     [](int col) { return typed(at(col, 0, 9), card_class::card_type::KnifeCard); }},
};

}  // namespace

TEST_F(Tutorial, ObstacleHintsOnlyForFreeCardsWithAMarkerOnEach) {
    for (const ObstacleCase& c : kObstacles) {
        for (bool covered : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (covered ? " covered" : " free"));
            // The framework calls SetUp and TearDown once around the whole test. Calling them here
            // in this order gives each of the twelve passes a fresh board and profile, and leaves
            // the last board for the framework to take down.
            TearDown();
            SetUp();
            // With these four seen, an obstacle is the only hint left to find. Wild in particular
            // would otherwise come on a board without a move, and the covered case could not
            // expect None.
            std::vector<Step> done = {Step::HowToPlay, Step::HowToWin, Step::FlipDeck, Step::Wild};
            DataManager::Data.CurrentLevel = 2;
            for (Step s : done) DataManager::Data.Tutorials[flag(s)] = true;
            // Two obstacles and a plain 11, which must stay unmarked. The covering cards are added
            // behind them, so the obstacles keep plan indices 0 and 1.
            std::vector<card_plan> cards = {c.make(0), c.make(3), at(5, 1, 11)};
            if (covered) {
                cards.push_back(over(0, 2, 12));
                cards.push_back(over(3, 3, 12));
            }
            play(deck::main_rule::chain, cards, {{0, 5}, {1, 2}, {2, 3}, {3, 1}});
            // Long enough for at least four checks, so None means that they passed the cards over
            // and not that none has run.
            advance(1.0);
            if (covered) {
                EXPECT_EQ(step(), Step::None);
                EXPECT_TRUE(script().markers().empty());
                continue;
            }
            EXPECT_EQ(step(), c.step);
            EXPECT_EQ(text(), TutorialScript::tutorialTexts[flag(c.step)]);
            EXPECT_EQ(marked(), (std::vector<int>{index_of(0), index_of(1)}));
            EXPECT_EQ(marker_parents(), (std::set<const pellavo::GameObject*>{
                                            &planned_card(0).game_object(), &planned_card(1).game_object()}));
        }
    }
}

TEST_F(Tutorial, NoHintWhileAMoveRunsOrAfterTheBoard) {
    start(2, {}, {at(0, 0, 6), at(1, 1, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    d->player_can_move = false;
    advance(1.0);
    EXPECT_EQ(step(), Step::None);
    d->player_can_move = true;
    d->game_end = true;
    advance(1.0);
    EXPECT_EQ(step(), Step::None);
    d->game_end = false;
    // The same board gives its hint within the same second once both blocks are lifted, so the
    // silence before came from them.
    EXPECT_GE(until_step(Step::HowToPlay, 1), 0);
}

TEST_F(Tutorial, TheCheckRunsOnTheThirteenthFrameAfterTheLast) {
    start(2, kBoardStepsDone, {at(0, 0, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    int checks = 0;
    scene().ReadyForCheckTutorial = true;
    struct Counting : frontend::PlaySceneScript::TutorialHints {
        int* checks;
        explicit Counting(int* c) : checks(c) {}
        void check() override { ++*checks; }
        bool showing() const override { return false; }
    } counting(&checks);
    frontend::PlaySceneScript::TutorialHints* was = frontend::PlaySceneScript::tutorial_hints();
    frontend::PlaySceneScript::set_tutorial_hints(&counting);
    scene().elapsedTimeTutorial = 0;
    RulesTest::step(12);
    EXPECT_EQ(checks, 0) << "twelve frames make exactly 0.2 s, which does not exceed it";
    RulesTest::step();
    EXPECT_EQ(checks, 1);
    frontend::PlaySceneScript::set_tutorial_hints(was);
}

TEST_F(Tutorial, UndoHintWhenTheButtonFirstComesAndEndsWhenItGoes) {
    start(2, kBoardStepsDone, {at(0, 0, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    EXPECT_FALSE(scene().ReadyForCheckTutorial) << "every board step is done";
    draw();
    ASSERT_TRUE(d->undo_button->interactable);
    // The periodic check is off here, so this hint comes from the undo button itself becoming
    // usable.
    EXPECT_EQ(step(), Step::Undo);
    EXPECT_EQ(text(), "Whoops. You can undo any action here!");
    ASSERT_TRUE(script().highlightUndo);
    EXPECT_TRUE(script().highlightUndo->game_object().active_self());
    d->Update_undo_button(false);
    EXPECT_FALSE(script().highlightUndo->game_object().active_self());
    EXPECT_TRUE(script().ending());
    EXPECT_TRUE(DataManager::Data.Tutorials[flag(Step::Undo)]);
    EXPECT_GE(until_step(Step::None, 2), 0);
}

TEST_F(Tutorial, UndoStaysQuietWhileAHintShowsOrEnds) {
    start(2, {}, {at(0, 0, 6), at(1, 1, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    ASSERT_GE(until_step(Step::HowToPlay), 0);
    d->TriggerUndo({0, 0});
    EXPECT_EQ(step(), Step::HowToPlay);
    tap_card(0);
    ASSERT_TRUE(script().ending());
    d->TriggerUndo({0, 0});
    // The step stays HowToPlay until the bar is gone, so an ending hint still holds the place
    // against Undo.
    EXPECT_EQ(step(), Step::HowToPlay);
    // The highlight may not have been created at all, which counts as not shown.
    EXPECT_FALSE(script().highlightUndo && script().highlightUndo->game_object().active_self());
}

TEST_F(Tutorial, TheGoalsWindowsOkStartsTheChecks) {
    start(2, {}, {at(0, 0, 6), at(1, 1, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    d->show_goals_window_at_start_selected = show_goals_window_at_start::always;
    scene().ReadyForCheckTutorial = false;
    d->Restart(true);
    // A restart deals a new stock from the board stream; the first flip must fit the board.
    d->deck_cards[0] = new_card_class(0, 5);
    for (double t = 0; t < 5 && !d->first_landing_done(); t += pellavo::kFixedStep) RulesTest::step();
    advance(1.0);
    ASSERT_TRUE(d->goals_window_is_open);
    // The window has had time to open and the check is still off; only the OK button turns it on.
    EXPECT_FALSE(scene().ReadyForCheckTutorial);
    d->Goals_window_ok_button();
    EXPECT_TRUE(scene().ReadyForCheckTutorial);
    EXPECT_GE(until_step(Step::HowToPlay), 0);
}

TEST_F(Tutorial, APurchaseStartLeavesWildAndTheFreeTakeEndsIt) {
    start(2, {Step::HowToPlay, Step::HowToWin, Step::FlipDeck}, {at(0, 0, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    ASSERT_GE(until_step(Step::Wild), 0);
    EXPECT_EQ(marker_parents(), (std::set<const pellavo::GameObject*>{d->wildCardObj.get()}));
    advance(0.6);
    DataManager::Data.UsedFreeWildCard = true;
    pellavo::tap_object(*d->wildCardObj);
    RulesTest::step();
    EXPECT_EQ(step(), Step::Wild);
    EXPECT_FALSE(script().ending());
    // The store is not ready here: its failure message is closed as a player would.
    frontend::DialogInfo* message = frontend::top_dialog();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->press(message->main.empty() ? message->back : message->main));
    advance(0.6);
    EXPECT_FALSE(DataManager::IsShowDialog());
    DataManager::Data.UsedFreeWildCard = false;
    d->model_reread();  // the free take given back outside the inputs
    pellavo::tap_object(*d->wildCardObj);
    RulesTest::step();
    EXPECT_TRUE(script().ending());
    EXPECT_TRUE(DataManager::Data.Tutorials[flag(Step::Wild)]);
}

// The board wild card waits below the screen, taking no tap, until its lesson slides it in.
TEST_F(Tutorial, TheBoardWildCardStaysHiddenUntilItsLessonSlidesItIn) {
    auto on_screen = [&] { return d->wildCardObj->transform().position().y > -5.4f; };
    start(2, {Step::HowToPlay, Step::HowToWin, Step::FlipDeck}, {at(0, 0, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    EXPECT_FALSE(on_screen());
    EXPECT_FALSE(d->wild_card_out);
    // Tapped while hidden (as a stray automation tap could), it does nothing.
    pellavo::tap_object(*d->wildCardObj);
    RulesTest::step();
    EXPECT_FALSE(DataManager::Data.UsedFreeWildCard);
    EXPECT_FALSE(d->current_deck_card->card_type_selected == card_class::card_type::WildCard);

    ASSERT_GE(until_step(Step::Wild), 0);
    advance(0.6);
    EXPECT_TRUE(on_screen());
    EXPECT_NEAR(d->wildCardObj->transform().position().y, board::play_layout::wild_card.y, 1e-3f);
    EXPECT_NEAR(d->wildCardBox->anchored_position.y, wild_part::kWildBoxShownY, 1e-3f);
    // The card sits under its spot in the box, so placing it again keeps it there.
    const pellavo::Vec3 shown = d->wildCardObj->transform().position();
    d->RePostionWildCard();
    EXPECT_NEAR(d->wildCardObj->transform().position().x, shown.x, 1e-3f);
    EXPECT_NEAR(d->wildCardObj->transform().position().y, shown.y, 1e-3f);
    pellavo::tap_object(*d->wildCardObj);
    RulesTest::step();
    EXPECT_TRUE(DataManager::Data.UsedFreeWildCard) << "the free take";
}

TEST_F(Tutorial, PastItsLessonTheBoardWildCardIsOutFromTheStart) {
    start(3, {Step::Wild}, {at(0, 0, 9)}, {{0, 5}, {1, 2}, {2, 3}});
    advance(0.6);
    EXPECT_TRUE(d->wild_card_out);
    EXPECT_NEAR(d->wildCardObj->transform().position().y, board::play_layout::wild_card.y, 1e-3f);
}
