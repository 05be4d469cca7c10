// The board's side of the tutorial: the hooks the stock, card and offer taps call, the periodic
// check, and the hint bar and marker the play scene is built with.
#include "tutorial/tutorial_part.hpp"

#include "board/deck.hpp"
#include "frontend/play_scene_script.hpp"
#include "platform/render.hpp"
#include "platform/resources.hpp"
#include "platform/tween.hpp"
#include "tutorial/tutorial_script.hpp"

using namespace pellavo;

namespace {

constexpr int kCanvasOrder = 6;     // over the top bar, the undo panel and the offers; under dialogs
constexpr Vec2 kBarSize{1360, 80};  // all of it above the top at 80
constexpr float kTextSize = 34;
// Over its card and the cards beside it, under a card in flight.
constexpr int kMarkerOrder = 8;
constexpr float kPulseScale = 1.08f;
constexpr float kPulseSeconds = 0.45f;

// Each marker copy pulses on its own (a tween is not part of the template it was copied from).
class tutorial_marker_pulse : public Component {
  public:
    void start() override {
        tween::scale(transform(), kPulseScale, kPulseSeconds)
            ->set_loops(-1, LoopType::Yoyo)
            .set_ease(Ease::InOutSine)
            .set_target(&game_object());
    }
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<tutorial_marker_pulse>(*this);
    }
};

}  // namespace

TutorialStep tutorial_part::IsTutorial() {
    TutorialScript* t = tutorialScript.get();
    return t ? t->TutorialIndex : TutorialStep::None;
}

void tutorial_part::EndTutorial() {
    deck& d = self();
    if (IsTutorial() == TutorialStep::MoreCard) {
        for (int id : {1, 2})
            if (Image* h = d.offer_highlight(id).get()) h->game_object().set_active(false);
    }
    if (TutorialScript* t = tutorialScript.get()) t->EndTutorial();
}

void tutorial_part::set_tutorial_readiness() {
    attach_undo_highlight();
    if (auto* scene = self().game_object().get_component<frontend::PlaySceneScript>())
        scene->ReadyForCheckTutorial = TutorialScript::IsHaveTutorial();
}

void tutorial_part::TriggerMoreCard(Ref<Image> highlight1, Ref<Image> highlight2) {
    if (TutorialScript* t = tutorialScript.get()) t->TriggerMoreCard(highlight1, highlight2);
}

void tutorial_part::TriggerUndo(Vec2 position) {
    attach_undo_highlight();
    if (TutorialScript* t = tutorialScript.get()) t->TriggerUndo(position);
}

void tutorial_part::CheckTutorials() {
    deck& d = self();
    if (d.game_end || !d.player_can_move) return;
    if (TutorialScript* t = tutorialScript.get()) t->TriggerTutorials();
}

void tutorial_part::attach_undo_highlight() {
    TutorialScript* t = tutorialScript.get();
    Button* undo = self().undo_button.get();
    if (!t || t->highlightUndo || !undo) return;
    GameObject* mark = GameObject::create("highlightUndo", &undo->transform());
    auto* rt = mark->add_component<RectTransform>();
    rt->stretch();
    rt->set_offset_min({-14, -14});
    rt->set_offset_max({14, 14});
    auto* img = mark->add_component<Image>();
    img->sprite = load_sprite("Textures/UI/tutorial_ring");
    img->raycast_target = false;
    mark->set_active(false);
    t->highlightUndo = Ref<Image>(img);
}

namespace {
// The play scene's hints are the live board's tutorial steps.
class LiveBoardHints final : public frontend::PlaySceneScript::TutorialHints {
  public:
    void check() override {
        if (deck* d = deck::this_deck) d->CheckTutorials();
    }
    bool showing() const override {
        deck* d = deck::this_deck;
        return d && d->IsTutorial() != TutorialStep::None;
    }
};
}  // namespace

void tutorial_part::build_tutorial(Vec2 card_size) {
    GameObject* canvas = GameObject::create("tutorial");
    canvas->add_component<Canvas>()->sorting_order = kCanvasOrder;
    canvas->add_component<RectTransform>()->stretch();
    auto* script = canvas->add_component<TutorialScript>();

    // Top-anchored with its pivot on its top edge: at −8 it hangs just inside the screen, at 80
    // all of it is above.
    GameObject* bar = GameObject::create("tutorialBar", &canvas->transform());
    auto* bar_rt = bar->add_component<RectTransform>();
    bar_rt->place({0.5f, 1}, {0.5f, 1}, {0, TutorialScript::kHiddenY}, kBarSize);
    auto* panel = bar->add_component<Image>();
    // Opaque: it covers the middle of the top bar while it shows.
    panel->sprite = load_sprite("Textures/UI/button_blue");
    panel->type = Image::Type::sliced;
    panel->slice_border = 36;
    panel->color = Color(0.55f, 0.6f, 0.75f, 1);
    // The bar only tells: taps go through to the cards under it.
    panel->raycast_target = false;

    GameObject* line = GameObject::create("tutorialText", &bar->transform());
    auto* line_rt = line->add_component<RectTransform>();
    line_rt->stretch();
    line_rt->set_offset_min({24, 4});
    line_rt->set_offset_max({-24, -4});
    auto* text = line->add_component<Text>();
    text->font_size = kTextSize;
    text->bold = true;
    text->color = Color::white();
    text->outline = Color(0, 0, 0, 0.6f);

    // The marker: a ring around the card with a hand pointing at it, pulsing.
    GameObject* tpl = GameObject::create("highLightTemplate");
    auto* sr = tpl->add_component<SpriteRenderer>();
    sr->sprite = load_sprite("Textures/UI/tutorial_marker");
    sr->size = card_size * TutorialScript::kMarkerScale;
    sr->sorting_order = kMarkerOrder;
    tpl->add_component<tutorial_marker_pulse>();
    tpl->set_active(false);

    script->tutorialBar = Ref<RectTransform>(bar_rt);
    script->tutorialText = Ref<Text>(text);
    script->highLightTemplate = Ref<GameObject>(tpl);
    tutorialScript = Ref<TutorialScript>(script);

    // The scene's check reaches whichever board is live.
    static LiveBoardHints hints;
    frontend::PlaySceneScript::set_tutorial_hints(&hints);
}
