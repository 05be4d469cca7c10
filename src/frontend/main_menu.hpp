#pragma once
// The menu scene "MainMenu": the coin counter, the bonus badge, the options button, and a
// horizontal list of area cells (each a grid of level buttons) followed by a logo cell. Tapping an
// unlocked level opens the play confirmation; Yes pays (a ticket first, else coins) and the
// circle closes into the area's play scene.
//
// Keys while no dialog is up: Up or Down shows a focus ring on the page's level buttons (on the
// next level to play when it is there); the arrows then move it, Left and Right going on to the
// neighbouring area at the grid's edge, and Enter or Space presses its button as a click would.
// Without the ring Left and Right page the list; Page Up and Page Down always do. The ring hides
// when the mouse moves. The dialogs answer Escape and Enter (see dialog_registry.hpp).
#include <functional>
#include <string>

#include "platform/input.hpp"
#include "platform/object.hpp"
#include "platform/scroll_list.hpp"
#include "platform/ui.hpp"
#include "profile/constants.hpp"

namespace frontend {

inline constexpr const char* kMenuScene = "MainMenu";
// Items of the list: the areas' cells, then the logo cell.
inline constexpr int kLevelsPerCell = Constants::levelsPerArea;
inline constexpr int kMenuAreaCells = Constants::totalLevel / kLevelsPerCell;
inline constexpr int kMenuItems = kMenuAreaCells + 1;
// The reference screen is this wide; cut-outs are measured in its units.
inline constexpr float kMenuScreenUnits = 1920;

// The screen and its safe area, in screen pixels (what the layout needs of a cut-out), as the
// engine core's screen has them (platform/screen.hpp).
struct ScreenSafeArea {
    float screen_width = kMenuScreenUnits;
    float safe_width = kMenuScreenUnits;
};
ScreenSafeArea screen_safe_area();
// 1920 / screen width x (screen width - safe width): the cut-out in reference units.
float safe_area_cutout();

// Opens the coin shop. Without a shop installed nothing opens (the request is still counted) and
// the menu shows no shop button.
void set_shop_opener(std::function<void()> open);
int shop_requests();

// The preferred size of a cell, for the list's layout.
class LayoutElement : public pellavo::Component {
  public:
    float preferred_width = -1;
    float preferred_height = -1;
};

class LevelButtonScript : public pellavo::Component {
  public:
    pellavo::Ref<pellavo::Text> text;
    pellavo::Ref<pellavo::GameObject> imgLock;
    pellavo::Ref<pellavo::GameObject> imgWon;      // a star on a won level
    pellavo::Ref<pellavo::GameObject> imgCurrent;  // the ring round the level to play next
    bool IsLock = false;
    bool won = false;
    bool current = false;  // the first level not won yet
    int area = 0;          // what setLevelText last showed
    int level = 0;

    void setLevelText(int area_, int level_);
};

class MainMenuScript;

class AreaCellScript : public pellavo::Component {
  public:
    pellavo::Ref<pellavo::GameObject> areaObject;
    pellavo::Ref<pellavo::RectTransform> container;  // its children are the level buttons
    pellavo::Ref<pellavo::Text> areaText;
    int MyIndex = 0;
    pellavo::Ref<pellavo::GameObject> MainObject;

    void InitArea(int index, pellavo::GameObject* mainObject);
    void OnLevelClicked(int area, int level);
    void OnLockedLevelClicked(int area, int level);

  private:
    MainMenuScript* menu() const;
};

class ScrollAreaCallback : public pellavo::Component, public pellavo::ScrollCellListener {
  public:
    pellavo::Ref<LayoutElement> element;
    pellavo::Ref<pellavo::RectTransform> container;
    pellavo::Ref<pellavo::GridLayout> content;

    void ScrollCellIndex(pellavo::Vec2 size);
    void scroll_cell_index(pellavo::Vec2 list_size) override { ScrollCellIndex(list_size); }
    bool laid_out() const { return inited; }
    int layouts() const { return layouts_; }

  private:
    bool inited = false;
    int layouts_ = 0;
};

// The page after the last area: the logo and how far the player has come.
class LogoCellScript : public pellavo::Component {
  public:
    pellavo::Ref<pellavo::Text> progressText;
    void Refresh();
};
class ScrollLogoCallback : public pellavo::Component, public pellavo::ScrollCellListener {
  public:
    void scroll_cell_index(pellavo::Vec2) override {}
};

class MainMenuScript : public pellavo::Component, public pellavo::KeyHandler {
  public:
    static inline MainMenuScript* this_main = nullptr;

    explicit MainMenuScript(pellavo::Ref<pellavo::RectTransform> mask_ = nullptr) : mask(mask_) {}

    // Transition part.
    pellavo::Ref<pellavo::RectTransform> mask;
    // Scene objects.
    pellavo::Ref<pellavo::Text> coinText;
    pellavo::Ref<pellavo::RectTransform> buttonLeft, buttonRigh;
    pellavo::Ref<pellavo::GameObject> optionButton;
    pellavo::Ref<pellavo::GameObject> modelConfirm;
    pellavo::Ref<pellavo::RectTransform> dialogConfirm;
    pellavo::Ref<pellavo::Text> headerText;
    pellavo::Ref<pellavo::GameObject> costCoin;
    pellavo::Ref<pellavo::Text> amountCoinText;
    pellavo::Ref<pellavo::GameObject> costTicket;
    pellavo::Ref<pellavo::Text> amountTicketText;  // the cost: one ticket
    pellavo::Ref<pellavo::Text> ticketsLeftText;   // beside it, the tickets the player has
    pellavo::Ref<pellavo::GameObject> inBox;
    pellavo::Ref<pellavo::Text> inBoxText;
    pellavo::Ref<pellavo::GameObject> modelOK;
    pellavo::Ref<pellavo::RectTransform> dialogOK;
    pellavo::Ref<pellavo::Text> dialogTitle;
    pellavo::Ref<pellavo::Text> description;
    pellavo::Ref<pellavo::ScrollList> list;
    // Beside the coins; shown only while a coin shop is installed.
    pellavo::Ref<pellavo::GameObject> shopButton;
    pellavo::Ref<pellavo::GameObject> focusRing;

    void awake() override;
    void start() override;
    void update() override;
    // The badge follows the clock: due when its count would differ now, else at the next
    // bonus time or UTC midnight that changes it.
    double update_due_in() const override;
    void on_destroy() override;
    bool on_key(const pellavo::KeyPress& key) override;

    void GoPlay(int area, int level);
    void ShowLockDialog(int area, int level);
    void UpdateCoins(int coins);
    // The counter runs up (or down) from `before` to the balance; nothing is credited.
    void ShowCoinsFrom(int before);
    void ShowPurchaseFailDialog();
    void ShowIAPDialog();
    void ClaimVideoBonus(std::function<void()> callback);

    void OnNoConfirmButtonClicked();
    void OnYesConfirmButtonClicked();
    void OnOKButtonClicked();
    void OnOptionButtonClicked();
    void PlaySoundButton();
    // The paging buttons and keys.
    void PageLeft();
    void PageRight();

    // Whether the scene takes taps and keys: not once its closing has begun.
    bool takes_input() const;
    // The level the keyboard's focus ring is on, or 0 while it is hidden.
    int focused_level() const;
    // The badge's count as the last frame worked it out.
    int badge_count() const { return badge_; }

    // The open confirmation (for reports).
    int confirm_area() const { return areaChoose; }
    int confirm_level() const { return levelChoose; }
    int confirm_cost() const { return playCost; }
    bool confirm_can_play() const { return canPlay; }
    bool confirm_uses_ticket() const { return confirm_ticket_; }
    bool asking_more_coins() const { return isAskMoreCoins; }
    void ShowMessage(const std::string& title, const std::string& text);

  private:
    void AfterOpen();
    void AfterClose();
    void StartToPlay();
    void ShowNotEnoughCoins();
    void UpdateBadge();
    // The focus ring over the page's level buttons (see the keys above).
    LevelButtonScript* focus_button(int page, int index) const;
    bool focus_key(const pellavo::KeyPress& key);
    void show_focus(int page, int index);
    void hide_focus();
    int focus_index_ = -1;
    int focus_page_ = -1;
    pellavo::Vec2 focus_pointer_{};

    int areaChoose = 0;
    int levelChoose = 0;
    int playCost = 0;
    bool canPlay = false;
    bool isAskMoreCoins = false;
    bool confirm_ticket_ = false;
    int badge_ = 0;
};

// The first level of cell `index` (1-based) holding `buttons` level buttons.
inline int first_level_of_cell(int index, int buttons) { return buttons * (index - 1) + 1; }
// The coin cost of starting a level of an area (levels 1 and 2 cost less).
int play_cost(int area, int level);

void build_main_menu_scene();
void register_main_menu_scene();
// state["menu"], tap_level, wheel and drag.
void register_menu_commands();

}  // namespace frontend
