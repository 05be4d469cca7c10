// Building the play scenes from their content files.
#include "board/play_scene.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "board/board_keys.hpp"
#include "board/card_drag.hpp"
#include "board/play_hud.hpp"
#include "frontend/play_scene_script.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"
#include "profile/constants.hpp"

using namespace pellavo;

namespace board {

namespace {

// Turns loaded scene designs into live play scenes and remembers which designs are in use.
// register_play_scenes reads and checks the scene files, then registers one builder for each
// design; when such a builder runs, build_play_scene makes the objects and adds the deck last,
// passing it a callback that fills in the design values and references to those objects. Two
// globals carry state between the calls: the design built last and the list registered last. A
// folder given through set_content_dir counts only for later content_dir calls, so it has to be
// set before scenes are registered from the default folder.
std::shared_ptr<const scene_design> g_active;
// Replaced as a whole at the end of a successful registration; a failed one leaves the former list
// standing.
std::vector<std::shared_ptr<const scene_design>> g_loaded;

std::string card_path(const std::string& leaf) { return "Textures/Cards/" + leaf; }

// The pile, the travelling card and the ghost pass an empty sprite: size and order are fixed here,
// while the picture is left for later.
SpriteRenderer* add_card_sprite(GameObject* g, const Sprite& s, int order = 0) {
    auto* sr = g->add_component<SpriteRenderer>();
    sr->sprite = s;
    sr->size = play_layout::card_size;
    sr->sorting_order = order;
    return sr;
}

// The booster bar (bottom right, under the thumb), the row of earned wild cards (bottom left,
// beside the stock) and the board wild card (left of the board, with its price under it).
struct play_extras {
    GameObject* bonus_container = nullptr;
    GameObject* bonus_button_obj = nullptr;
    wild_card_deck* wild_row = nullptr;
    GameObject* wild_card = nullptr;
};

// Returns plain pointers for build_play_scene to hand to the deck. The booster button and the wild
// card slot are made as inactive templates, while the board wild card is a live object.
play_extras build_play_extras() {
    play_extras e;
    GameObject* bar = GameObject::create("bonus_bar");
    // One above the top bar's canvas, which has order 1, so the boosters draw over it where the
    // two meet.
    bar->add_component<Canvas>()->sorting_order = 2;
    bar->add_component<RectTransform>()->stretch();
    GameObject* container = GameObject::create("bonus_container", &bar->transform());
    // Anchored to the lower right corner with a centred pivot: centre (-360, 130) and size 620 x
    // 150 cover x from -670 to -50 and y from 55 to 205, measured from that corner.
    container->add_component<RectTransform>()->place({1, 0}, {0.5f, 0.5f}, play_layout::bonus_bar,
                                                     {620, 150});
    e.bonus_container = container;

    GameObject* tpl = GameObject::create("bonus_button", &container->transform());
    tpl->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {132, 132});
    auto* face = tpl->add_component<Image>();
    face->sprite = load_sprite("Textures/UI/button_round_blue");
    face->preserve_aspect = true;
    tpl->add_component<Button>();
    auto* b = tpl->add_component<bonus_button>();
    GameObject* icon = GameObject::create("icon", &tpl->transform());
    icon->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {104, 104});
    auto* icon_img = icon->add_component<Image>();
    icon_img->preserve_aspect = true;
    // The picture lies over the round face; as it is no tap target itself, a tap on it falls
    // through to the face.
    icon_img->raycast_target = false;
    b->icon = icon_img;
    GameObject* select = GameObject::create("select_icon", &tpl->transform());
    // At 150 against the face's 132, the ring shows 9 units beyond the button on each side.
    select->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {150, 150});
    auto* ring = select->add_component<Image>();
    ring->sprite = load_sprite("Textures/UI/selection");
    ring->raycast_target = false;
    select->set_active(false);
    b->select_icon = select;
    GameObject* count = GameObject::create("quantity", &tpl->transform());
    // Centred 14 units inside the button's upper right corner, the 70 x 44 badge reaches 21 units
    // past the right edge and 8 past the top.
    count->add_component<RectTransform>()->place({1, 1}, {0.5f, 0.5f}, {-14, -14}, {70, 44});
    auto* pill = count->add_component<Image>();
    pill->sprite = load_sprite("Textures/UI/board_panel");
    pill->type = Image::Type::sliced;
    // Half the badge's height of 44, so the rounded ends keep their shape and the middle takes the
    // stretching. Change it together with the height.
    pill->slice_border = 22;
    pill->color = Color::rgb8(214, 60, 40);
    pill->raycast_target = false;
    GameObject* count_label = GameObject::create("label", &count->transform());
    count_label->add_component<RectTransform>()->stretch();
    auto* count_text = count_label->add_component<Text>();
    count_text->font_size = 30;
    count_text->bold = true;
    b->quantity_text = count_text;
    // Switched off once its children are in place, so the template itself is neither drawn nor
    // tapped.
    tpl->set_active(false);
    e.bonus_button_obj = tpl;

    GameObject* row = GameObject::create("wild_card_deck");
    row->transform().set_position(play_layout::wild_row);
    auto* deck_row = row->add_component<wild_card_deck>();
    GameObject* slot = GameObject::create("wild_card_template");
    auto* slot_sr = slot->add_component<SpriteRenderer>();
    slot_sr->size = play_layout::card_size * play_layout::wild_row_scale;
    slot_sr->sorting_order = 2;
    // Same size as the sprite, 0.825 x 1.155 units, so the tap area matches the drawn card. Both
    // read the layout's scale and must change together.
    slot->add_component<BoxCollider2D>()->size = play_layout::card_size * play_layout::wild_row_scale;
    slot->add_component<wild_card>();
    slot->set_active(false);
    deck_row->wild_card_template = slot;
    e.wild_row = deck_row;

    GameObject* wild = GameObject::create("wildCardObj");
    wild->transform().set_position(play_layout::wild_card);
    auto* wild_sr = wild->add_component<SpriteRenderer>();
    wild_sr->size = play_layout::card_size * play_layout::wild_card_scale;
    wild_sr->sorting_order = 2;
    wild->add_component<BoxCollider2D>()->size = play_layout::card_size * play_layout::wild_card_scale;
    auto* wc = wild->add_component<WildCard>();
    GameObject* price = GameObject::create("costText", &wild->transform());
    // The card is 1.47 units high (2.1 x 0.7), so its lower edge is 0.735 below the centre and the
    // price is centred about 0.2 under it. The size is set on the renderer and not as a transform
    // scale, so this offset stays in world units.
    price->transform().set_local_position({0, -0.95f, 0});
    auto* price_text = price->add_component<Text>();
    price_text->font_size = 34;
    price_text->bold = true;
    price_text->outline = Color(0, 0, 0, 0.8f);
    price_text->sorting_order = 20;
    price_text->text = "Free";
    wc->costText = price_text;
    e.wild_card = wild;
    return e;
}

}  // namespace

namespace {
std::filesystem::path g_content_dir;
}  // namespace

void set_content_dir(std::filesystem::path dir) { g_content_dir = std::move(dir); }

std::filesystem::path content_dir() {
    // A variable that is set but empty counts as unset; it would otherwise give an empty path. It
    // is read anew on each call.
    if (const char* env = std::getenv("PELLAVO_CONTENT_DIR"); env && *env) return env;
    if (!g_content_dir.empty()) return g_content_dir;
#ifdef PELLAVO_CONTENT_DIR
    return PELLAVO_CONTENT_DIR;
#else
    // Without a folder from the build, the path is relative to the working directory.
    return "content";
#endif
}

// Null until the first scene is built. It still gives the last design after that scene is gone, so
// a value here does not prove that a play scene is open.
std::shared_ptr<const scene_design> active_scene_design() { return g_active; }

// Refers to the live list: a later successful registration replaces its contents, so don't hold
// iterators or element references across one.
const std::vector<std::shared_ptr<const scene_design>>& registered_play_scenes() { return g_loaded; }

void assign_default_images(deck& d, const scene_design& design) {
    // The position in this table is the suit number in the file names: 0 clubs, 1 spades, 2
    // diamonds, 3 hearts. With s = 2 and r = 0, "Textures/Cards/face_2_0" becomes the first
    // diamond. The gold table and the suit_only files follow the same order, so reordering one
    // means reordering all.
    std::vector<Sprite>* suits[4] = {&d.clubs, &d.spades, &d.diamonds, &d.hearts};
    std::vector<Sprite>* gold[4] = {&d.gold_clubs, &d.gold_spades, &d.gold_diamonds, &d.gold_hearts};
    for (int s = 0; s < 4; ++s) {
        // Emptied first, so a second call on the same deck replaces the 13 faces and does not
        // append another 13.
        suits[s]->clear();
        for (int r = 0; r < 13; ++r)
            suits[s]->push_back(
                load_sprite(card_path("face_" + std::to_string(s) + "_" + std::to_string(r))));
        // The art has no gold faces; gold cards show the plain faces on the gold back.
        *gold[s] = *suits[s];
    }
    // The normal back is the one picture here that comes from the scene's design; the other paths
    // are fixed.
    d.card_back_sprite = load_sprite(design.card_back);
    d.gold_card_back_sprite = load_sprite(card_path("gold_back"));
    d.wild.clear();
    for (int r = 0; r < 13; ++r) d.wild.push_back(load_sprite(card_path("wild_" + std::to_string(r))));
    d.normal_joker = d.gold_normal_joker = load_sprite(card_path("joker_normal"));
    d.red_joker = d.gold_red_joker = load_sprite(card_path("joker_red"));
    d.black_joker = d.gold_black_joker = load_sprite(card_path("joker_black"));
    d.wild_joker = load_sprite(card_path("wild_joker"));
    d.wild_card_sprite = load_sprite(card_path("wild"));
    d.knife_card_sprite = load_sprite(card_path("knife"));
    d.snake_card_sprite = load_sprite(card_path("snake"));
    d.suite_only_club = load_sprite(card_path("suit_only_0"));
    d.suite_only_spade = load_sprite(card_path("suit_only_1"));
    d.suite_only_diamond = load_sprite(card_path("suit_only_2"));
    d.suite_only_heart = load_sprite(card_path("suit_only_3"));
    d.web_padlock_sprite = load_sprite("Textures/Obstacles/web");
    d.bomb_padlock_sprite = load_sprite("Textures/Obstacles/bomb");
    d.up_padlock_sprite = load_sprite("Textures/Obstacles/up");
    d.down_padlock_sprite = load_sprite("Textures/Obstacles/down");
    d.bonus_icons.clear();
    for (int i = 0; i < 4; ++i)
        d.bonus_icons.push_back(load_sprite("Textures/UI/bonus_" + std::to_string(i)));
    // Copies the list, so it has to come after the loop that fills it.
    d.bonus_cards_sprites = d.bonus_icons;
}

// A null design returns null before anything is created, and the active design stays as it was.
// Otherwise the deck is added after the objects it refers to.
deck* build_play_scene(std::shared_ptr<const scene_design> design) {
    if (!design) return nullptr;
    // Set before any object is made, so code that runs during the build and asks for the active
    // design gets this one.
    g_active = design;
    const scene_design& s = *design;

    // The controller's object comes first: its first frame must run before any card's.
    GameObject* stock = GameObject::create("stock");
    stock->transform().set_position(play_layout::stock);

    GameObject* table = GameObject::create("table");
    // Larger z lies farther back, and order -100 is below the other sprites made here; the size
    // fills the 19.2 x 10.8 reference view.
    table->transform().set_position({0, 0, 5});
    auto* table_sr = table->add_component<SpriteRenderer>();
    table_sr->sprite = load_sprite(s.background);
    table_sr->size = {19.2f, 10.8f};
    table_sr->sorting_order = -100;

    GameObject* stock_slot = GameObject::create("stock_slot");
    // Half a unit behind the cards' plane and at order -10: above the table, under the cards that
    // lie on the slot.
    stock_slot->transform().set_position(play_layout::stock + Vec3{0, 0, 0.5f});
    add_card_sprite(stock_slot, load_sprite("Textures/UI/stock"), -10);
    GameObject* pile_slot = GameObject::create("pile_slot");
    pile_slot->transform().set_position(play_layout::pile + Vec3{0, 0, 0.5f});
    add_card_sprite(pile_slot, load_sprite("Textures/UI/pile_slot"), -10);

    // The pile: its face is the current card.
    GameObject* pile = GameObject::create("target_deck");
    pile->transform().set_position(play_layout::pile);
    SpriteRenderer* pile_face = add_card_sprite(pile, {}, 1);
    pile->add_component<BoxCollider2D>()->size = play_layout::card_size;

    GameObject* stack = GameObject::create("stock_container");
    stack->transform().set_position(play_layout::stock_stack);

    // The card that travels from the stock to the pile: face on "card", back on its first child.
    GameObject* anim = GameObject::create("new_card_anim");
    anim->transform().set_position(play_layout::stock + Vec3{0, 0, -0.3f});
    GameObject* anim_card = GameObject::create("card", &anim->transform());
    SpriteRenderer* anim_face = add_card_sprite(anim_card, {}, 5);
    GameObject* anim_back = GameObject::create("back", &anim_card->transform());
    // Turned half round about y, so the back faces the opposite way from the face and a flip of
    // the parent card brings it to the front.
    anim_back->transform().set_local_euler_angles({0, 180, 0});
    add_card_sprite(anim_back, {}, 5);
    // The inner card is hidden, not its parent, so the object handed over as new_card_anim stays
    // active.
    anim_card->set_active(false);

    GameObject* ghost = GameObject::create("ghost_card");
    // Nearer than the other cards built here and at order 10, above the travelling card (5) and
    // the pile (1), so it passes over both.
    ghost->transform().set_position({0, 0, -4});
    add_card_sprite(ghost, {}, 10);
    ghost->set_active(false);

    GameObject* count = GameObject::create("deck_card_left_text");
    count->transform().set_position(play_layout::stock + Vec3{0, 0, -0.5f});
    auto* count_text = count->add_component<Text>();
    count_text->font_size = 40;
    count_text->bold = true;
    count_text->outline = Color(0, 0, 0, 0.8f);
    count_text->sorting_order = 20;
    // A plain disc under the digits, so they read on any card back even at 1280 x 720.
    GameObject* disc = GameObject::create("disc", &count->transform());
    // A hair behind the digits, with order 19 against their 20, so the disc cannot cover the
    // number.
    disc->transform().set_local_position({0, 0, 0.01f});
    auto* disc_sr = disc->add_component<SpriteRenderer>();
    disc_sr->sprite = load_sprite("Textures/UI/count_disc");
    disc_sr->size = {0.74f, 0.74f};
    disc_sr->sorting_order = 19;

    // The board in the scene: the designed one, or an empty place the level's board replaces.
    GameObject* placed =
        s.board ? instantiate_board(*s.board, nullptr, {0, 0, 0}) : GameObject::create("board");

    // The top bar: coin counter and level label.
    const play_hud hud = build_play_hud(s);

    const play_extras extras = build_play_extras();
    ensure_reward_offer(s.reward_offer);

    stock->add_component<SpriteRenderer>()->size = play_layout::card_size;
    stock->add_component<BoxCollider2D>()->size = play_layout::card_size;

    // Captures this function's locals by reference, so it must run during add_component and must
    // not be kept or called after build_play_scene returns.
    auto design_values = [&](deck& d) {
        d.main_rule_selected = s.main_rule_selected;
        d.boards_to_use_selected = s.boards_to_use_selected;
        d.arrayLength = s.arrayLength;
        d.board_array = s.board_array;
        d.board_array_length = s.board_array_length;
        d.board = Ref<Transform>(&placed->transform());
        d.deck_card_left = s.deck_card_left;
        d.deck_card_left_text = Ref<Text>(count_text);
        d.background_image = Ref<SpriteRenderer>(table_sr);
        d.target_new_card = Ref<SpriteRenderer>(pile_face);
        d.new_card_anim_sprite = Ref<SpriteRenderer>(anim_face);
        d.new_card_anim = Ref<GameObject>(anim);
        d.stock_container = Ref<GameObject>(stack);
        d.ghost_card = Ref<Transform>(&ghost->transform());
        d.score_text = Ref<Text>(hud.score_text);

        // Each feature's typed section of design values.
        static_cast<motion_design&>(d) = s;
        // Assigning through a base reference copies that section's fields and leaves the rest of
        // the deck alone. A new design section needs its own line here, or the deck keeps its
        // defaults.
        static_cast<composition_design&>(d) = s;
        static_cast<draw_design&>(d) = s;
        static_cast<scoring_design&>(d) = s;
        static_cast<goals_design&>(d) = s;
        static_cast<bonus_design&>(d) = s;
        static_cast<wild_design&>(d) = s;
        d.bonus_container = extras.bonus_container;
        d.bonus_button_obj = extras.bonus_button_obj;
        d.my_wild_card_deck = extras.wild_row;
        d.wildCardObj = extras.wild_card;
        assign_default_images(d, s);
    };
    deck* d = stock->add_component<deck>(std::function<void(deck&)>(design_values));
    // The scene's controller sits beside the board controller; the circle opens on the board.
    frontend::add_play_scene_script(*stock);
    add_board_keys();
    add_card_drag();
    d->build_navigation(hud.canvas);
    d->build_tutorial(play_layout::card_size);
    d->build_wild_card_box(play_layout::wild_card);
    return d;
}

// All or nothing: errors return before the first register_scene call, so a bad file leaves no part
// of the set registered.
std::string register_play_scenes(const std::filesystem::path& dir) {
    std::error_code ec;
    const auto scenes_dir = dir / "scenes";
    // With an error code the test gives false and does not throw, so a missing folder and a plain
    // file of that name end in the same message.
    if (!std::filesystem::is_directory(scenes_dir, ec)) return scenes_dir.string() + ": no such folder";
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(scenes_dir, ec)) {
        const std::string stem = e.path().stem().string();
        // rfind with position 0 matches at the start of the name only, so it is a prefix test.
        // Other files in the folder are passed over without an error.
        if (e.path().extension() == ".json" && (stem.rfind("area_", 0) == 0 || stem.rfind("stage_", 0) == 0))
            files.push_back(e.path());
    }
    if (ec) return scenes_dir.string() + ": cannot be listed (" + ec.message() + ")";
    // Areas before stages; area_2 before area_10.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        // The key is (kind, number), and 6 and 5 are the prefix lengths: area_2 gives (0, 2),
        // area_10 gives (0, 10) and stage_0 gives (1, 0), which sort in that order.
        auto key = [](const std::filesystem::path& p) {
            const std::string stem = p.stem().string();
            const bool stage = stem.rfind("stage_", 0) == 0;
            return std::pair{stage ? 1 : 0, std::atoi(stem.substr(stage ? 6 : 5).c_str())};
        };
        // Equal keys, such as those of area_2 and area_02, fall back to the path, so the order
        // does not depend on how the folder was listed.
        return key(a) != key(b) ? key(a) < key(b) : a < b;
    });
    board_library boards(dir / "boards");
    std::vector<std::shared_ptr<const scene_design>> loaded_scenes;
    for (const auto& f : files) {
        auto sc = load_scene_file(f, boards);
        // The first file that fails ends the loading, and its message is passed on unchanged.
        if (!sc) return sc.error;
        loaded_scenes.push_back(sc.value);
    }
    // Every level's area must have its scene, or choosing that level would lead nowhere.
    for (int area = 1; area <= Constants::totalLevel / Constants::levelsPerArea; ++area) {
        // Areas count from 1. If an area held 20 levels, a missing area_2 would be reported with
        // levels 21 to 40.
        const std::string name = "area_" + std::to_string(area);
        // Compares the design's own name, the one it is registered under below, not the file name.
        const bool found = std::any_of(loaded_scenes.begin(), loaded_scenes.end(),
                                       [&](const auto& sc) { return sc->name == name; });
        if (!found)
            return (scenes_dir / (name + ".json")).string() + ": missing (levels " +
                   std::to_string((area - 1) * Constants::levelsPerArea + 1) + " to " +
                   std::to_string(area * Constants::levelsPerArea) + " are played in it)";
    }
    // The builder holds its own shared pointer, so the design outlives this function and the scene
    // can be built from it again and again.
    for (auto& sc : loaded_scenes) register_scene(sc->name, [sc] { build_play_scene(sc); });
    g_loaded = loaded_scenes;
    return {};
}

}  // namespace board
