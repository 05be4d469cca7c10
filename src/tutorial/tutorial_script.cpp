/*
 * Runs the hint bar as a small state machine kept in TutorialIndex and ending_step_. The periodic
 * search or a call from the board raises a step, which marks its objects, sets the text and slides
 * the bar in. EndTutorial removes the markers at once, then a routine waits, slides the bar out
 * and only then sets TutorialIndex back to None, so the search finds nothing new until the bar has
 * gone. Each delayed stage checks both fields again, because a stalemate may have taken the bar
 * over meanwhile.
 */
#include "tutorial/tutorial_script.hpp"

#include <cstddef>

#include "board/deck.hpp"
#include "platform/render.hpp"
#include "platform/tween.hpp"
#include "profile/data_manager.hpp"

using namespace pellavo;

// Written with \u2019 so no editor straightens the quotes in the last two.
const std::array<std::string_view, 12> TutorialScript::tutorialTexts = {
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
    "Every time you flip a deck, this card\u2019s number will go up.",
    "Every time you flip a deck, this card\u2019s number will go down.",
};

namespace {

// The step's numeric value is the index into the profile's flags, as it is into tutorialTexts, so
// reordering the enum would mismatch both.
bool done(TutorialStep step) { return DataManager::Data.Tutorials[static_cast<std::size_t>(step)]; }
bool first_level() { return DataManager::Data.CurrentLevel <= 1; }

// Free, still on the board, and matching `want`.
template <typename Want>
std::vector<card*> free_cards_where(deck& d, Want want) {
    std::vector<card*> out;
    for (auto& r : d.GetCardsOnBoard()) {
        card* c = r.get();
        if (c && c->game_object().active_self() && c->This_card_is_free() && want(*c)) out.push_back(c);
    }
    return out;
}

std::vector<card*> free_with(deck& d, card::padlock_model model) {
    return free_cards_where(d, [model](const card& c) { return c.padlock_model_selected == model; });
}

}  // namespace

bool TutorialScript::IsHaveTutorial() {
    for (int i = static_cast<int>(TutorialStep::HowToPlay); i <= static_cast<int>(TutorialStep::Down); ++i)
        if (!done(static_cast<TutorialStep>(i))) return true;
    return false;
}

void TutorialScript::TriggerTutorials() {
    // A step that is ending still has its index here, so it blocks the search as well.
    if (TutorialIndex != TutorialStep::None) return;
    for (int i = static_cast<int>(TutorialStep::HowToPlay); i <= static_cast<int>(TutorialStep::Down); ++i) {
        // The done flag is tested first because a trigger that fires is not a mere query: it has
        // already marked its cards and shown the bar. Steps are tried in enum order and the first
        // to fire wins, so at most one starts per check.
        if (done(static_cast<TutorialStep>(i)) || !IsTrigger(i)) continue;
        TutorialIndex = static_cast<TutorialStep>(i);
        return;
    }
}

bool TutorialScript::IsTrigger(int index) {
    bool fired = false;
    switch (static_cast<TutorialStep>(index)) {
        case TutorialStep::HowToPlay:
            fired = IsTriggerHowToPlay();
            break;
        case TutorialStep::HowToWin:
            fired = IsTriggerHowToWin();
            break;
        case TutorialStep::FlipDeck:
            fired = IsTriggerFlipDeck();
            break;
        case TutorialStep::Wild:
            fired = IsTriggerWildCard();
            break;
        case TutorialStep::Web:
            fired = IsTriggerWeb();
            break;
        case TutorialStep::SnakeKnife:
            fired = IsTriggerKnifeSnake();
            break;
        case TutorialStep::Bomb:
            fired = IsTriggerBomb();
            break;
        case TutorialStep::Up:
            fired = IsTriggerUp();
            break;
        case TutorialStep::Down:
            fired = IsTriggerDown();
            break;
        default:
            return false;
    }
    if (fired) show(static_cast<TutorialStep>(index));
    return fired;
}

// Empty means either that no move exists or that there is no board or selected card. The flip and
// wild triggers read both cases as being stuck.
std::vector<card*> TutorialScript::current_moves() {
    std::vector<card*> out;
    deck* d = deck::this_deck;
    if (!d || !d->selected_card) return out;
    for (int i : d->CheckAllAvaibleMoves(*d->selected_card))
        if (card* c = d->GetCardByIndex(i)) out.push_back(c);
    return out;
}

bool TutorialScript::IsTriggerHowToPlay() {
    // Its text teaches the chain rule: a pairing board (a level started straight from the
    // command line on a new profile) would show it over cards it does not describe, and hold the
    // stock meanwhile.
    deck* d = deck::this_deck;
    if (!d || d->main_rule_selected != deck::main_rule::chain) return false;
    const std::vector<card*> moves = current_moves();
    if (moves.empty()) return false;
    hightlightCardList(moves);
    return true;
}

// Fires at the first check after HowToPlay is done, even with no move to mark. It then shows only
// its text and, having no markers, does not hold the stock.
bool TutorialScript::IsTriggerHowToWin() {
    if (!done(TutorialStep::HowToPlay)) return false;
    hightlightCardList(current_moves());
    return true;
}

bool TutorialScript::IsTriggerFlipDeck() {
    deck* d = deck::this_deck;
    if (!d || d->deck_card_left < 2 || !current_moves().empty()) return false;
    highlight_object(d->game_object());
    return true;
}

bool TutorialScript::IsTriggerWildCard() {
    deck* d = deck::this_deck;
    // Being stuck raises FlipDeck first; only once that is done, and past the first level, does
    // the same situation lead to the wild card.
    if (!d || first_level() || !done(TutorialStep::FlipDeck) || !current_moves().empty()) return false;
    if (GameObject* wild = d->wildCardObj.get()) highlight_object(*wild);
    d->ShowWildCard();
    return true;
}

bool TutorialScript::IsTriggerWeb() {
    deck* d = deck::this_deck;
    if (!d) return false;
    const std::vector<card*> cards = free_with(*d, card::padlock_model::web);
    // An empty list marks nothing, so marking before the test is harmless. The triggers below
    // follow the same pattern.
    hightlightCardList(cards);
    return !cards.empty();
}

bool TutorialScript::IsTriggerKnifeSnake() {
    deck* d = deck::this_deck;
    if (!d) return false;
    // One free card of either kind is enough to raise the step; the pair need not be free
    // together.
    const std::vector<card*> cards = free_cards_where(*d, [](const card& c) {
        return c.card_type_selected == card_class::card_type::KnifeCard ||
               c.card_type_selected == card_class::card_type::SnakeCard;
    });
    hightlightCardList(cards);
    return !cards.empty();
}

bool TutorialScript::IsTriggerBomb() {
    deck* d = deck::this_deck;
    if (!d) return false;
    const std::vector<card*> cards = free_with(*d, card::padlock_model::bomb);
    hightlightCardList(cards);
    return !cards.empty();
}

bool TutorialScript::IsTriggerUp() {
    deck* d = deck::this_deck;
    if (!d) return false;
    const std::vector<card*> cards = free_with(*d, card::padlock_model::up);
    hightlightCardList(cards);
    return !cards.empty();
}

bool TutorialScript::IsTriggerDown() {
    deck* d = deck::this_deck;
    if (!d) return false;
    const std::vector<card*> cards = free_with(*d, card::padlock_model::down);
    hightlightCardList(cards);
    return !cards.empty();
}

void TutorialScript::hightlightCardList(const std::vector<card*>& cards) {
    for (card* c : cards) {
        // EndTutorial does not clear this flag, which is why stock_holders also asks marks whether
        // a marker is really there.
        c->isTutorialHighlight = true;
        highlight_object(c->game_object());
    }
}

void TutorialScript::highlight_object(GameObject& parent) {
    GameObject* tpl = highLightTemplate.get();
    if (!tpl) return;
    GameObject* copy = GameObject::instantiate(*tpl, &parent.transform());
    copy->transform().set_local_position({0, 0, 0});
    // A board card draws on a child and the template fits it; the stock and the wild card draw
    // on the object itself, the wild card larger, and the marker fits what they draw.
    const SpriteRenderer* under = parent.get_component<SpriteRenderer>();
    // An object drawn at 2 by 3 gets a marker of 2.9 by 4.35. With no renderer or a zero size on
    // the parent, the copy keeps the template's size.
    if (auto* sr = copy->get_component<SpriteRenderer>(); sr && under && under->size != Vec2{})
        sr->size = under->size * kMarkerScale;
    copy->set_active(true);
    highlightList.emplace_back(copy);
}

bool TutorialScript::marks(const GameObject& g) const {
    for (const auto& m : highlightList)
        if (const GameObject* o = m.get(); o && o->transform().parent() == &g.transform()) return true;
    return false;
}

std::vector<const card*> TutorialScript::stock_holders() const {
    std::vector<const card*> out;
    // TutorialIndex still names the step while it ends, but EndTutorial has emptied highlightList
    // by then, so the stock is released at once and not after the bar's slide.
    if (TutorialIndex != TutorialStep::HowToPlay && TutorialIndex != TutorialStep::HowToWin) return out;
    deck* d = deck::this_deck;
    if (!d) return out;
    // Only a card this showing marks holds: a flag left from an earlier one has no marker.
    for (const auto& r : d->GetCardsOnBoard())
        if (const card* c = r.get();
            c && c->game_object().active_self() && c->isTutorialHighlight && marks(c->game_object()))
            out.push_back(c);
    return out;
}

void TutorialScript::pulse_markers() {
    // The markers already swell and shrink while they show: a shake on top says "this first".
    for (const auto& m : highlightList)
        if (GameObject* o = m.get()) {
            // A second refused tap can come in the middle of a shake. Going back to the resting
            // place set in highlight_object makes the new shake start from there and not from an
            // offset.
            o->transform().set_local_position({0, 0, 0});
            tween::shake_position(o->transform(), kRefusedShakeSeconds, kRefusedShakeStrength)->set_target(o);
        }
}

// Changes only the text and the bar. The caller sets TutorialIndex; for the periodic steps that
// happens after the trigger has returned.
void TutorialScript::show(TutorialStep step) {
    if (Text* t = tutorialText.get()) t->text = std::string(tutorialTexts[static_cast<std::size_t>(step)]);
    slide_bar(kShownY);
}

void TutorialScript::slide_bar(float y) {
    RectTransform* bar = tutorialBar.get();
    if (!bar) return;
    // A new slide replaces one under way (a stalemate hint arriving while the bar goes up).
    kill_tweens(bar->game_object());
    tween::move_anchored(*bar, {bar->anchored_position.x, y}, kSlideSeconds)->set_target(&bar->game_object());
}

void TutorialScript::TriggerUndo(Vec2) {
    // Dropped, not queued, while another step shows or is ending, unlike a stalemate, which takes
    // over.
    if (TutorialIndex != TutorialStep::None) return;
    if (Image* h = highlightUndo.get()) h->game_object().set_active(true);
    TutorialIndex = TutorialStep::Undo;
    show(TutorialStep::Undo);
}

void TutorialScript::TriggerMoreCard(Ref<Image> highlight1, Ref<Image> highlight2) {
    if (Image* h = highlight1.get()) h->game_object().set_active(true);
    if (Image* h = highlight2.get()) h->game_object().set_active(true);
    TutorialIndex = TutorialStep::MoreCard;
    // An ending under way belongs to the step replaced: it stops before it touches the bar.
    ending_step_ = TutorialStep::None;
    show(TutorialStep::MoreCard);
}

void TutorialScript::EndTutorial() {
    // A second call during an ending does nothing; otherwise two finish routines would run for one
    // step.
    if (TutorialIndex == TutorialStep::None || ending()) return;
    const TutorialStep step = TutorialIndex;
    if (Image* h = highlightUndo.get()) h->game_object().set_active(false);
    for (auto& m : highlightList)
        if (GameObject* g = m.get()) GameObject::destroy(g);
    highlightList.clear();
    // On the first level the step is not recorded as done, so a later check can raise it again,
    // and the bar also leaves sooner, after 0.2 seconds instead of 1.
    if (!first_level()) {
        DataManager::Data.Tutorials[static_cast<std::size_t>(step)] = true;
        DataManager::Save();
    }
    // Set before the routine starts, since finish goes on only while this still equals its step.
    ending_step_ = step;
    start_routine(*this, finish(step, first_level() ? 0.2f : 1.0f));
}

Routine TutorialScript::finish(TutorialStep step, float wait) {
    co_await wait_seconds(wait);
    // Replaced meanwhile (a stalemate right after the tap that ended this step): the bar and the
    // step now belong to the new one.
    if (TutorialIndex != step || ending_step_ != step) co_return;
    RectTransform* bar = tutorialBar.get();
    // With no bar there is no slide whose completion could reset the state, so it is reset here;
    // otherwise the step would count as showing for good.
    if (!bar) {
        TutorialIndex = TutorialStep::None;
        ending_step_ = TutorialStep::None;
        co_return;
    }
    // The slide in may still be running: it takes 0.4 seconds, and the wait on the first level is
    // only 0.2.
    kill_tweens(bar->game_object());
    // The callback runs after this routine has moved on, so it holds a Ref and tests it instead of
    // relying on the component still being there.
    Ref<TutorialScript> self(this);
    tween::move_anchored(*bar, {bar->anchored_position.x, kHiddenY}, kSlideSeconds)
        ->set_target(&bar->game_object())
        .on_complete([self, step] {
            TutorialScript* s = self.get();
            // Checked once more because a stalemate can also arrive during the slide out, and
            // resetting then would wipe the new step.
            if (!s || s->TutorialIndex != step || s->ending_step_ != step) return;
            s->TutorialIndex = TutorialStep::None;
            s->ending_step_ = TutorialStep::None;
        });
}
