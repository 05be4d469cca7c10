// The stage mode's scene: the keeper, its screens and the skin chooser, built from stages.json.
#include "progress/stage_scene.hpp"

#include <algorithm>

#include "board/play_scene.hpp"
#include "frontend/options.hpp"
#include "platform/content_read.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/ui_build.hpp"
#include "progress/campaign_skins.hpp"
#include "progress/skin_manager.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;
using content::json;
using content::object_reader;

namespace progress {

namespace {

// Reads stages.json into a stages_design and builds from it the keeper object with its screens,
// buttons, sounds and skin chooser. register_stage_mode loads and checks the file once into
// g_design and registers the "stages" scene, whose loader calls build_keeper when no keeper
// exists. The screens are plain objects made first; the GameMaster component is added last, with a
// setup function that hands them over. The button handlers look the keeper up on each tap, so they
// hold no pointer to it. The checks compare the file with the registered play scenes, which must
// therefore be registered earlier.
constexpr int kKeeperCanvasOrder = 70;
const Color kText = Color::rgb8(255, 255, 255);
const Color kShadow = Color(0, 0, 0, 0.55f);

// Filled by register_stage_mode and read by stage_design and the scene loader. It has static
// lifetime because the loader runs long after registration has returned.
stages_design g_design;

// The spellings that stages.json may use for the two save modes. The list has static storage, so
// the array behind it lives as long as the program.
const std::initializer_list<content::enum_name<keeper_design::save_type>> kSaveTypes{
    {"no", keeper_design::save_type::no},
    {"different_saves_for_each_stage", keeper_design::save_type::different_saves_for_each_stage},
    {"only_one_save_to_keep_among_stages", keeper_design::save_type::only_one_save_to_keep_among_stages}};

// Accepts a relative path of letters, digits, "_", "-" and "/" with fewer than 256 characters.
// "Textures/Cards/back_0" passes; "back_0.png" fails on the dot, so paths are written without an
// extension.
std::string resource(object_reader& r, const std::string& field, const json& v) {
    bool ok = v.is_string();
    std::string s = ok ? v.get<std::string>() : std::string();
    // The order matters: front() may be called just on a string that is not empty, and the &&
    // chain stops before it otherwise.
    ok = ok && !s.empty() && s.size() < 256 && s.front() != '/' && s.find("..") == std::string::npos;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/')) ok = false;
    if (!ok) r.fail(field.c_str(), "must be a resource path such as \"Textures/Cards/back_0\"");
    return s;
}

// Each entry is checked under its own name, such as "cards_back[2]", so an error points at the
// exact element. An empty list is refused, which lets the code below use front() and index 0.
std::vector<std::string> resources(object_reader& r, const char* key) {
    const json& v = r.raw(key);
    if (!v.is_array() || v.empty()) r.fail(key, "expected a list of resource paths (at least one)");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < v.size(); ++i)
        out.push_back(resource(r, std::string(key) + "[" + std::to_string(i) + "]", v[i]));
    return out;
}

// ---- small UI helpers ----

using ui_build::rect;

// Creates a child that covers its whole parent, for screens, labels and icons.
GameObject* filled(const std::string& name, GameObject* parent) {
    GameObject* g = GameObject::create(name, &parent->transform());
    g->add_component<RectTransform>()->stretch();
    return g;
}

// An empty path leaves the image without a sprite: the dim layers of pause and end use it with a
// colour, and the toggle previews get their sprite later in build_section. Unless catches is set,
// taps pass through to what lies beneath.
Image* image(GameObject* g, const std::string& sprite, bool catches = false) {
    auto* img = g->add_component<Image>();
    if (!sprite.empty()) img->sprite = load_sprite(sprite);
    img->raycast_target = catches;
    return img;
}

Text* text(GameObject* g, const std::string& s, float size) {
    auto* t = g->add_component<Text>();
    t->text = s;
    t->font_size = size;
    t->bold = true;
    t->color = kText;
    t->outline = kShadow;
    return t;
}

// Places the button relative to the middle of its parent, so a negative y is below the centre. Its
// art catches taps, which the click needs, while the label on top does not. With an empty caption
// no label is made, as for the sound button, which gets an icon instead.
Button* button(GameObject* parent, const std::string& name, const std::string& caption, Vec2 pos,
               std::function<void()> on_click, const std::string& art = "Textures/UI/button_green",
               Vec2 size = {360, 110}) {
    GameObject* g = GameObject::create(name, &parent->transform());
    rect(g, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    image(g, art, true);
    if (!caption.empty()) text(filled("label", g), caption, 46);
    auto* b = g->add_component<Button>();
    b->add_listener(std::move(on_click));
    return b;
}

// With table set, the screen gets a background that also keeps taps from what is behind it.
// Without it the object stays bare, and loading, pause and end add an image of their own.
GameObject* screen(GameObject* root, const std::string& name, bool table) {
    GameObject* s = filled(name, root);
    if (table) image(s, "Textures/UI/table_0", true);
    return s;
}

Text* title(GameObject* parent, const std::string& s, float y = -90) {
    GameObject* g = GameObject::create("title", &parent->transform());
    rect(g, {0.5f, 1}, {0.5f, 0.5f}, {0, y}, {1200, 120});
    return text(g, s, 84);
}

GameMaster* keeper() { return GameMaster::my_GameMaster.get(); }

// Does nothing without a keeper, so a late tap is harmless after the keeper has gone.
void show(GameMaster::current_screen s) {
    if (GameMaster* k = keeper()) k->Show_this_screen(static_cast<int>(s));
}

// A face set is a folder of faces ("face_<suit>_<rank>") and jokers; the rest is the game's own.
DeckSprites face_set(const std::string& folder, const deck& defaults) {
    DeckSprites set;
    // Copies just the card_sprite_table part of the deck, so images that the folder does not
    // supply keep their defaults.
    static_cast<card_sprite_table&>(set) = defaults;
    std::vector<Sprite>* suits[4] = {&set.clubs, &set.spades, &set.diamonds, &set.hearts};
    std::vector<Sprite>* gold[4] = {&set.gold_clubs, &set.gold_spades, &set.gold_diamonds, &set.gold_hearts};
    // The suit number in a file name follows the two arrays above: face_0_ is clubs, 1 spades, 2
    // diamonds and 3 hearts. "face_3_12" is thus the last rank of hearts.
    for (int s = 0; s < 4; ++s) {
        suits[s]->clear();
        for (int r = 0; r < 13; ++r)
            suits[s]->push_back(load_sprite(folder + "/face_" + std::to_string(s) + "_" + std::to_string(r)));
        *gold[s] = *suits[s];
    }
    // The gold jokers, like the gold suits above, take the set's plain images, so the defaults do
    // not show up among a chosen set.
    set.normal_joker = set.gold_normal_joker = load_sprite(folder + "/joker_normal");
    set.red_joker = set.gold_red_joker = load_sprite(folder + "/joker_red");
    set.black_joker = set.gold_black_joker = load_sprite(folder + "/joker_black");
    return set;
}

}  // namespace

// Puts a SkinManager on root, fills its image lists and builds the three rows and two hidden
// templates on skin_screen and root. The toggles themselves are made later by AwakeMe. top is the
// y of the first row; the others are placed from it. The design must name at least one card back,
// since front() is taken without a test.
SkinManager* build_skin_chooser(GameObject* root, GameObject* skin_screen, const stages_design& design,
                                float top) {
    auto* sm = root->add_component<SkinManager>();
    sm->cardToShowInPreview = design.cardToShowInPreview;
    board::scene_design defaults_design;
    defaults_design.card_back = design.cards_back.front();
    // A temporary deck, used for its default images; face_set copies the table, so the deck may
    // end with this method.
    deck defaults;
    board::assign_default_images(defaults, defaults_design);
    // The lists keep the order of stages.json, and the store holds indices into them. Reordering
    // entries in the file changes which image a stored choice shows.
    for (const auto& f : design.face_sets) sm->deckSprite.push_back(face_set(f, defaults));
    for (const auto& b : design.cards_back) sm->cards_back.push_back(load_sprite(b));
    for (const auto& b : design.backgrounds) sm->backgrounds.push_back(load_sprite(b));
    sm->player_can_choose_background = design.player_can_choose_background;

    // Builds one row with a plate, a label on the left and a grid for the toggles. It returns the
    // grid's object and not the row, because the toggles must be children of the grid.
    auto section = [&](const std::string& name, const std::string& label, float y, float h) {
        GameObject* row = GameObject::create(name, &skin_screen->transform());
        rect(row, {0.5f, 1}, {0.5f, 1}, {0, y}, {1500, h});
        Image* plate = image(row, "Textures/UI/skin_panel");
        plate->type = Image::Type::sliced;
        plate->slice_border = 64;
        GameObject* l = GameObject::create("label", &row->transform());
        rect(l, {0, 0.5f}, {0, 0.5f}, {48, 0}, {240, 80});
        text(l, label, 46)->align = Text::Align::left;
        GameObject* c = GameObject::create("toggles", &row->transform());
        rect(c, {0, 0}, {0, 0}, {300, 0}, {1170, h});
        auto* grid = c->add_component<GridLayout>();
        grid->cell_size = {170, 238};
        grid->spacing = {24, 0};
        grid->constraint = GridLayout::Constraint::fixed_rows;
        grid->child_alignment = {0, 0.5f};
        return c;
    };
    // With top at -150 the rows start at -150, -440 and -730. The first two are 270 high, which
    // leaves a gap of 20 below each.
    GameObject* faces = section("faces", "Faces", top, 270);
    GameObject* backs = section("backs", "Backs", top - 290, 270);
    GameObject* tables = section("tables", "Tables", top - 580, 200);
    // Background toggles are wide and not tall, so this grid's cells are changed to the size of
    // background_toggle.
    tables->get_component<GridLayout>()->cell_size = {300, 170};

    // Makes a hidden pattern that build_section copies. The child order is part of the contract:
    // "preview" must be child 0, as the face is written there and to its first child, while the
    // ring is found by the name "on".
    auto toggle_template = [&](const std::string& name, Vec2 size) {
        GameObject* t = GameObject::create(name, &root->transform());
        rect(t, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
        Image* frame = image(t, "Textures/UI/skin_toggle", true);
        frame->type = Image::Type::sliced;
        frame->slice_border = 40;
        GameObject* face = GameObject::create("preview", &t->transform());
        // Leaves 12 px of frame on each side: a toggle of 170 by 238 gets a preview of 146 by 214.
        auto* frt = rect(face, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size - Vec2{24, 24});
        (void)frt;
        image(face, "")->preserve_aspect = true;
        GameObject* inner = filled("preview_inner", face);
        image(inner, "")->preserve_aspect = true;
        inner->set_active(false);  // the second copy of the preview is the design's; ours draws once
        GameObject* ring = GameObject::create("on", &t->transform());
        // The chosen frame's glow reaches 16 px past the toggle.
        rect(ring, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size + Vec2{32, 32});
        Image* on = image(ring, "Textures/UI/skin_toggle_on");
        on->type = Image::Type::sliced;
        on->slice_border = 56;
        t->add_component<Toggle>();
        // The pattern itself stays hidden; build_section switches each copy on.
        t->set_active(false);
        return t;
    };
    // The same card template serves faces and backs, which AwakeMe passes to both sections.
    sm->card_toggle = Ref<GameObject>(toggle_template("card_toggle", {170, 238}));
    sm->background_toggle = Ref<GameObject>(toggle_template("background_toggle", {300, 170}));
    sm->card_container = Ref<Transform>(&faces->transform());
    sm->card_back_container = Ref<Transform>(&backs->transform());
    sm->background_container = Ref<Transform>(&tables->transform());
    // This is the row, one level above the grid, so hiding it for a design without a choice of
    // background also hides the plate and the label.
    sm->BK_container = Ref<GameObject>(&tables->transform().parent()->game_object());
    return sm;
}

// Tells by face_sets whether a design was loaded: resources() refuses an empty list, so a loaded
// design has at least one. Callers must handle null.
const stages_design* stage_design() { return g_design.face_sets.empty() ? nullptr : &g_design; }

namespace {

// Adds the chooser and its two ways out. Both return to screen_before_skin, so the chooser can be
// opened from home as well as from pause.
void build_skin_manager(GameObject* root, GameObject* skin_screen, const stages_design& design) {
    build_skin_chooser(root, skin_screen, design, -150);

    button(skin_screen, "cancel", "Cancel", {190, -470},
           [] {
               GameMaster* k = keeper();
               if (!k) return;
               // The toggles are set back before the screen changes, so the next visit starts from
               // the saved choice.
               if (SkinManager* s = k->skinManager.get()) s->Cancel();
               k->Show_this_screen(static_cast<int>(k->screen_before_skin));
           },
           "Textures/UI/button_orange", {300, 100});
    button(skin_screen, "ok", "OK", {-190, -470},
           [] {
               GameMaster* k = keeper();
               if (!k) return;
               // Saves the toggles and repaints a running board before the chooser closes.
               if (SkinManager* s = k->skinManager.get()) s->OK_button();
               k->Show_this_screen(static_cast<int>(k->screen_before_skin));
           },
           "Textures/UI/button_green", {300, 100});
}

}  // namespace

// Returns an empty string on success and the error text otherwise. out is assigned at the very
// end, so after an error it still holds what it held before.
std::string load_stages_design(const std::filesystem::path& file, stages_design& out) {
    std::string text_in, error;
    if (!content::read_text_file(file, text_in, error)) return error;
    const std::string where = file.string();
    auto doc = content::read_document<stages_design>(text_in, where, [&](const json& d) {
        auto s = std::make_shared<stages_design>();
        object_reader top(d, where);
        // The prefix makes messages name the full field, such as "keeper.music".
        object_reader k(top.raw("keeper"), where, "keeper.");
        const json& boards = k.raw("boards_in_each_stage");
        if (!boards.is_array() || boards.empty())
            k.fail("boards_in_each_stage", "expected a list of board counts (one per stage)");
        for (std::size_t i = 0; i < boards.size(); ++i) {
            // The type test comes first, so get<int> is not reached for a string or a fraction.
            if (!boards[i].is_number_integer() || boards[i].get<int>() < 1 || boards[i].get<int>() > 1000)
                k.fail(("boards_in_each_stage[" + std::to_string(i) + "]").c_str(),
                       "expected a board count from 1 to 1000");
            s->keeper.boards_in_each_stage.push_back(boards[i].get<int>());
        }
        s->keeper.create_a_stage_icon_for_each_board = k.boolean("create_a_stage_icon_for_each_board");
        s->keeper.max_number_of_wildcards = k.integer("max_number_of_wildcards", 0, 100);
        // May be left out, in which case 4 is used; the number of bonus kinds is limited to 0..4.
        s->keeper.max_number_of_bonuses = k.integer_or("max_number_of_bonuses", 4, 0, 4);
        s->keeper.save_bonus_selected = k.enumeration("save_bonus_selected", kSaveTypes);
        s->keeper.save_wild_cards_selected = k.enumeration("save_wild_cards_selected", kSaveTypes);
        s->keeper.show_logo_for_n_seconds = k.number_or("show_logo_for_n_seconds", 0, 0, 60);
        s->music = resource(k, "music", k.raw("music"));
        s->tap_sfx = resource(k, "tap_sfx", k.raw("tap_sfx"));
        s->tap_error_sfx = resource(k, "tap_error_sfx", k.raw("tap_error_sfx"));
        k.finish();

        object_reader sk(top.raw("skins"), where, "skins.");
        s->cardToShowInPreview = sk.integer("cardToShowInPreview", 0, 12);
        s->face_sets = resources(sk, "face_sets");
        s->cards_back = resources(sk, "cards_back");
        s->player_can_choose_background = sk.boolean("player_can_choose_background");
        s->backgrounds = resources(sk, "backgrounds");
        sk.finish();
        // An optional note in the file, which is read and then dropped.
        if (top.has("description")) (void)top.string("description");
        top.finish();

        // The keeper trusts these; a stage scene that disagrees would index past its grids.
        const auto& scenes = board::registered_play_scenes();
        // Stage numbers count from 0, so the first entry belongs to the play scene "stage_0", the
        // name keeper_route also builds when it loads a board.
        for (std::size_t st = 0; st < s->keeper.boards_in_each_stage.size(); ++st) {
            const std::string name = "stage_" + std::to_string(st);
            auto it =
                std::find_if(scenes.begin(), scenes.end(), [&](const auto& sc) { return sc->name == name; });
            const std::string field = "boards_in_each_stage[" + std::to_string(st) + "]";
            if (it == scenes.end())
                k.fail(field.c_str(), "stage " + std::to_string(st) + " has no scene " + name + ".json");
            const board::scene_design& sc = **it;
            // Both files state the number of boards and must agree: if stage_1 has 3 boards, the
            // second entry of the list must be 3. The keeper's count decides when a stage is
            // solved.
            if (sc.board_array_length != s->keeper.boards_in_each_stage[st])
                k.fail(field.c_str(), "must equal board_array_length of " + name + " (" +
                                          std::to_string(sc.board_array_length) + ")");
            // Restoring a stage can add as many cards as the keeper has slots, so the row of each
            // stage scene needs at least that many.
            if (s->keeper.max_number_of_wildcards > sc.max_wild_cars_in_wild_deck)
                k.fail("max_number_of_wildcards", "more slots than the wild-card row of " + name +
                                                      " holds (" +
                                                      std::to_string(sc.max_wild_cars_in_wild_deck) + ")");
            if (s->keeper.max_number_of_bonuses > static_cast<int>(sc.current_bonus_quantity.size()))
                k.fail("max_number_of_bonuses", "more bonus kinds than " + name + " has");
            // The keeper has a fixed number of goal flags per stage, and the loops that copy them
            // stop at kMaxGoals; a further goal would not be carried from board to board.
            if (sc.number_of_win_conditions > GameMaster::kMaxGoals)
                k.fail(field.c_str(), name + " has more than 10 goals");
        }
        return s;
    });
    if (!doc) return doc.error;
    out = *doc.value;
    return {};
}

// Builds the whole tree under one "GameMaster" object and returns its component. The parts come
// first and the component last, since its setup function takes references to them.
GameMaster* build_keeper(const stages_design& design) {
    GameObject* root = GameObject::create("GameMaster");
    // Draws the keeper's screens at a fixed order, so that pause and end can lie over a running
    // board.
    root->add_component<Canvas>()->sorting_order = kKeeperCanvasOrder;
    root->add_component<RectTransform>()->stretch();

    GameObject* sfx = GameObject::create("sfx_source", &root->transform());
    GameObject* music = GameObject::create("music_source", &root->transform());
    auto* sfx_source = sfx->add_component<AudioSource>();
    auto* music_source = music->add_component<AudioSource>();

    using S = GameMaster::current_screen;
    GameObject* logo = screen(root, "logo", true);
    GameObject* logo_img = GameObject::create("logo", &logo->transform());
    rect(logo_img, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {900, 420});
    image(logo_img, "Textures/UI/logo")->preserve_aspect = true;

    GameObject* home = screen(root, "home", true);
    title(home, "Stages", -150);
    // The handlers on this screen capture nothing and go through show() or the keeper, so they do
    // not depend on the locals of this method.
    button(home, "play", "Play", {0, 120}, [] { show(S::stage); });
    button(
        home, "skins", "Skins", {0, -20}, [] { show(S::skin); }, "Textures/UI/button_blue");
    button(home, "menu", "Back to the menu", {0, -300}, [] { GameMaster::leave_for_menu(); },
           "Textures/UI/button_orange", {540, 110});
    Button* sound = button(home, "sound", "", {0, -160},
                           [] {
                               GameMaster* k = keeper();
                               if (!k) return;
                               // The setting is switched first and the icons are refreshed after
                               // it, so they show the new state.
                               k->Sfx_on_off();
                               k->refresh_sound_icons();
                           },
                           "Textures/UI/button_round_blue", {110, 110});
    GameObject* sound_icon = filled("icon", &sound->game_object());
    Image* sound_img = image(sound_icon, "Textures/UI/icon_sound_on");
    sound_img->preserve_aspect = true;
    sound_img->type = Image::Type::filled;
    auto* ico = sound_icon->add_component<frontend::audio_ico>();
    ico->my_image = Ref<Image>(sound_img);

    GameObject* stage = screen(root, "stage", true);
    title(stage, "Choose a stage");
    GameObject* container = GameObject::create("stage_container", &stage->transform());
    rect(container, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1500, 560});
    auto* grid = container->add_component<GridLayout>();
    grid->cell_size = {240, 260};
    grid->spacing = {40, 40};
    grid->child_alignment = {0.5f, 0.5f};
    button(stage, "back", "Back", {0, -420}, [] { show(S::home); }, "Textures/UI/button_orange", {300, 100});

    // The pattern for the stage icons, given to the keeper as stageIcoObj. It hangs on root and
    // not in stage_container, so the grid does not count it as an icon, and it is hidden once
    // complete.
    GameObject* icon = GameObject::create("stage_icon_template", &root->transform());
    rect(icon, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {240, 260});
    Image* icon_img = image(icon, "Textures/UI/stage_icon", true);
    icon_img->preserve_aspect = true;
    auto* sb = icon->add_component<stageButton>();
    sb->image = Ref<Image>(icon_img);
    sb->padlock_sprite = load_sprite("Textures/UI/stage_icon_locked");
    sb->normal_sprite = load_sprite("Textures/UI/stage_icon");
    GameObject* number = GameObject::create("number", &icon->transform());
    rect(number, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {200, 120});
    sb->stage_number_text = Ref<Text>(text(number, "", 86));
    GameObject* progress = GameObject::create("progress", &icon->transform());
    rect(progress, {0.5f, 0}, {0.5f, 0}, {0, 18}, {200, 60});
    sb->progress_text = Ref<Text>(text(progress, "", 40));
    GameObject* done = GameObject::create("completed", &icon->transform());
    rect(done, {1, 1}, {0.5f, 0.5f}, {-28, -28}, {76, 76});
    image(done, "Textures/UI/goal_tick")->preserve_aspect = true;
    // Starts hidden, so an icon shows its tick only after it has been switched on.
    done->set_active(false);
    sb->completed_mark = Ref<GameObject>(done);
    icon->set_active(false);

    GameObject* loading = screen(root, "loading", false);
    image(loading, "Textures/UI/table_0", true)->color = Color(0.4f, 0.4f, 0.4f, 1);
    text(filled("label", loading), "Loading...", 64);

    // Has no image at all, so it neither covers the board nor takes its taps.
    GameObject* game = filled("game", root);

    GameObject* pause = screen(root, "pause", false);
    // A black layer at 60 percent: the board stays visible, while the layer catches taps meant for
    // it.
    image(pause, "", true)->color = Color(0, 0, 0, 0.6f);
    GameObject* panel = GameObject::create("panel", &pause->transform());
    rect(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 760});
    auto* panel_img = image(panel, "Textures/UI/panel", true);
    panel_img->type = Image::Type::sliced;
    panel_img->slice_border = 40;
    Text* paused = title(panel, "Paused", -80);
    paused->color = Color::rgb8(74, 44, 12);
    paused->outline = Color(0, 0, 0, 0);
    button(panel, "resume", "Resume", {0, 130}, [] {
        GameMaster* k = keeper();
        if (!k) return;
        // The pause is closed before the screen changes back to the game.
        k->Close_pause();
        k->Show_this_screen(static_cast<int>(S::game));
    });
    button(panel, "retry", "Retry", {0, 0}, [] {
        GameMaster* k = keeper();
        if (!k) return;
        // Leaves the pause screen first, then starts the board again.
        k->Show_this_screen(static_cast<int>(S::game));
        k->Retry();
    });
    button(
        panel, "skins", "Skins", {0, -130}, [] { show(S::skin); }, "Textures/UI/button_blue");
    button(
        panel, "stages", "Stages", {0, -260}, [] { GameMaster::leave_board_for_stages(); },
        "Textures/UI/button_orange");

    GameObject* end = screen(root, "end", false);
    image(end, "", true)->color = Color(0, 0, 0, 0.6f);
    GameObject* end_panel = GameObject::create("panel", &end->transform());
    rect(end_panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 480});
    auto* end_img = image(end_panel, "Textures/UI/panel", true);
    end_img->type = Image::Type::sliced;
    end_img->slice_border = 40;
    Text* over = title(end_panel, "Board over", -90);
    over->color = Color::rgb8(74, 44, 12);
    over->outline = Color(0, 0, 0, 0);
    button(
        end_panel, "stages", "Stages", {0, -60}, [] { GameMaster::leave_board_for_stages(); },
        "Textures/UI/button_orange");
    // Gets just its background and title here; the rows and buttons are added in the setup
    // function below, by build_skin_manager.
    GameObject* skin = screen(root, "skin", true);
    title(skin, "Skins", -70);

    // The setup function captures the locals by reference, so it must run inside this call and
    // must not be kept for later.
    auto* k = root->add_component<GameMaster>(std::function<void(GameMaster&)>([&](GameMaster& m) {
        // Copies just the keeper_design part, so the component's other members are untouched by
        // the file's values.
        static_cast<keeper_design&>(m) = design.keeper;
        // show() passes a screen as a number, so the order here, logo, home, stage, loading, game,
        // pause, end, skin, has to agree with current_screen.
        m.screens_array = {Ref<GameObject>(logo),    Ref<GameObject>(home), Ref<GameObject>(stage),
                           Ref<GameObject>(loading), Ref<GameObject>(game), Ref<GameObject>(pause),
                           Ref<GameObject>(end),     Ref<GameObject>(skin)};
        m.stageIcoObj = Ref<GameObject>(icon);
        m.stage_container = Ref<Transform>(&container->transform());
        m.sfx_source = Ref<AudioSource>(sfx_source);
        m.music_source = Ref<AudioSource>(music_source);
        m.tap_sfx = AudioClip(design.tap_sfx);
        m.tap_error_sfx = AudioClip(design.tap_error_sfx);
        m.music = AudioClip(design.music);
        m.sound_icon = Ref<frontend::audio_ico>(ico);
        // The skin chooser must be on the object before the keeper's creation looks for it.
        build_skin_manager(root, skin, design);
    }));
    return k;
}

// Returns an empty string both when stage mode is ready and when the content has none; any other
// text is the error from stages.json. Call it after the play scenes are registered, because the
// design is checked against them.
std::string register_stage_mode(const std::filesystem::path& content_dir) {
    const auto file = content_dir / "scenes" / "stages.json";
    // A content set without stage mode (a test's small one) simply has no "stages" scene.
    std::error_code ec;
    // The form with an error code does not throw; if the file cannot be looked up, the answer is
    // false and the content counts as having no stage mode.
    if (!std::filesystem::exists(file, ec)) return {};
    // Loading comes before both registrations, so a bad file leaves no "stages" scene behind.
    if (std::string error = load_stages_design(file, g_design); !error.empty()) return error;
    register_campaign_skins();
    register_scene("stages", [] {
        // The menu's music gives way to the keeper's.
        SoundManager::Instance().StopMusic();
        // The scene is loaded again whenever a board leads back to the stages. A keeper that is
        // still there is kept, together with the progress it holds in memory.
        if (!keeper()) build_keeper(g_design);
    });
    return {};
}

}  // namespace progress
