/*
 * Builds a small card table: a face-down stock, five cards dealt from it into a row, and a canvas
 * with a title, a progress bar, a hint and a redeal button. Loading the scene runs one builder,
 * which creates the objects and queues one tween sequence per dealt card: wait, lift, fly, turn
 * face up, unlock. Cards start locked, and the end of that sequence hands them over to taps, which
 * then run their own turn. The bar has no link to the cards; it runs for a duration computed from
 * the same timing constants.
 */
#include "app/demo_scene.hpp"

#include <array>
#include <string>

#include "platform/object.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"
#include "platform/ui_build.hpp"

namespace pellavo::app {

namespace {

constexpr Vec2 kCardSize{1.5f, 2.1f};
constexpr Vec3 kStock{-6.6f, -0.2f, 0};
// Equal to the y of kStock, so the dealt row lines up with the stock.
constexpr float kRowY = -0.2f;
constexpr float kTableZ = 10;  // far behind everything

// Suit, rank of the dealt faces: a spread of suits, colours, pips and court cards.
constexpr std::array<std::array<int, 2>, 5> kFaces{{{3, 0}, {1, 12}, {2, 6}, {0, 9}, {3, 11}}};

std::string face_path(int suit, int rank) {
    return "Textures/Cards/face_" + std::to_string(suit) + "_" + std::to_string(rank);
}

// A card taps over: it jumps a little and turns 180 degrees about y, showing the other side.
class DemoCard final : public Component {
  public:
    Ref<GameObject> pivot;  // turns about y; carries the face and, back to back, the back
    // Starts true and is cleared by the last step of the deal, so a tap cannot start a second turn
    // while the deal is still moving the card. The leftover stock cards are never dealt and stay
    // locked.
    bool busy = true;       // while dealing or turning
    bool face_up = false;

    // The turn adds 180 degrees to the pivot's current angle, so the same code shows the back or
    // the face. Setting busy first makes further taps do nothing until the closing callback; two
    // overlapping turns would leave the pivot at an angle that face_up doesn't describe.
    void on_tap() override {
        if (busy || !pivot) return;
        busy = true;
        Transform& t = transform();
        auto seq = tween::sequence();
        // The jump ends at the position it starts from, so repeated taps don't shift the card
        // along the row.
        seq->append(tween::jump(t, t.position(), 0.6f, 1, 0.45f));
        seq->join(tween::rotate_local(pivot->transform(), {0, 180, 0}, 0.45f, RotateMode::LocalAxisAdd)
                      ->set_ease(Ease::InOutSine)
                      .shared_from_this());
        // The callback runs 0.45 s later, when the card may be gone, so it holds a Ref and checks
        // it instead of capturing this.
        Ref<DemoCard> self(this);
        seq->append_callback([self] {
            if (!self) return;
            self->busy = false;
            self->face_up = !self->face_up;
        });
        seq->set_target(&game_object());
    }
};

// One card: the root takes taps and moves; "pivot" turns; "face" and "back" are back to back.
GameObject* make_card(const std::string& name, const std::string& face, Vec3 at, bool tappable) {
    // Movement and turning sit on separate objects: the root can fly and spin about z while the
    // pivot turns about y, without either tween writing the other's rotation. The caller gets the
    // root and reaches the pivot through DemoCard.
    GameObject* card = GameObject::create(name);
    card->transform().set_position(at);
    auto* dc = card->add_component<DemoCard>();
    // Without a collider the card has no area for a tap to hit, which is how the leftover stock
    // cards are made inert.
    if (tappable) card->add_component<BoxCollider2D>()->size = kCardSize;

    GameObject* pivot = GameObject::create("pivot", &card->transform());
    pivot->transform().set_local_euler_angles({0, 180, 0});  // starts face down
    dc->pivot = pivot;

    GameObject* f = GameObject::create("face", &pivot->transform());
    auto* fs = f->add_component<SpriteRenderer>();
    fs->sprite = load_sprite(face);
    fs->size = kCardSize;
    fs->alpha_mode = SpriteRenderer::AlphaMode::highlight;
    fs->color = Color(1, 1, 1, 0);  // no highlight

    GameObject* b = GameObject::create("back", &pivot->transform());
    // Half a turn against the face: with the pivot at 180 the back totals 360 and looks at the
    // camera while the face looks away. Adding 180 to the pivot swaps them.
    b->transform().set_local_euler_angles({0, 180, 0});
    auto* bs = b->add_component<SpriteRenderer>();
    bs->sprite = load_sprite("Textures/Cards/back_0");
    bs->size = kCardSize;
    return card;
}

using ui_build::rect;
using ui_build::text;

// deal_seconds must be the length of the whole deal, up to the end of the last card's turn, or the
// bar fills too early or too late.
void build_ui(float deal_seconds) {
    GameObject* canvas = GameObject::create("UI");
    canvas->add_component<Canvas>();
    canvas->add_component<RectTransform>()->stretch();

    GameObject* title = GameObject::create("Title", &canvas->transform());
    rect(title, {0.5f, 1}, {0.5f, 1}, {0, -36}, {1200, 130});
    auto* tt = text(title, "Pellavo", 104, true, Color::rgb8(255, 244, 214));
    tt->outline = Color::rgb8(40, 24, 8, 200);

    // Fills as the cards go out.
    GameObject* bar = GameObject::create("DealBar", &canvas->transform());
    rect(bar, {0.5f, 1}, {0.5f, 1}, {0, -178}, {520, 14});
    auto* bar_bg = bar->add_component<Image>();
    bar_bg->color = Color(0, 0, 0, 0.35f);
    bar_bg->raycast_target = false;
    GameObject* fill = GameObject::create("Fill", &bar->transform());
    fill->add_component<RectTransform>()->stretch();
    auto* fi = fill->add_component<Image>();
    fi->color = Color::rgb8(240, 196, 80);
    fi->type = Image::Type::filled;
    fi->fill_method = Image::FillMethod::horizontal;
    fi->fill_amount = 0;
    // Neither bar image takes part in raycasts, so the bar doesn't catch taps.
    fi->raycast_target = false;
    tween::fill(*fi, 1, deal_seconds)->set_ease(Ease::Linear).set_target(fill);

    GameObject* hint = GameObject::create("Hint", &canvas->transform());
    rect(hint, {0.5f, 0}, {0.5f, 0}, {0, 64}, {1200, 60});
    auto* ht = text(hint, "Tap a card to turn it over", 36, false, Color::rgb8(235, 240, 225));
    ht->outline = Color(0, 0, 0, 0.5f);

    GameObject* button = GameObject::create("DealAgain", &canvas->transform());
    rect(button, {1, 0}, {1, 0}, {-56, 48}, {300, 96});
    auto* bi = button->add_component<Image>();
    bi->sprite = load_sprite("Textures/UI/button_green");
    bi->type = Image::Type::sliced;
    bi->slice_border = 40;
    // The listener captures nothing, so it holds no pointer into the scene that the load replaces.
    button->add_component<Button>()->add_listener([] { load_scene(kDemoScene); });
    GameObject* label = GameObject::create("Label", &button->transform());
    label->add_component<RectTransform>()->stretch();
    auto* lt = text(label, "Deal again", 38, true, Color::white());
    lt->outline = Color(0, 0.2f, 0, 0.45f);
}

void build_demo() {
    GameObject* table = GameObject::create("Table");
    table->transform().set_position({0, 0, kTableZ});
    auto* ts = table->add_component<SpriteRenderer>();
    ts->sprite = load_sprite("Textures/UI/table_0");
    // Reference size divided by units per world gives the table's size in world units, enough to
    // cover the whole reference view.
    ts->size = {Camera::kReferenceWidth / Camera::kUnitsPerWorld,
                Camera::kReferenceHeight / Camera::kUnitsPerWorld};
    ts->sorting_order = -10;

    // What is left in the stock after the deal: two cards face down, a little offset.
    for (int i = 0; i < 2; ++i) {
        // Smaller z is nearer the camera: these two lie at 0.5 and 0.49, behind the waiting cards
        // at about -0.1.
        Vec3 at = kStock + Vec3{-0.05f * i, 0.05f * i, 0.5f - 0.01f * i};
        make_card("stock_" + std::to_string(i), face_path(0, i), at, false);
    }
    GameObject* label = GameObject::create("StockLabel");
    // A card reaches 1.05 below its centre, so 1.45 puts the label 0.4 under the stock's lower
    // edge.
    label->transform().set_position({kStock.x, kStock.y - 1.45f, 0});
    auto* lt = text(label, "Stock", 30, true, Color::rgb8(235, 240, 225, 220));
    lt->outline = Color(0, 0, 0, 0.4f);

    const float kFirst = 0.3f, kGap = 0.18f, kFly = 0.55f, kTurn = 0.3f;
    for (int i = 0; i < static_cast<int>(kFaces.size()); ++i) {
        // Undealt cards wait on the stock, the next to go on top (nearest the camera).
        Vec3 start = kStock + Vec3{0.1f, 0.1f, -0.1f + 0.01f * i};
        // Centres run from -3.3 to 5.7 in steps of 2.25; with cards 1.5 wide, that leaves gaps of
        // 0.75.
        Vec3 target{-3.3f + 2.25f * i, kRowY, 0};
        GameObject* card =
            make_card("card_" + std::to_string(i), face_path(kFaces[i][0], kFaces[i][1]), start, true);
        auto* dc = card->get_component<DemoCard>();
        Ref<DemoCard> ref(dc);

        auto seq = tween::sequence();
        // Each card has its own sequence, and only this delay staggers them: 0.3 s for the first,
        // 1.02 s for the fifth. A flight lasts longer than the gap, so several cards are in the
        // air at once.
        seq->append_interval(kFirst + kGap * i);
        // Flying cards pass in front of the ones already dealt.
        seq->append_callback([ref] {
            if (ref) ref->transform().set_position(ref->transform().position() + Vec3{0, 0, -1});
        });
        seq->append(
            tween::move(card->transform(), target, kFly)->set_ease(Ease::OutCubic).shared_from_this());
        // Joined to the flight, a full spin about z that brings the card in upright. FastBeyond360
        // is needed because 360 degrees is otherwise the same orientation as 0.
        seq->join(tween::rotate_local(card->transform(), {0, 0, 360}, kFly, RotateMode::FastBeyond360)
                      ->set_ease(Ease::OutCubic)
                      .shared_from_this());
        seq->append(tween::rotate_local(dc->pivot->transform(), {0, 180, 0}, kTurn, RotateMode::LocalAxisAdd)
                        ->set_ease(Ease::InOutSine)
                        .shared_from_this());
        const bool glows = i == static_cast<int>(kFaces.size()) - 1;
        // Unlocks the card only after its turn has finished, with face_up matching what the pivot
        // now shows.
        seq->append_callback([ref, glows] {
            if (!ref) return;
            ref->busy = false;
            ref->face_up = true;
            // The last card glows like a hinted card: its face's alpha is a highlight amount.
            if (glows && ref->pivot)
                if (Transform* f = ref->pivot->transform().find("face"))
                    if (auto* sr = f->game_object().get_component<SpriteRenderer>())
                        tween::fade(*sr, 0.7f, 0.8f)
                            ->set_ease(Ease::InOutSine)
                            .set_loops(-1, LoopType::Yoyo)
                            .set_target(&f->game_object());
        });
        seq->set_target(card);
    }
    // The last card's delay plus its flight and turn: 0.3 + 0.18 * 4 + 0.55 + 0.3 = 1.87 s. A new
    // step in the sequence that takes time has to be added here too.
    build_ui(kFirst + kGap * (kFaces.size() - 1) + kFly + kTurn);
}

}  // namespace

void register_demo_scene() { register_scene(kDemoScene, build_demo); }

}  // namespace pellavo::app
