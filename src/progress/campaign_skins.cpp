/*
 * Puts the player's stored skin on campaign boards and offers the chooser as a dialog.
 * register_campaign_skins() hands show_skin_dialog() to the options; the dialog is built on first
 * use in a scene and then only moved in and out. OK stores the choice and repaints the running
 * board through apply_campaign_skin(), which takes the choice from the store and not from the
 * dialog.
 */
#include "progress/campaign_skins.hpp"

#include "board/deck.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/flow_dialog.hpp"
#include "frontend/options.hpp"
#include "platform/kv_store.hpp"
#include "platform/resources.hpp"
#include "progress/skin_manager.hpp"
#include "progress/stage_scene.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace progress {

namespace {

// In the order the chooser numbers its lists: 0 faces, 1 backs, 2 tables.
const char* const kKeys[3] = {"skin_selected_card", "skin_selected_card_back", "skin_selected_background"};

struct skin_dialog {
    Ref<GameObject> model;
    Ref<RectTransform> dialog;
    Ref<SkinManager> chooser;
    bool shown = false;
};
skin_dialog g_dialog;  // of the scene it was made in (its refs read null after a scene load)

// Looks for the keys and not their values, because a stored 0 is a real choice, the first set.
bool player_chose_a_skin() {
    for (const char* k : kKeys)
        if (prefs().has_key(k)) return true;
    return false;
}

void close_dialog(bool keep) {
    if (!g_dialog.shown) return;
    g_dialog.shown = false;
    SkinManager* sm = g_dialog.chooser.get();
    if (keep && sm) {
        sm->OK_button();  // stores the three choices
        // apply_campaign_skin() reads the keys back from the store, so it must follow OK_button().
        // Cards already on the board need an update of their own.
        if (deck* d = deck::this_deck; d && apply_campaign_skin(*d)) d->Update_sprites_in_existing_cards();
    }
    DialogAction::MoveOut(g_dialog.model.get(), g_dialog.dialog.get());
}

void build_dialog(const stages_design& design) {
    frontend::built_dialog d = frontend::make_dialog("skins", {1700, 1000});
    d.title->text = "SKINS";
    // The stage screen's rows, 1500 wide, under the title.
    SkinManager* sm = build_skin_chooser(&d.dialog->game_object(), &d.dialog->game_object(), design, -100);
    sm->AwakeMe();
    // The chooser's own button is the stage screen's; here the dialog has its buttons.
    if (GameObject* b = sm->skinButton.get()) b->set_active(false);
    frontend::add_dialog_button(d, "cancel", "Cancel", "Textures/UI/button_grey", {-200, -420}, {300, 100},
                                [] { close_dialog(false); });
    frontend::add_dialog_button(d, "ok", "OK", "Textures/UI/button_green", {200, -420}, {300, 100},
                                [] { close_dialog(true); });
    d.info->main = "ok";
    d.info->back = "cancel";
    // A Ref and not the raw pointer is captured: once the chooser is gone it reads null and the
    // state is left empty.
    Ref<SkinManager> ref(sm);
    d.info->extra = [ref]() {
        Json out = Json::object();
        if (SkinManager* s = ref.get())
            out["chosen"] = {{"faces", s->chosen(0)}, {"backs", s->chosen(1)}, {"tables", s->chosen(2)}};
        return out;
    };
    g_dialog = {Ref<GameObject>(d.modelPanel), Ref<RectTransform>(d.dialog), ref, false};
}

}  // namespace

bool apply_campaign_skin(deck& d) {
    const stages_design* design = stage_design();
    if (!design || !player_chose_a_skin()) return false;
    const int n_faces = static_cast<int>(design->face_sets.size());
    const int n_backs = static_cast<int>(design->cards_back.size());
    const int n_tables = static_cast<int>(design->backgrounds.size());
    const int face = checked_skin_index(prefs().get_int(kKeys[0]), n_faces, kKeys[0]);
    const int back = checked_skin_index(prefs().get_int(kKeys[1]), n_backs, kKeys[1]);
    // Done before the face sets part ways, so that both returns below leave the table painted.
    if (design->player_can_choose_background && n_tables > 0)
        if (SpriteRenderer* bg = d.background_image.get())
            bg->sprite = load_sprite(design->backgrounds[static_cast<std::size_t>(
                checked_skin_index(prefs().get_int(kKeys[2]), n_tables, kKeys[2]))]);
    if (face == 0) {
        d.Generate_card_deck_sprite();
        d.card_back_sprite = load_sprite(design->cards_back[static_cast<std::size_t>(back)]);
        return true;
    }
    // Another face set: the chooser's own lists, built as the stage screen builds them.
    GameObject* holder = GameObject::create("skin_sets");
    // The holder is only needed while the chooser fills its lists; it is destroyed once the
    // sprites have been handed to the board.
    SkinManager* sm = build_skin_chooser(holder, holder, *design, 0);
    if (static_cast<std::size_t>(face) < sm->deckSprite.size() &&
        static_cast<std::size_t>(back) < sm->cards_back.size())
        d.Update_card_skin(sm->deckSprite[static_cast<std::size_t>(face)],
                           sm->cards_back[static_cast<std::size_t>(back)]);
    GameObject::destroy(holder);
    return true;
}

void show_skin_dialog() {
    const stages_design* design = stage_design();
    if (!design || g_dialog.shown) return;
    // Null on the first call and again after a scene load, so each scene gets a dialog of its own.
    if (!g_dialog.chooser) build_dialog(*design);
    SkinManager* sm = g_dialog.chooser.get();
    if (!sm) return;
    // What is stored, whatever was switched on before a Cancel.
    sm->choose(0, sm->stored_card());
    sm->choose(1, sm->stored_card_back());
    if (sm->player_can_choose_background) sm->choose(2, sm->stored_background());
    g_dialog.shown = true;
    DialogAction::MoveIn(g_dialog.model.get(), g_dialog.dialog.get());
}

bool skin_dialog_showing() { return g_dialog.shown && g_dialog.chooser; }

void register_campaign_skins() {
    // Decided once, at registration: without a stage design the opener is an empty function.
    frontend::skin_opener = stage_design() ? show_skin_dialog : std::function<void()>();
}

}  // namespace progress
