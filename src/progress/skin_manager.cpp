// The skin chooser: building its toggles, the stored choices, and repainting a running board.
#include "progress/skin_manager.hpp"

#include "board/deck.hpp"
#include "platform/kv_store.hpp"
#include "platform/log.hpp"

using namespace pellavo;

namespace {
// Keeps three choices, card faces, card back and table, as list indices in the key-value store and
// shows each as a row of toggles. AwakeMe builds the rows and then loads the stored indices, so
// the toggles exist before one is switched on. While the player chooses, just the toggles change;
// Save reads them into the selected_ fields, stores these and repaints the running board, and
// Cancel sets the toggles back from the same fields. The order of this array matters: 0 is the
// face set, 1 the back, 2 the background.
const char* const kKeys[3] = {"skin_selected_card", "skin_selected_card_back", "skin_selected_background"};
}

// With 3 choices a stored 2 is kept, while 5 or -1 gives 0. An empty list gives 0 as well, so a
// caller must check that the list has entries before using the result as an index.
int checked_skin_index(int stored, int n, const char* key) {
    if (stored >= 0 && stored < n) return stored;
    // A list made shorter since the choice was stored: the first entry rather than no image.
    log_warning(std::string(key) + " " + std::to_string(stored) + " is not one of the " + std::to_string(n) +
                " choices; using 0");
    return 0;
}

// Reads the store and not selected_card, so it does not depend on AwakeMe having run.
int SkinManager::stored_card() const {
    return checked_skin_index(prefs().get_int(kKeys[0]), static_cast<int>(deckSprite.size()), kKeys[0]);
}
int SkinManager::stored_card_back() const {
    return checked_skin_index(prefs().get_int(kKeys[1]), static_cast<int>(cards_back.size()), kKeys[1]);
}
int SkinManager::stored_background() const {
    return checked_skin_index(prefs().get_int(kKeys[2]), static_cast<int>(backgrounds.size()), kKeys[2]);
}

// Makes one toggle per face in list order, so a toggle's position is also the index of its image
// and the number that gets stored. A null template gives plain toggle objects without a preview.
void SkinManager::build_section(Transform* container, GameObject* tpl, const std::vector<Sprite>& faces,
                                std::vector<Ref<Toggle>>& out, Ref<ToggleGroup>& group) {
    // Each section needs a group of its own: without a container it gets a holder object.
    Transform* parent =
        container ? container : &GameObject::create("skin_section", &transform())->transform();
    // A group already on the container is used again, so building the section twice does not add a
    // second one.
    ToggleGroup* g = parent->game_object().get_component<ToggleGroup>();
    if (!g) g = parent->game_object().add_component<ToggleGroup>();
    group = Ref<ToggleGroup>(g);
    out.clear();
    for (std::size_t i = 0; i < faces.size(); ++i) {
        GameObject* obj = tpl ? GameObject::instantiate(*tpl, parent) : GameObject::create("toggle", parent);
        obj->set_name("toggle_" + std::to_string(i));
        obj->set_active(true);
        // The preview sits on the first child, and again on that child's first child.
        Transform& t = obj->transform();
        if (t.child_count() > 0) {
            if (auto* img = t.child(0)->game_object().get_component<Image>()) img->sprite = faces[i];
            if (t.child(0)->child_count() > 0)
                if (auto* img = t.child(0)->child(0)->game_object().get_component<Image>())
                    img->sprite = faces[i];
        }
        auto* toggle = obj->get_component<Toggle>();
        if (!toggle) toggle = obj->add_component<Toggle>();
        // A copy's references still name the template's parts: point the mark at the copy's own.
        if (Transform* on = t.find("on")) toggle->graphic = Ref<GameObject>(&on->game_object());
        // Set on each copy, so the toggles of one section exclude each other and leave the other
        // sections alone.
        toggle->group = g;
        out.emplace_back(toggle);
    }
}

void SkinManager::AwakeMe() {
    if (GameObject* b = skinButton.get()) b->set_active(true);
    std::vector<Sprite> previews;
    for (const DeckSprites& set : deckSprite) {
        // A set with too few hearts gets an empty preview and is not left out; skipping it would
        // shift the later toggles away from their face sets.
        const auto at = static_cast<std::size_t>(cardToShowInPreview);
        previews.push_back(cardToShowInPreview >= 0 && at < set.hearts.size() ? set.hearts[at] : Sprite{});
    }
    build_section(card_container.get(), card_toggle.get(), previews, card_toggles, card_ToggleGroup);
    build_section(card_back_container.get(), card_toggle.get(), cards_back, card_back_toggles,
                  card_back_ToggleGroup);
    if (GameObject* bk = BK_container.get()) bk->set_active(player_can_choose_background);
    if (player_can_choose_background)
        build_section(background_container.get(), background_toggle.get(), backgrounds, background_toggles,
                      background_ToggleGroup);
    // Must come last, as it switches on toggles that the sections above have just made.
    Load();
}

// Switches the whole list off and then one toggle on. The group's ban on having none on is lifted
// for each step and put back after it, so that the last lit toggle can go off too.
void SkinManager::switch_on(std::vector<Ref<Toggle>>& list, int index) {
    for (auto& t : list)
        if (Toggle* tg = t.get()) {
            ToggleGroup* g = tg->group;
            const bool allow = g ? g->allow_switch_off : true;
            if (g) g->allow_switch_off = true;
            tg->set_is_on(false);
            if (g) g->allow_switch_off = allow;
        }
    // An index outside the list leaves the section with nothing on.
    if (index >= 0 && index < static_cast<int>(list.size()))
        if (Toggle* tg = list[static_cast<std::size_t>(index)].get()) tg->set_is_on(true);
}

// Falls back to the value passed in when nothing is on, so Save keeps the former choice in that
// case.
int SkinManager::first_on(const std::vector<Ref<Toggle>>& list, int unchanged) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->is_on()) return static_cast<int>(i);
    return unchanged;
}

void SkinManager::Load() {
    selected_card = prefs().get_int(kKeys[0]);
    selected_card_back = prefs().get_int(kKeys[1]);
    selected_background = prefs().get_int(kKeys[2]);
    switch_on(card_toggles, selected_card);
    switch_on(card_back_toggles, selected_card_back);
    if (player_can_choose_background) switch_on(background_toggles, selected_background);
}

void SkinManager::OK_button() { Save(); }

// Needs no read from the store: the selected_ fields change in Load and Save alone, so they still
// hold the last choice taken over.
void SkinManager::Cancel() {
    switch_on(card_toggles, selected_card);
    switch_on(card_back_toggles, selected_card_back);
    if (player_can_choose_background) switch_on(background_toggles, selected_background);
}

void SkinManager::Save() {
    selected_card = first_on(card_toggles, selected_card);
    selected_card_back = first_on(card_back_toggles, selected_card_back);
    if (player_can_choose_background) selected_background = first_on(background_toggles, selected_background);
    {
        // One batch for the three keys, closed before the board is repainted.
        KeyValueStore::Transaction batch(prefs());
        prefs().set_int(kKeys[0], selected_card);
        prefs().set_int(kKeys[1], selected_card_back);
        prefs().set_int(kKeys[2], selected_background);
    }
    UpdateSkin();
}

void SkinManager::UpdateSkin() {
    // With no board running there is nothing to repaint; the stored choice is picked up through
    // the stored_ methods.
    deck* d = deck::this_deck;
    if (!d) return;
    if (player_can_choose_background && !backgrounds.empty())
        if (SpriteRenderer* bg = d->background_image.get())
            bg->sprite = backgrounds[static_cast<std::size_t>(
                checked_skin_index(selected_background, static_cast<int>(backgrounds.size()), kKeys[2]))];
    // Faces and back are handed over as a pair, so both lists need an entry.
    if (deckSprite.empty() || cards_back.empty()) return;
    const int card = checked_skin_index(selected_card, static_cast<int>(deckSprite.size()), kKeys[0]);
    const int back = checked_skin_index(selected_card_back, static_cast<int>(cards_back.size()), kKeys[1]);
    d->Update_card_skin(deckSprite[static_cast<std::size_t>(card)],
                        cards_back[static_cast<std::size_t>(back)]);
    // Follows Update_card_skin, so that cards already on the table are redrawn from the new
    // images.
    d->Update_sprites_in_existing_cards();
}

// Reports what the toggles show now, which can differ from the stored choice until OK is pressed.
int SkinManager::chosen(int section) const {
    switch (section) {
        case 0:
            return first_on(card_toggles, selected_card);
        case 1:
            return first_on(card_back_toggles, selected_card_back);
        default:
            return first_on(background_toggles, selected_background);
    }
}

const std::vector<Ref<Toggle>>& SkinManager::toggles(int section) const {
    return section == 0 ? card_toggles : section == 1 ? card_back_toggles : background_toggles;
}

// Moves the toggle as a tap would, without saving; OK_button stores it and Cancel undoes it.
bool SkinManager::choose(int section, int index) {
    auto& list = section == 0 ? card_toggles : section == 1 ? card_back_toggles : background_toggles;
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[static_cast<std::size_t>(index)])
        return false;
    list[static_cast<std::size_t>(index)]->set_is_on(true);
    return true;
}
