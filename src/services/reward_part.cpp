// The random reward offer and its window.
#include "services/reward_part.hpp"

#include <stdexcept>

#include "board/deck.hpp"
#include "platform/automation.hpp"
#include "platform/device.hpp"
#include "platform/engine.hpp"
#include "platform/random.hpp"
#include "platform/resources.hpp"
#include "platform/time.hpp"
#include "platform/ui_build.hpp"
#include "profile/data_manager.hpp"
#include "profile/number_format.hpp"

using namespace pellavo;
using pellavo::content::object_reader;

namespace {

constexpr int kWindowOrder = 400;  // over the board and its bars, under the dialogs

using ui_build::rect;

// The text starts out empty; callers set it on the returned component, at once or when the
// window's state changes.
Text* text(GameObject* g, float size, bool bold, Color c) { return ui_build::text(g, "", size, bold, c); }

// Builds a button from the bottom middle of its parent: an image that takes the taps, and a child
// label stretched over the whole of it. The caller gets the object rather than the Button, because
// the window shows and hides its buttons through set_active.
GameObject* button(Transform& parent, const char* name, const char* label, const char* sprite, Vec2 pos,
                   std::function<void()> f) {
    GameObject* g = GameObject::create(name, &parent);
    rect(g, {0.5f, 0}, {0.5f, 0}, pos, {260, 96});
    g->add_component<Image>()->sprite = load_sprite(sprite);
    g->add_component<Button>()->add_listener(std::move(f));
    GameObject* l = GameObject::create("label", &g->transform());
    l->add_component<RectTransform>()->stretch();
    text(l, 40, true, Color::white())->text = label;
    return g;
}

// Reads a minimum and maximum pair over the values already in lo and hi. The check runs on the
// merged pair, so giving only one key can fail too: with lo at 3 and hi read as 3 there is no
// number left to draw, while 1 and 2 always draw 1.
void range(object_reader& r, const char* lo_key, const char* hi_key, int& lo, int& hi) {
    lo = r.integer_or(lo_key, lo, 0, 1000);
    hi = r.integer_or(hi_key, hi, 0, 1000);
    // The upper bound is excluded: an empty range would give nothing at all.
    if (hi <= lo)
        r.fail(hi_key, "must be greater than " + std::string(lo_key) + " (the maximum is excluded)");
}

}  // namespace

// Overlays the settings on what `out` already holds: a key that is absent leaves its default as it
// was.
void read_design(object_reader& r, reward_offer_design& out) {
    out.chance_to_show_me = r.integer_or("chance_to_show_me", out.chance_to_show_me, 0, 100);
    out.minimum_time_interval_between_ads =
        r.number_or("minimum_time_interval_between_ads", out.minimum_time_interval_between_ads, 0, 86400);
    if (r.has("ads_message")) out.ads_message = r.string("ads_message");
    if (r.has("reward_message")) out.reward_message = r.string("reward_message");
    out.bonusChances = r.integer_or("bonusChances", out.bonusChances, 0, 100);
    range(r, "bonusNormalMinQuantity", "bonusNormalMaxQuantity", out.bonusNormalMinQuantity,
          out.bonusNormalMaxQuantity);
    range(r, "bonusSuperMinQuantity", "bonusSuperMaxQuantity", out.bonusSuperMinQuantity,
          out.bonusSuperMaxQuantity);
    out.bonusChanceOfSuperQuantity =
        r.integer_or("bonusChanceOfSuperQuantity", out.bonusChanceOfSuperQuantity, 0, 100);
    if (r.has("bonus_array_chances")) {
        const auto& v = r.raw("bonus_array_chances");
        if (!v.is_array() || v.size() != 4)
            r.fail("bonus_array_chances", "must list 4 weights, one per booster kind");
        // The list replaces the default weights as a whole; without the clear the new ones would
        // be appended as kinds 4 to 7.
        out.bonus_array_chances.clear();
        int sum = 0;
        for (const auto& w : v) {
            if (!w.is_number_integer() || w.get<long long>() < 0 || w.get<long long>() > 1000)
                r.fail("bonus_array_chances", "weights must be whole numbers from 0 to 1000");
            out.bonus_array_chances.push_back(w.get<int>());
            sum += w.get<int>();
        }
        // With all weights at 0 the draw table would be empty and a booster reward would have no
        // kind to give.
        if (sum == 0) r.fail("bonus_array_chances", "must give at least one kind a weight above 0");
    }
    range(r, "wildcardNormalMinQuantity", "wildcardNormalMaxQuantity", out.wildcardNormalMinQuantity,
          out.wildcardNormalMaxQuantity);
    range(r, "wildcardSuperMinQuantity", "wildcardSuperMaxQuantity", out.wildcardSuperMinQuantity,
          out.wildcardSuperMaxQuantity);
    out.wildcardChanceOfSuperQuantity =
        r.integer_or("wildcardChanceOfSuperQuantity", out.wildcardChanceOfSuperQuantity, 0, 100);
    // Read as a fraction, unlike the other chances, since it is compared with a float roll: 0.5
    // means about one wild card in two hundred.
    out.wildcard_joker_chances = r.number_or("wildcard_joker_chances", out.wildcard_joker_chances, 0, 100);
    r.finish();
}

// ---- the offer ----

void VantisAds::build_draw_table() {
    // Each kind gets as many entries as its weight: a weight of 0 gets none.
    bonus_random_deck.clear();
    // The entries are the kind numbers themselves, so a uniform pick from the table is a weighted
    // pick of a kind: weights 2, 0, 1, 1 give 0, 0, 2, 3, and kind 0 comes up half the time.
    for (std::size_t j = 0; j < bonus_array_chances.size(); ++j)
        for (int k = 0; k < bonus_array_chances[j]; ++k) bonus_random_deck.push_back(static_cast<int>(j));
}

bool VantisAds::shown() const {
    const GameObject* c = myCanvas.get();
    return c && c->active_self();
}

// Shows or hides the canvas together with its input layer. A call that changes nothing returns
// early, so a repeated show does not push a second layer and a repeated hide does not pop one.
void VantisAds::show_window(bool show) {
    GameObject* c = myCanvas.get();
    if (!c || c->active_self() == show) return;
    c->set_active(show);
    // A window of its own over the board while it shows.
    pop_input_layer(window_layer_);
    // The id is kept so that hiding the window, or destroying it, pops this very layer; 0 stands
    // for no layer held.
    window_layer_ = show ? push_input_layer("gift window", LayerKind::window, {c}) : 0;
}

// Destroying the object while the window is up must not leave its layer behind. The shared pointer
// is cleared only when it names this object, so a different registered instance stays registered.
void VantisAds::on_destroy() {
    pop_input_layer(window_layer_);
    if (my_vantis_ads.get() == this) my_vantis_ads = nullptr;
}

// Offers the gift if enough time has passed, the network allows it and the roll succeeds. Only an
// actual showing restarts the interval, so after a failed roll the next call may roll again.
void VantisAds::Check_if_show_vantisADS() {
    const double now = time().time;
    if (!(now > minimum_time_interval_between_ads + time_of_latest_ad_showed)) return;
    // Puts the window back to its offer state, since Give_Reward leaves the reward's icon, badge,
    // message and Continue button in place from the last time.
    if (Image* i = myIcon.get()) i->sprite = giftBox;
    if (GameObject* b = quantityBadge.get()) b->set_active(false);
    if (GameObject* b = continueButton.get()) b->set_active(false);
    if (GameObject* b = okButton.get()) b->set_active(true);
    if (GameObject* b = noButton.get()) b->set_active(true);
    if (Text* t = WindowMessage.get()) t->text = ads_message;
    // Any answer but a local network ends the check here, before a random number is drawn.
    if (network_reachability() != NetworkReachability::local_area_network) return;
    // The maximum is excluded, so the roll is 1 to 99: a chance of 0 never shows the window, 30
    // shows it on rolls 1 to 30, and 99 or 100 always does.
    if (chance_to_show_me >= random_range(1, 100)) {
        show_window(true);
        time_of_latest_ad_showed = now;
    }
}

void VantisAds::Close_canvas() { show_window(false); }

// Draws the reward into reward_is_a_bonus, quantity and idem_id without giving anything;
// Give_Reward reads them afterwards. idem_id stays -1 for wild cards.
void VantisAds::Decide_Reward() {
    idem_id = -1;
    quantity = 0;
    reward_is_a_bonus = false;
    const int a = random_range(1, 100);
    // Rolls run from 1 to 99. With bonusChances at 60, rolls 1 to 60 give a booster and 61 to 99
    // give wild cards.
    if (a > bonusChances) {
        const int b = random_range(1, 100);
        // A second roll picks the range: with a super chance of 20, rolls 1 to 20 use the super
        // range. The maximum is excluded here as well, so a range of 1 to 3 gives 1 or 2.
        quantity = b > wildcardChanceOfSuperQuantity
                       ? random_range(wildcardNormalMinQuantity, wildcardNormalMaxQuantity)
                       : random_range(wildcardSuperMinQuantity, wildcardSuperMaxQuantity);
    } else {
        reward_is_a_bonus = true;
        const int b = random_range(1, 100);
        quantity = b > bonusChanceOfSuperQuantity
                       ? random_range(bonusNormalMinQuantity, bonusNormalMaxQuantity)
                       : random_range(bonusSuperMinQuantity, bonusSuperMaxQuantity);
        // The table is normally built with the offer; this covers a table that is still empty. If
        // the weights leave it empty even so, idem_id keeps its -1.
        if (bonus_random_deck.empty()) build_draw_table();
        if (!bonus_random_deck.empty())
            idem_id = bonus_random_deck[static_cast<std::size_t>(
                random_range(0, static_cast<int>(bonus_random_deck.size())))];
    }
}

// Hands over what Decide_Reward drew and turns the window into its result view. Without a board it
// returns before touching the window, so the offer's buttons stay as they were.
void VantisAds::Give_Reward() {
    deck* d = deck::this_deck;
    if (!d) return;
    // OK goes away as the reward is given, so one offer cannot be opened twice.
    if (GameObject* b = okButton.get()) b->set_active(false);
    if (GameObject* b = noButton.get()) b->set_active(false);
    if (GameObject* b = continueButton.get()) b->set_active(true);
    // What the row or the booster could take is what the message and the badge announce: a full
    // row or a booster at its cap takes less than was drawn, or nothing.
    int added = 0;
    std::string what;
    if (reward_is_a_bonus) {
        // An idem_id of -1 wraps to a huge index here, which is why each use below also tests
        // idem_id >= 0.
        const std::size_t id = static_cast<std::size_t>(idem_id);
        if (idem_id >= 0 && id < d->bonus_button_script.size() && id < d->current_bonus_quantity.size())
            if (bonus_button* b = d->bonus_button_script[id].get()) {
                // The gain is measured, not assumed: if the count goes from 4 to 5 while 3 were
                // drawn, 1 is announced.
                const int before = d->current_bonus_quantity[id];
                for (int i = 0; i < quantity; ++i) b->Add_a_charge();
                added = d->current_bonus_quantity[id] - before;
            }
        if (Image* i = myIcon.get(); i && idem_id >= 0 && id < bonusSprite.size())
            i->sprite = bonusSprite[id];
        what = bonus_kind_name(idem_id);
    } else {
        if (Image* i = myIcon.get()) i->sprite = wildcardSprite;
        wild_card_deck* row = d->my_wild_card_deck.get();
        const int before = row ? row->current_wild_cards : 0;
        for (int i = 0; i < quantity; ++i) {
            const float roll = random_range(0.0f, 100.0f);
            if (!row) continue;
            // Each card rolls for itself, so one gift can mix jokers with ranked cards. A ranked
            // card gets one of 13 ranks, 0 to 12.
            if (roll <= wildcard_joker_chances)
                row->Add_wild_card(-99, card_class::joker_type::normal);
            else
                row->Add_wild_card(random_range(0, 13), card_class::joker_type::none);
        }
        added = row ? row->current_wild_cards - before : 0;
        what = added > 1 ? "wild cards" : "wild card";
    }
    given_ = added;
    if (Text* t = quantityText.get()) t->text = profile::format_n0(added);
    // The badge is for two or more; a single item or none is told by the message alone.
    if (GameObject* b = quantityBadge.get()) b->set_active(added > 1);
    std::string message;
    if (added > 1)
        message = reward_message + " " + profile::format_n0(added) + " " + what;
    else if (added == 1)
        message = reward_message + " one " + what;
    else if (reward_is_a_bonus)
        message = std::string("Your ") + what + " is full: nothing was added";
    else
        message = "Your wild-card row is full: nothing was added";
    if (Text* t = WindowMessage.get()) t->text = message;
}

// The draw happens at the tap on OK, not when the window appears, and must come first because
// Give_Reward works from the fields it fills.
void VantisAds::Open_gift() {
    Decide_Reward();
    Give_Reward();
}

// Builds the offer once and returns the existing one afterwards; later calls ignore their
// settings. The root outlives scene loads, and the canvas is a child of it, so hiding the window
// leaves the component's own object active.
VantisAds* ensure_reward_offer(const reward_offer_design& settings) {
    if (VantisAds* v = VantisAds::my_vantis_ads.get()) return v;
    GameObject* root = GameObject::create("VantisAds");
    GameObject::dont_destroy_on_load(root);
    auto* v = root->add_component<VantisAds>();
    // Copies just the settings part of the component. It has to precede build_draw_table, which
    // reads the weights from it.
    static_cast<reward_offer_design&>(*v) = settings;
    v->build_draw_table();
    VantisAds::my_vantis_ads = v;
    Ref<VantisAds> ref(v);

    GameObject* canvas = GameObject::create("vantis_canvas", &root->transform());
    canvas->add_component<Canvas>()->sorting_order = kWindowOrder;
    canvas->add_component<RectTransform>()->stretch();
    canvas->add_component<Image>()->color = Color(0, 0, 0, 0.6f);  // takes the taps behind it
    v->myCanvas = canvas;

    GameObject* panel = GameObject::create("window", &canvas->transform());
    rect(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {820, 620});
    auto* pimg = panel->add_component<Image>();
    pimg->sprite = load_sprite("Textures/UI/panel");
    pimg->type = Image::Type::sliced;
    pimg->slice_border = 40;

    GameObject* icon = GameObject::create("icon", &panel->transform());
    rect(icon, {0.5f, 1}, {0.5f, 1}, {0, -40}, {220, 220});
    auto* iimg = icon->add_component<Image>();
    iimg->preserve_aspect = true;
    // The icon is decoration and must not catch taps.
    iimg->raycast_target = false;
    v->myIcon = iimg;

    GameObject* badge = GameObject::create("quantity", &icon->transform());
    rect(badge, {1, 0}, {0.5f, 0.5f}, {0, 10}, {110, 70});
    badge->add_component<Image>()->color = Color::rgb8(214, 60, 40);
    GameObject* bl = GameObject::create("label", &badge->transform());
    bl->add_component<RectTransform>()->stretch();
    v->quantityText = text(bl, 40, true, Color::white());
    v->quantityBadge = badge;

    GameObject* msg = GameObject::create("message", &panel->transform());
    rect(msg, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {740, 120});
    v->WindowMessage = text(msg, 44, true, Color::rgb8(60, 40, 20));

    Transform& pt = panel->transform();
    // The handlers hold a Ref rather than the raw pointer, so a tap after the component is gone
    // finds null and does nothing.
    v->okButton = button(pt, "ok", "OK", "Textures/UI/button_green", {-150, 40}, [ref] {
        if (VantisAds* a = ref.get()) a->Open_gift();
    });
    v->noButton = button(pt, "no", "No", "Textures/UI/button_orange", {150, 40}, [ref] {
        if (VantisAds* a = ref.get()) a->Close_canvas();
    });
    // Centred, it spans -130 to 130 and overlaps OK (-280 to -20) and No (20 to 280), so it must
    // not be visible together with them.
    v->continueButton = button(pt, "continue", "Continue", "Textures/UI/button_green", {0, 40}, [ref] {
        if (VantisAds* a = ref.get()) a->Close_canvas();
    });
    v->giftBox = load_sprite("Textures/UI/gift_box");
    v->bonusSprite.clear();
    // The order matters: Give_Reward indexes this list with the booster kind, the same number the
    // weights use.
    for (int i = 0; i < 4; ++i)
        v->bonusSprite.push_back(load_sprite("Textures/UI/bonus_" + std::to_string(i)));
    v->wildcardSprite = load_sprite("Textures/Cards/wild");
    // Built hidden, so that the first show_window(true) sees a change and pushes the input layer.
    canvas->set_active(false);
    return v;
}

// Does nothing until ensure_reward_offer has built the offer.
void reward_part::check_reward_offer() {
    if (VantisAds* v = VantisAds::my_vantis_ads.get()) v->Check_if_show_vantisADS();
}

// ---- automation ----

void register_reward_commands() {
    register_state_section("reward", []() -> Json {
        VantisAds* v = VantisAds::my_vantis_ads.get();
        if (!v || !v->shown()) return nullptr;
        Json buttons = Json::array();
        for (auto [name, b] : {std::pair{"ok", v->okButton.get()}, std::pair{"no", v->noButton.get()},
                               std::pair{"continue", v->continueButton.get()}})
            if (b && b->active_self()) buttons.push_back(name);
        // The offer itself has no quantity yet; the reward state shows what was given.
        const GameObject* cont = v->continueButton.get();
        const bool rewarded = cont && cont->active_self();
        return Json{{"message", v->WindowMessage ? v->WindowMessage->text : std::string()},
                    {"quantity", rewarded ? v->reward_given() : 0},
                    {"buttons", std::move(buttons)}};
    });
    register_command("reward", [](const Json& req) {
        const std::string which = json_string(req, "button");
        VantisAds* v = VantisAds::my_vantis_ads.get();
        if (!v || !v->shown()) throw std::invalid_argument("the reward offer is not showing");
        GameObject* b = which == "ok"         ? v->okButton.get()
                        : which == "no"       ? v->noButton.get()
                        : which == "continue" ? v->continueButton.get()
                                              : nullptr;
        // Tested before visibility, because an unknown name also leaves b null and would otherwise
        // be reported as a button that is not showing.
        if (which != "ok" && which != "no" && which != "continue")
            throw std::invalid_argument("field 'button' must be \"ok\", \"no\" or \"continue\"");
        if (!b || !b->active_self()) throw std::invalid_argument("the '" + which + "' button is not showing");
        // Goes through the button's own listener, so the command takes the same path as a tap.
        if (auto* button = b->get_component<Button>()) button->click();
        Engine::step(kFixedStep);
        return Json{{"ok", true}};
    });
}
