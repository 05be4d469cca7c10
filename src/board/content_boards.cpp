// Board templates: reading content/boards/*.json and making the board object of a template.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include "board/board_template.hpp"
#include "board/level_script.hpp"
#include "platform/content_read.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/resources.hpp"
#include "platform/ui.hpp"

using namespace pellavo;

namespace board {

using content::bad_content;
using content::enum_name;
using content::json;
using content::object_reader;

namespace {

// The wide limit for numbers that need not lie on the screen: a card's z, its overlap points and
// its collider offset. A card's x and y are read against it too, and then held to the narrower
// bounds below.
constexpr float kMaxCoordinate = 1000;
// A card's centre must keep the whole card on the 19.2 x 10.8 view, where it can be seen and tapped.
constexpr float kMaxCardX = 9.6f - 0.75f;
constexpr float kMaxCardY = 5.4f - 1.05f;

const std::initializer_list<enum_name<card::my_setup>> kSetups{{"automatic", card::my_setup::automatic},
                                                               {"manual", card::my_setup::manual}};
// This table is read both ways: read_card turns a file's word into the value, and name_of turns
// the value back into the word. A card type missing here comes out of name_of as "?".
const std::initializer_list<enum_name<card_class::card_type>> kTypes{
    {"normal", card_class::card_type::normal},
    {"WildCard", card_class::card_type::WildCard},
    {"KnifeCard", card_class::card_type::KnifeCard},
    {"SnakeCard", card_class::card_type::SnakeCard},
    {"SuitOnlyCard", card_class::card_type::SuitOnlyCard}};
const std::initializer_list<enum_name<bonus_type>> kBonuses{
    {"none", bonus_type::none},
    {"destroy_one", bonus_type::destroy_one},
    {"destroy_some_card", bonus_type::destroy_some_card},
    {"bonus_key", bonus_type::bonus_key},
    {"shuffle", bonus_type::shuffle}};
const std::initializer_list<enum_name<card_class::joker_type>> kJokers{
    {"none", card_class::joker_type::none},
    {"normal", card_class::joker_type::normal},
    {"red", card_class::joker_type::red},
    {"black", card_class::joker_type::black}};
const std::initializer_list<enum_name<card::card_suit>> kSuits{{"random", card::card_suit::random},
                                                               {"clubs", card::card_suit::clubs},
                                                               {"spades", card::card_suit::spades},
                                                               {"diamonds", card::card_suit::diamonds},
                                                               {"hearts", card::card_suit::hearts}};
// The words keep the enumerators' leading underscore, so a board file writes "_10" and not "10".
const std::initializer_list<enum_name<card::card_rank>> kRanks{
    {"random", card::card_rank::random}, {"_A", card::card_rank::_A},   {"_2", card::card_rank::_2},
    {"_3", card::card_rank::_3},         {"_4", card::card_rank::_4},   {"_5", card::card_rank::_5},
    {"_6", card::card_rank::_6},         {"_7", card::card_rank::_7},   {"_8", card::card_rank::_8},
    {"_9", card::card_rank::_9},         {"_10", card::card_rank::_10}, {"_J", card::card_rank::_J},
    {"_Q", card::card_rank::_Q},         {"_K", card::card_rank::_K}};
const std::initializer_list<enum_name<card::padlock_model>> kPadlocks{{"none", card::padlock_model::none},
                                                                      {"web", card::padlock_model::web},
                                                                      {"bomb", card::padlock_model::bomb},
                                                                      {"up", card::padlock_model::up},
                                                                      {"down", card::padlock_model::down}};

// Formats with %g so that a limit reads as 4.35 in a message, where std::to_string would write
// 4.350000. Six significant digits, a sign and an exponent fit well within the 32 bytes.
std::string fmt_bound(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// Turns a list of exactly two numbers into a point. The key serves only the error message, and the
// reads after the checks rely on r.fail not returning.
Vec2 read_point(const json& v, const object_reader& r, const std::string& key) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        r.fail(key.c_str(), "expected a point [x, y] of two numbers");
    // The values stay doubles until the range is checked: a number such as 1e300 does not fit a
    // float, so narrowing first would lose what the check has to see.
    double x = v[0].get<double>(), y = v[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kMaxCoordinate ||
        std::abs(y) > kMaxCoordinate)
        r.fail(key.c_str(), "point out of range");
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Reads one card in full. The set of names is shared by all cards of the board, and index only
// serves to label a card that has no usable name.
card_design read_card(const json& v, const std::string& file, std::size_t index,
                      std::set<std::string>& names) {
    // The number counts from 0, so the fifth card of the list without a name is reported as card
    // #4.
    std::string label = "card #" + std::to_string(index);
    // The name is looked up ahead of the proper read because the reader takes its label when it is
    // made. A name that is not a string leaves the number as the label, and r.string("name") then
    // deals with the field itself.
    if (v.is_object()) {
        auto it = v.find("name");
        if (it != v.end() && it->is_string()) label = "card \"" + it->get<std::string>() + "\"";
    }
    object_reader r(v, file + ": " + label);
    card_design c;
    c.name = r.string("name");
    if (c.name.empty() || c.name.find('/') != std::string::npos)
        r.fail("name", "must be a non-empty name without '/'");
    // insert reports false when the name is already in the set, so of two cards with one name the
    // later one is reported.
    if (!names.insert(c.name).second) r.fail("name", "another card of this board has the same name");
    c.position.x = r.number("x", -kMaxCoordinate, kMaxCoordinate);
    c.position.y = r.number("y", -kMaxCoordinate, kMaxCoordinate);
    c.position.z = r.number("z", -kMaxCoordinate, kMaxCoordinate);
    // The bounds themselves are allowed: x = 8.85 passes, while x = 9 fails with "keep it from
    // -8.85 to 8.85". The limit is on the centre and takes no account of rotation_z.
    auto on_screen = [&](const char* key, float v, float bound) {
        if (std::abs(v) > bound)
            r.fail(key, "puts the card outside the screen (keep it from " + fmt_bound(-bound) + " to " +
                            fmt_bound(bound) + "), got " + fmt_bound(v));
    };
    // Only x and y are held to the screen. z is depth and may use the whole range up to 1000
    // either way.
    on_screen("x", c.position.x, kMaxCardX);
    on_screen("y", c.position.y, kMaxCardY);
    // Fields with a designed default may be left out: a plain card of random suit and rank.
    c.rotation_z = r.number_or("rotation_z", c.rotation_z, -3600, 3600);
    // Each of these calls passes the field's present value as the fallback, so the defaults are
    // set in one place, the initial values of card_design.
    c.my_setup_selected = r.enumeration_or("my_setup_selected", c.my_setup_selected, kSetups);
    c.card_type_selected = r.enumeration_or("card_type_selected", c.card_type_selected, kTypes);
    c.collectable_bonus_selected =
        r.enumeration_or("collectable_bonus_selected", c.collectable_bonus_selected, kBonuses);
    c.joker_type_selected = r.enumeration_or("joker_type_selected", c.joker_type_selected, kJokers);
    c.card_suit_selected = r.enumeration_or("card_suit_selected", c.card_suit_selected, kSuits);
    c.card_rank_selected = r.enumeration_or("card_rank_selected", c.card_rank_selected, kRanks);
    // Left out, the suit and rank in play are the fixed ones (0 when random).
    if (c.card_suit_selected != card::card_suit::random) c.my_suit = static_cast<int>(c.card_suit_selected);
    // This has to come before my_suit and my_rank are read, since the value set here is their
    // fallback. A file that fixes the rank and omits my_rank then passes the check below. Set
    // afterwards, it would overwrite the file's number and hide a mismatch.
    if (c.card_rank_selected != card::card_rank::random) c.my_rank = static_cast<int>(c.card_rank_selected);
    c.my_suit = r.integer_or("my_suit", c.my_suit, -99, 102);
    c.my_rank = r.integer_or("my_rank", c.my_rank, 0, 12);
    // A fixed suit or rank is kept in my_suit / my_rank, so both must say the same.
    if (c.card_suit_selected != card::card_suit::random &&
        c.my_suit != static_cast<int>(c.card_suit_selected))
        r.fail("my_suit", "must equal the fixed card_suit_selected (" +
                              std::to_string(static_cast<int>(c.card_suit_selected)) + ")");
    // With a random rank the comparison is skipped, so my_rank may then hold any number from 0 to
    // 12.
    if (c.card_rank_selected != card::card_rank::random &&
        c.my_rank != static_cast<int>(c.card_rank_selected))
        r.fail("my_rank", "must equal the fixed card_rank_selected (" +
                              std::to_string(static_cast<int>(c.card_rank_selected)) + ")");
    c.always_face_up = r.boolean_or("always_face_up", c.always_face_up);
    // Unlike the fields above, the two radii are read without a fallback.
    c.big_radius = r.number("big_radius", 0, 100);
    c.small_radius = r.number("small_radius", 0, 100);
    {
        // The points are relative to the card's centre, because instantiate_board makes each one a
        // child of the card. An empty list is accepted and gives a card without overlap points.
        const json& pts = r.raw("overlap_small");
        if (!pts.is_array())
            r.fail("overlap_small", std::string("expected a list of points, got ") + content::type_name(pts));
        // The index goes into the key so that a message names the faulty point, such as
        // overlap_small[2].
        for (std::size_t i = 0; i < pts.size(); ++i)
            c.overlap_small.push_back(read_point(pts[i], r, "overlap_small[" + std::to_string(i) + "]"));
    }
    c.padlock_model_selected =
        r.enumeration_or("padlock_model_selected", c.padlock_model_selected, kPadlocks);
    c.padlock_hp = r.integer_or("padlock_hp", c.padlock_hp, 0, 999);
    if (!r.has("collider")) r.fail("collider", "missing: every card needs a collider");
    {
        object_reader col(r.raw("collider"), r.where(), "collider.");
        // The lower limit of 0.01 keeps either side from being zero or negative, so the collider
        // has an area.
        c.collider_size.x = col.number("width", 0.01, 100);
        c.collider_size.y = col.number("height", 0.01, 100);
        // Without an offset the initial value of card_design stays.
        if (col.has("offset")) c.collider_offset = read_point(col.raw("offset"), col, "offset");
        col.finish();
    }
    c.editor_show_overlap = r.boolean_or("editor_show_overlap", c.editor_show_overlap);
    c.editor_show_advanced = r.boolean_or("editor_show_advanced", c.editor_show_advanced);
    r.finish();
    return c;
}

}  // namespace

// Builds a template from JSON text without touching the disk. The board's name comes from the
// caller and not from the document, and file is kept in the template for messages.
loaded<board_template> parse_board(const std::string& text, const std::string& file,
                                   const std::string& name) {
    return content::read_document<board_template>(text, file, [&](const json& doc) {
        auto tpl = std::make_shared<board_template>();
        tpl->name = name;
        tpl->file = file;
        object_reader top(doc, file);
        {
            // The settings have a reader of their own, so a fault is reported with its path, such
            // as level_script.totalCard. None of the six has a fallback, in contrast to the
            // optional fields of a card.
            object_reader ls(top.raw("level_script"), file, "level_script.");
            auto& l = tpl->level_script;
            l.totalCard = ls.integer("totalCard", 1, 10000);
            l.maxUselessCard = ls.integer("maxUselessCard", -1, 10000);
            l.firstCardAlwaysUsual = ls.boolean("firstCardAlwaysUsual");
            l.neverSameCardRankTwiceInARow = ls.boolean("neverSameCardRankTwiceInARow");
            l.allowCheatWhenGiveANewCard = ls.boolean("allowCheatWhenGiveANewCard");
            l.useMinimumAmountOfDecksToFillBoardAndBottomDeck =
                ls.boolean("useMinimumAmountOfDecksToFillBoardAndBottomDeck");
            ls.finish();
        }
        const json& cards = top.raw("cards");
        if (!cards.is_array())
            top.fail("cards", std::string("expected a list of cards, got ") + content::type_name(cards));
        if (cards.empty()) top.fail("cards", "a board needs at least one card");
        // The count is checked before any card is read, so an oversized list is turned down
        // without building its cards.
        if (cards.size() > max_board_cards)
            top.fail("cards", "a board holds at most " + std::to_string(max_board_cards) +
                                  " cards, this one has " + std::to_string(cards.size()));
        std::set<std::string> names;
        // The file's order is kept here, and instantiate_board creates the card objects in that
        // same order.
        for (std::size_t i = 0; i < cards.size(); ++i)
            tpl->cards.push_back(read_card(cards[i], file, i, names));
        // Whether goals are present matters later: check_boards_against_scene passes over a
        // template without them and examines one that has them.
        if (top.has("goals")) {
            object_reader g(top.raw("goals"), file, "goals.");
            // The goals are read after the cards because they are given the card count: a board of
            // 30 cards passes 30.
            tpl->goals = read_board_goals(g, static_cast<int>(tpl->cards.size()));
        }
        // The description is read as a string and then dropped; the template does not keep it.
        if (top.has("description")) (void)top.string("description");
        top.finish();
        return tpl;
    });
}

// The template is named after the file without its extension, so tower_1.json gives "tower_1". If
// the text cannot be read, the result goes back with the error and no template.
loaded<board_template> load_board_file(const std::filesystem::path& path) {
    loaded<board_template> out;
    std::string text;
    if (!content::read_text_file(path, text, out.error)) return out;
    return parse_board(text, path.string(), path.stem().string());
}

// Finds a template by name, reading its file on first use. Later calls get the kept value, so an
// edit to the file is not seen by a library that has already loaded it.
loaded<board_template> board_library::get(const std::string& name) {
    loaded<board_template> out;
    // Looking here before checking the name skips no rule: a name is stored only after it has
    // passed the check below.
    if (auto it = cache_.find(name); it != cache_.end()) {
        out.value = it->second;
        return out;
    }
    // Names are plain file stems: nothing in a scene file can point outside the boards folder.
    bool plain = !name.empty() && name.size() <= 128;
    // The cast is needed because isalnum is undefined for negative values, which a plain char may
    // hold for bytes above 127. A dot is refused as well, so "tower_1.json" and ".." both fail.
    for (char ch : name)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-')) plain = false;
    if (!plain) {
        out.error = "board name \"" + name + "\" must use only letters, digits, '_' and '-'";
        return out;
    }
    out = load_board_file(dir_ / (name + ".json"));
    // Only a success is kept. After a failure the next call reads the file again.
    if (out) cache_[name] = out.value;
    return out;
}

// Builds the object tree of a board: a root with the LevelScript, and under it one object per card
// with collider, pictures, overlays and overlap points. The template is only read, so one template
// can make several boards.
GameObject* instantiate_board(const board_template& tpl, Transform* parent, Vec3 position) {
    GameObject* root = GameObject::create("board_" + tpl.name, parent);
    root->transform().set_position(position);
    root->transform().set_rotation(Quat::identity());
    // The settings are copied one by one. A new one has to be added in parse_board and here, or
    // the component keeps its own default.
    auto* ls = root->add_component<LevelScript>();
    ls->totalCard = tpl.level_script.totalCard;
    ls->maxUselessCard = tpl.level_script.maxUselessCard;
    ls->firstCardAlwaysUsual = tpl.level_script.firstCardAlwaysUsual;
    ls->neverSameCardRankTwiceInARow = tpl.level_script.neverSameCardRankTwiceInARow;
    ls->allowCheatWhenGiveANewCard = tpl.level_script.allowCheatWhenGiveANewCard;
    ls->useMinimumAmountOfDecksToFillBoardAndBottomDeck =
        tpl.level_script.useMinimumAmountOfDecksToFillBoardAndBottomDeck;

    // The same size whose halves, 0.75 and 1.05, are taken off the view in kMaxCardX and
    // kMaxCardY.
    const Vec2 card_size{1.5f, 2.1f};
    for (const card_design& d : tpl.cards) {
        GameObject* go = GameObject::create(d.name, &root->transform());
        Transform& t = go->transform();
        // The place is relative to the root, so the screen limits checked in read_card hold for a
        // board placed at the origin; any other position shifts every card with it.
        t.set_local_position(d.position);
        t.set_local_euler_angles({0, 0, d.rotation_z});

        auto* col = go->add_component<BoxCollider2D>();
        col->size = d.collider_size;
        col->offset = d.collider_offset;

        // Face and back back to back: the back child is turned half a turn about y, so the
        // culling of back faces shows exactly one of them.
        GameObject* face = GameObject::create("face", &t);
        auto* face_sr = face->add_component<SpriteRenderer>();
        face_sr->size = card_size;
        face_sr->alpha_mode = SpriteRenderer::AlphaMode::highlight;
        face_sr->color = Color(1, 1, 1, 0);
        GameObject* back = GameObject::create("back", &t);
        back->transform().set_local_euler_angles({0, 180, 0});
        auto* back_sr = back->add_component<SpriteRenderer>();
        back_sr->size = card_size;

        // The component is added first and filled afterwards, so code that runs while it is being
        // added sees the card's defaults and not the design.
        auto* c = go->add_component<card>();
        c->my_setup_selected = d.my_setup_selected;
        c->card_type_selected = d.card_type_selected;
        c->collectable_bonus_selected = d.collectable_bonus_selected;
        c->joker_type_selected = d.joker_type_selected;
        c->card_suit_selected = d.card_suit_selected;
        c->card_rank_selected = d.card_rank_selected;
        c->my_suit = d.my_suit;
        c->my_rank = d.my_rank;
        c->always_face_up = d.always_face_up;
        c->big_radius = d.big_radius;
        c->small_radius = d.small_radius;
        c->padlock_model_selected = d.padlock_model_selected;
        c->padlock_hp = d.padlock_hp;
        c->editor_show_overlap = d.editor_show_overlap;
        c->editor_show_advanced = d.editor_show_advanced;
        c->my_face = Ref<SpriteRenderer>(face_sr);
        c->my_back = Ref<SpriteRenderer>(back_sr);
        // Obstacle overlays, only on cards that carry an obstacle, hidden until it shows them.
        if (d.padlock_model_selected != card::padlock_model::none) {
            // Makes one hidden overlay, a picture and a text on one object. The one for the back
            // is turned half a turn, like the back picture, so that its text is not mirrored when
            // the card lies face down.
            auto overlay = [&](const char* name, float z, bool turned) {
                GameObject* o = GameObject::create(name, &t);
                o->transform().set_local_position({0, 0, z});
                if (turned) o->transform().set_local_euler_angles({0, 180, 0});
                auto* sr = o->add_component<SpriteRenderer>();
                sr->size = card_size;
                // The picture and the text are disabled one by one while their object stays
                // active, so showing an overlay means enabling the components. The bomb's canvas
                // below is hidden the other way, as a whole object.
                sr->set_enabled(false);
                auto* text = o->add_component<Text>();
                text->set_enabled(false);
                text->font_size = 40;
                text->bold = true;
                return std::pair{sr, text};
            };
            // The overlays sit 0.002 to either side of the card, whose face and back share z 0; at
            // the same depth they would compete with the pictures they cover.
            auto [pf_sr, pf_text] = overlay("padlock_front", -0.002f, false);
            auto [pb_sr, pb_text] = overlay("padlock_back", 0.002f, true);
            c->padlock_front = Ref<SpriteRenderer>(pf_sr);
            c->padlock_front_text = Ref<Text>(pf_text);
            c->padlock_back = Ref<SpriteRenderer>(pb_sr);
            c->padlock_back_text = Ref<Text>(pb_text);
            // The bomb's picture, its body and fuse laid exactly under the bomb image's own (the
            // art is 160 pixels to a unit): the body breathes out around it and the fuse sways,
            // while the number stays in front.
            if (d.padlock_model_selected == card::padlock_model::bomb) {
                GameObject* canvas = GameObject::create("padlockCanvas", &t);
                // This depth lies between the face at 0 and the number at -0.002, which keeps the
                // bomb over the face and under its number.
                canvas->transform().set_local_position({0, 0, -0.0015f});
                GameObject* body = GameObject::create("padlockBomb", &canvas->transform());
                // At 160 pixels to a unit this is 18 pixels below the centre (0.1125 x 160). The
                // picture's 2 units at scale 0.5 cover 1 unit of the card.
                body->transform().set_local_position({0, -0.1125f, 0});
                body->transform().set_local_scale({0.5f, 0.5f, 1});
                auto* body_sr = body->add_component<SpriteRenderer>();
                body_sr->sprite = load_sprite("Textures/Obstacles/bomb_body");
                body_sr->size = {2.0f, 2.0f};
                // The fuse hangs on the canvas and not on the body, so scaling the body neither
                // moves nor stretches it.
                GameObject* fuse = GameObject::create("padlockRope", &canvas->transform());
                fuse->transform().set_local_position({0.419f, 0.525f, 0});
                auto* fuse_sr = fuse->add_component<SpriteRenderer>();
                fuse_sr->sprite = load_sprite("Textures/Obstacles/bomb_fuse");
                fuse_sr->size = {0.6f, 0.6f};
                canvas->set_active(false);
                c->padlockCanvas = Ref<GameObject>(canvas);
                c->padlockBomb = Ref<SpriteRenderer>(body_sr);
                c->padlockRope = Ref<SpriteRenderer>(fuse_sr);
            }
        }
        // As children of the card the points follow when it moves or turns. The card keeps their
        // transforms in the order of the template.
        for (std::size_t i = 0; i < d.overlap_small.size(); ++i) {
            GameObject* p = GameObject::create("overlap_" + std::to_string(i), &t);
            p->transform().set_local_position({d.overlap_small[i].x, d.overlap_small[i].y, 0});
            c->overlap_small.emplace_back(&p->transform());
        }
    }
    return root;
}

// There is no default case, so a compiler can warn when a new rule is not handled. The last return
// serves values outside the enum.
const char* name_of(main_rule v) {
    switch (v) {
        case main_rule::chain:
            return "chain";
        case main_rule::sum13:
            return "sum13";
        case main_rule::matchSameRank:
            return "matchSameRank";
    }
    return "?";
}
// Searches the table that read_card parses with, so the word given back is one that a board file
// accepts.
const char* name_of(card_class::card_type v) {
    for (auto& n : kTypes)
        if (n.value == v) return n.name;
    return "?";
}
const char* name_of(card_class::joker_type v) {
    for (auto& n : kJokers)
        if (n.value == v) return n.name;
    return "?";
}
const char* name_of(card::padlock_model v) {
    for (auto& n : kPadlocks)
        if (n.value == v) return n.name;
    return "?";
}

}  // namespace board
