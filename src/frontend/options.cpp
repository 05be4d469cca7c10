/*
 * Builds the options dialog and the pause dialog and connects their buttons to the sound, music,
 * card and animation settings. ShowOptions() builds its dialog on first use and shows the same one
 * again later, while build_pause_dialog() makes a new dialog with its Restart and Quit questions
 * and returns it for the caller to fill in the board hooks. Sound and music live in the profile,
 * which is saved at each change, and both dialogs read their icons from it. Flags for what is
 * shown or being asked make stray presses harmless while a dialog slides.
 */
#include "frontend/options.hpp"

#include <functional>
#include <utility>

#include "board/deck.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/flow_dialog.hpp"
#include "frontend/help_dialogs.hpp"
#include "frontend/motion_speed.hpp"
#include "frontend/play_settings.hpp"
#include "frontend/statistics_dialog.hpp"
#include "platform/app_version.hpp"
#include "platform/kv_store.hpp"
#include "platform/resources.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_clips.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace frontend {

namespace {

// A Ref, so once the dialog's object is gone this tests false and ShowOptions builds a new one.
Ref<OptionScript> g_options;
Ref<GameObject> g_skins_button;

void set_icon(Image* img, const char* path) {
    if (img) img->sprite = load_sprite(path);
}

// Empty when the image is gone or has no sprite yet.
std::string sprite_path(const Ref<Image>& img) {
    return img && img->sprite ? img->sprite->path : std::string();
}

// The area music of the profile's area, if the game has that area.
void play_area_music() {
    // Areas count from 1 and the music list from 0, so area 3 plays entry 2. An area outside the
    // list leaves the music as it is.
    const int area = DataManager::Data.currentArea;
    if (area < 1 || area > static_cast<int>(SoundClips::musicArea.size())) return;
    SoundManager::Instance().PlayMusic(SoundClips::musicArea[static_cast<std::size_t>(area - 1)]);
}

// The two switches with a caption under each.
void add_switch_caption(built_dialog& d, const char* name, const char* caption, Vec2 at) {
    GameObject* g = GameObject::create(name, &d.dialog->transform());
    g->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, at, {220, 50});
    auto* t = g->add_component<Text>();
    t->text = caption;
    t->font_size = 32;
    t->bold = true;
    t->color = Color::rgb8(110, 70, 30);
}

// Serves both dialogs. It changes only the profile, so each caller must refresh its own icon
// afterwards.
void sound_switch_pressed() {
    DataManager::Data.SoundOff = !DataManager::Data.SoundOff;
    DataManager::Save();
    // The click is heard only when it turns sound back on.
    if (!DataManager::Data.SoundOff) SoundManager::Instance().PlaySoundButton();
}

// For example, "Winnable deals" with false gives "Winnable deals: Off".
std::string on_off(const char* what, bool on) { return std::string(what) + (on ? ": On" : ": Off"); }

// A wide button whose label says the setting's state; pressing flips it.
void add_setting_button(built_dialog& d, const char* name, const char* what, float y, bool (*get)(),
                        void (*set)(bool)) {
    // The button starts with an empty action because the real one needs the label, and the label
    // exists only once the button is made.
    Button* b =
        add_dialog_button(d, name, on_off(what, get()), "Textures/UI/button_blue", {0, y}, {620, 90}, [] {});
    // Relies on add_dialog_button putting the label first under the button; the result is used
    // without a test.
    Text* label = b->game_object().transform().child(0)->game_object().get_component<Text>();
    label->font_size = 34;
    Ref<Text> ref(label);
    // what is kept as a bare pointer, so callers must pass text that lives as long as the button,
    // such as a string literal.
    b->add_listener([ref, what, get, set] {
        set(!get());
        SoundManager::Instance().PlaySoundButton();
        // The state is read back through get() instead of assumed, so the label says what the
        // setting now holds.
        if (Text* t = ref.get()) t->text = on_off(what, get());
    });
}

std::string speed_label() { return frontend::fast_animations() ? "Animations: Fast" : "Animations: Normal"; }

// Normal keeps the design's timings; fast halves card flights and the deal from the next board on.
void add_speed_button(built_dialog& d, float y) {
    // Shares its row with the Skins button. At 410 wide around -105 it spans -310 to 100, and
    // Skins at 190 wide around 215 spans 120 to 310, so together they are as wide as the 620
    // buttons above.
    Button* b = add_dialog_button(d, "animation_speed", speed_label(), "Textures/UI/button_blue", {-105, y},
                                  {410, 90}, [] {});
    Text* label = b->game_object().transform().child(0)->game_object().get_component<Text>();
    label->font_size = 34;
    Ref<Text> ref(label);
    b->add_listener([ref] {
        frontend::set_fast_animations(!frontend::fast_animations());
        SoundManager::Instance().PlaySoundButton();
        if (Text* t = ref.get()) t->text = speed_label();
    });
}

// A negative rule number means the area has no rule of its own to show, and the chain rule is
// shown in its place.
void show_current_rule() {
    const int rule = rule_of_area(DataManager::Data.currentArea);
    show_how_to_play(rule >= 0 ? rule : kRuleChain);
}

}  // namespace

std::string version_line() {
    // Version 1.2 with build code 34 gives "Version 1.2- Build 34".
    return "Version " + std::string(app_version()) + "- Build " + std::to_string(app_version_code());
}

// ---- OptionScript --------------------------------------------------------------------------

void OptionScript::start() {
    if (Text* t = versionText.get()) t->text = version_line();
    UpdateSoundIcon();
    // This also starts or stops the music, not only the icon.
    UpdateMusicIcon();
}

void OptionScript::UpdateSoundIcon() {
    set_icon(soundImage.get(), DataManager::Data.SoundOff ? kMuteIcon : kSoundIcon);
}

// Sets the icon and the playback together, so the two cannot disagree. Here the main music plays;
// the pause dialog's version plays the area's.
void OptionScript::UpdateMusicIcon() {
    if (DataManager::Data.MusicOff) {
        set_icon(musicImage.get(), kMusicOffIcon);
        SoundManager::Instance().StopMusic();
    } else {
        set_icon(musicImage.get(), kMusicIcon);
        SoundManager::Instance().PlayMusic(SoundClips::musicMain);
    }
}

// Ignored while the dialog is up, so a repeated call does not start the slide-in again.
void OptionScript::ShowMe() {
    if (shown_) return;
    shown_ = true;
    DialogAction::MoveIn(modelOption.get(), dialogOption.get());
}

void OptionScript::OnSoundButtonClicked() {
    sound_switch_pressed();
    UpdateSoundIcon();
}

void OptionScript::OnMusicButtonClicked() {
    DataManager::Data.MusicOff = !DataManager::Data.MusicOff;
    // The flipped value is saved before UpdateMusicIcon reads it to choose the icon and to start
    // or stop the music.
    DataManager::Save();
    UpdateMusicIcon();
}

void OptionScript::OnCloseButtonCliced() {
    if (!shown_) return;
    // Lowered before the slide-out, so a second press on Close is ignored and ShowMe is accepted
    // again from this moment.
    shown_ = false;
    DialogAction::MoveOut(modelOption.get(), dialogOption.get());
}

// A missing key reads 0 and so means off; any other number than 0 means on.
bool winnable_deals_on() { return prefs().get_int(deck::kWinnableDealsKey, 0) != 0; }
void set_winnable_deals(bool on) { prefs().set_int(deck::kWinnableDealsKey, on ? 1 : 0); }

void ShowOptions() {
    if (!g_options) {
        built_dialog d = make_dialog("options", {820, 1000});
        d.title->text = "OPTIONS";
        // The script sits on the dialog's own object, and the buttons reach it through a Ref that
        // they test at each press.
        auto* script = d.dialog->game_object().add_component<OptionScript>();
        Ref<OptionScript> ref(script);
        script->modelOption = d.modelPanel;
        script->dialogOption = d.dialog;
        script->soundImage = add_icon_switch(d, "sound", {-140, 300}, [ref] {
            if (ref) ref->OnSoundButtonClicked();
        });
        script->musicImage = add_icon_switch(d, "music", {140, 300}, [ref] {
            if (ref) ref->OnMusicButtonClicked();
        });
        add_switch_caption(d, "sound_caption", "Sound", {-140, 200});
        add_switch_caption(d, "music_caption", "Music", {140, 200});
        // The rows are 95 apart, at 110, 15, -80 and -175, which leaves 5 between buttons 90 high.
        add_setting_button(d, "dim_blocked", "Dim blocked cards", 110, dim_blocked_cards,
                           set_dim_blocked_cards);
        add_setting_button(d, "four_colour", "Four-colour suits", 15, four_colour_suits,
                           set_four_colour_suits);
        // Winnable deals: off by default, so the designed deal is what a player gets.
        add_setting_button(d, "winnable", "Winnable deals", -80, winnable_deals_on, set_winnable_deals);
        add_speed_button(d, -175);
        add_dialog_button(d, "controls", "Controls", "Textures/UI/button_orange", {-160, -278}, {300, 90},
                          [] { show_controls(); });
        add_dialog_button(d, "how_to_play", "How to play", "Textures/UI/button_orange", {160, -278},
                          {300, 90}, [] { show_current_rule(); });
        Button* skins =
            add_dialog_button(d, "skins", "Skins", "Textures/UI/button_orange", {215, -175}, {190, 90}, [] {
                SoundManager::Instance().PlaySoundButton();
                // Tested at the press and not when the button is built, since the opener can
                // change while the dialog is kept.
                if (skin_opener) skin_opener();
            });
        // Kept outside the building step because each ShowOptions call decides anew whether the
        // button is shown.
        g_skins_button = Ref<GameObject>(&skins->game_object());
        add_dialog_button(d, "close", "Close", "Textures/UI/button_green", {0, -380}, {300, 100}, [ref] {
            if (ref) ref->OnCloseButtonCliced();
        });
        GameObject* v = GameObject::create("version", &d.dialog->transform());
        v->add_component<RectTransform>()->place({0.5f, 0}, {0.5f, 0}, {0, 34}, {660, 44});
        auto* vt = v->add_component<Text>();
        vt->font_size = 26;
        vt->color = Color::rgb8(120, 96, 70);
        script->versionText = vt;
        d.info->main = "close";
        d.info->back = "close";
        // The values are read each time this is called, so they follow later changes. If the
        // script is gone, the result is an empty object.
        d.info->extra = [ref]() {
            Json out = Json::object();
            if (!ref) return out;
            out["icons"] = {{"sound", sprite_path(ref->soundImage)}, {"music", sprite_path(ref->musicImage)}};
            out["version"] = ref->versionText ? ref->versionText->text : std::string();
            out["dim_blocked_cards"] = dim_blocked_cards();
            out["four_colour_suits"] = four_colour_suits();
            out["animation_speed"] = frontend::fast_animations() ? "fast" : "normal";
            return out;
        };
        g_options = script;
    }
    // Without a chooser installed the button would do nothing: it is not shown.
    if (GameObject* b = g_skins_button.get()) b->set_active(static_cast<bool>(skin_opener));
    // g_options is set by now, either from an earlier call or by the block above. ShowMe does
    // nothing if the dialog is already up.
    g_options->ShowMe();
}

// ---- PauseScript ---------------------------------------------------------------------------

void PauseScript::start() {
    UpdateSoundIcon();
    UpdateMusicIcon();
}

void PauseScript::UpdateSoundIcon() {
    set_icon(soundImage.get(), DataManager::Data.SoundOff ? kMuteIcon : kSoundIcon);
}

// Turning music on here plays the area's music. If the area has no entry in the list, only the
// icon changes.
void PauseScript::UpdateMusicIcon() {
    if (DataManager::Data.MusicOff) {
        set_icon(musicImage.get(), kMusicOffIcon);
        SoundManager::Instance().StopMusic();
    } else {
        set_icon(musicImage.get(), kMusicIcon);
        play_area_music();
    }
}

void PauseScript::showMe() {
    if (shown_) return;
    shown_ = true;
    DialogAction::MoveIn(modelPause.get(), dialogPause.get());
}

void PauseScript::OnSoundButtonClicked() {
    sound_switch_pressed();
    UpdateSoundIcon();
}

void PauseScript::OnMusicButtonClicked() {
    DataManager::Data.MusicOff = !DataManager::Data.MusicOff;
    DataManager::Save();
    UpdateMusicIcon();
}

// Only closes the dialog; no board hook is called. The Hint button uses it too, before it asks the
// board for a hint.
void PauseScript::OnContinueClicked() {
    if (!shown_) return;
    shown_ = false;
    DialogAction::MoveOut(modelPause.get(), dialogPause.get());
}

// Replaces the pause dialog with one of its two questions. It needs the pause dialog up and no
// question waiting, so pressing Restart and then Quit during the slide-out opens only the Restart
// question.
void PauseScript::ask(question q) {
    if (!shown_ || asking_ != question::none) return;
    shown_ = false;
    asking_ = q;
    SoundManager::Instance().PlaySoundButton();
    Ref<PauseScript> self(this);
    // The question slides in from the callback, after the pause dialog has left.
    DialogAction::MoveOut(modelPause.get(), dialogPause.get(), [self, q] {
        if (!self) return;
        if (q == question::restart)
            DialogAction::MoveIn(self->modelRestart.get(), self->dialogRestart.get());
        else
            DialogAction::MoveIn(self->modelQuit.get(), self->dialogQuit.get());
    });
}

// Accepts an answer only to the question that is waiting, and clears it at once, so a second press
// on Yes or Cancel finds nothing to answer.
void PauseScript::answer(question q, bool yes) {
    if (asking_ != q) return;
    asking_ = question::none;
    Ref<PauseScript> self(this);
    GameObject* model = q == question::restart ? modelRestart.get() : modelQuit.get();
    RectTransform* dialog = q == question::restart ? dialogRestart.get() : dialogQuit.get();
    // For example, Restart and then Cancel brings the pause dialog back, which showMe allows
    // because ask() lowered shown_. Restart and then Yes calls restart_board. A yes with no hook
    // set just leaves the question closed.
    DialogAction::MoveOut(model, dialog, [self, q, yes] {
        if (!self) return;
        if (!yes)
            self->showMe();
        else if (q == question::restart && self->restart_board)
            self->restart_board();
        else if (q == question::quit && self->end_board)
            self->end_board();
    });
}

void PauseScript::OnRestartClicked() { ask(question::restart); }
void PauseScript::OnRestartConfirmed() { answer(question::restart, true); }
void PauseScript::OnRestartCancelled() { answer(question::restart, false); }
void PauseScript::OnQuitButtonClicked() { ask(question::quit); }
void PauseScript::OnQuitConfirmed() { answer(question::quit, true); }
void PauseScript::OnQuitCancelled() { answer(question::quit, false); }

// The returned script has its restart_board and end_board hooks unset. The caller must set them,
// or a confirmed question has no effect on the board.
PauseScript* build_pause_dialog() {
    built_dialog d = make_dialog("pause", {760, 860});
    d.title->text = "PAUSED";
    auto* script = d.dialog->game_object().add_component<PauseScript>();
    Ref<PauseScript> ref(script);
    script->modelPause = d.modelPanel;
    script->dialogPause = d.dialog;
    script->soundImage = add_icon_switch(d, "sound", {-140, 120}, [ref] {
        if (ref) ref->OnSoundButtonClicked();
    });
    script->musicImage = add_icon_switch(d, "music", {140, 120}, [ref] {
        if (ref) ref->OnMusicButtonClicked();
    });
    add_switch_caption(d, "sound_caption", "Sound", {-140, 20});
    add_switch_caption(d, "music_caption", "Music", {140, 20});
    add_dialog_button(d, "how_to_play", "How to play", "Textures/UI/button_blue", {-165, -100}, {310, 90},
                      [] { show_current_rule(); });
    add_dialog_button(d, "statistics", "Statistics", "Textures/UI/button_blue", {165, -100}, {310, 90}, [] {
        SoundManager::Instance().PlaySoundButton();
        ShowStatistics();
    });
    add_dialog_button(d, "restart", "Restart", "Textures/UI/button_orange", {0, -205}, {380, 90}, [ref] {
        if (ref) ref->OnRestartClicked();
    });
    add_dialog_button(d, "continue", "Continue", "Textures/UI/button_green", {-240, -330}, {220, 100}, [ref] {
        if (ref) ref->OnContinueClicked();
    });
    // The hint closes the pause first, so its ring (or its message) shows on the board.
    add_dialog_button(d, "hint", "Hint", "Textures/UI/button_blue", {0, -330}, {220, 100}, [ref] {
        if (!ref) return;
        // Goes through the same path as Continue, so shown_ is lowered and the dialog can be
        // opened again.
        ref->OnContinueClicked();
        if (deck* board = deck::this_deck) board->show_hint();
    });
    add_dialog_button(d, "quit", "Quit", "Textures/UI/button_orange", {240, -330}, {220, 100}, [ref] {
        if (ref) ref->OnQuitButtonClicked();
    });
    d.info->main = "continue";
    d.info->back = "continue";

    // Restart asks first: only a confirmed restart counts the board as lost.
    built_dialog ask = make_dialog("restart", {800, 540});
    ask.title->text = "RESTART?";
    ask.text->text = "Deal this board again from the start?\nIt counts as a lost board.";
    add_dialog_button(ask, "yes", "Restart", "Textures/UI/button_orange", {150, -165}, {260, 100}, [ref] {
        if (ref) ref->OnRestartConfirmed();
    });
    add_dialog_button(ask, "no", "Cancel", "Textures/UI/button_green", {-150, -165}, {260, 100}, [ref] {
        if (ref) ref->OnRestartCancelled();
    });
    ask.info->main = "yes";
    // The back name points at Cancel, so backing out of the question returns to the pause dialog
    // and keeps the board. The Quit question does the same.
    ask.info->back = "no";
    script->modelRestart = ask.modelPanel;
    script->dialogRestart = ask.dialog;

    built_dialog quit = make_dialog("quit", {800, 540});
    quit.title->text = "QUIT?";
    quit.text->text = "End this board now?\nIt counts as a lost board.";
    add_dialog_button(quit, "yes", "Quit", "Textures/UI/button_orange", {150, -165}, {260, 100}, [ref] {
        if (ref) ref->OnQuitConfirmed();
    });
    add_dialog_button(quit, "no", "Cancel", "Textures/UI/button_green", {-150, -165}, {260, 100}, [ref] {
        if (ref) ref->OnQuitCancelled();
    });
    quit.info->main = "yes";
    quit.info->back = "no";
    script->modelQuit = quit.modelPanel;
    script->dialogQuit = quit.dialog;
    // Set after both questions are built but attached to the pause dialog itself; it reports the
    // icons as they are when asked.
    d.info->extra = [ref]() {
        Json out = Json::object();
        if (!ref) return out;
        out["icons"] = {{"sound", sprite_path(ref->soundImage)}, {"music", sprite_path(ref->musicImage)}};
        return out;
    };
    return script;
}

// ---- audio_ico -----------------------------------------------------------------------------

namespace {
// The reader's return value says whether it has an answer, and the answer itself comes back
// through audio_on.
std::function<bool(bool& audio_on)> g_keeper_audio;
}  // namespace

void audio_ico::set_keeper_audio(std::function<bool(bool& audio_on)> read) {
    g_keeper_audio = std::move(read);
}

// With no reader, or when the reader has no answer, the picture stays as it was. Otherwise it is
// filled whole for on and half for off.
void audio_ico::Update_me() {
    bool on = false;
    if (!g_keeper_audio || !g_keeper_audio(on)) return;
    if (Image* img = my_image.get()) img->fill_amount = on ? 1.0f : 0.5f;
}

}  // namespace frontend
