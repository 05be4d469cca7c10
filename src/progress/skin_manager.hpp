#pragma once
// The skin chooser on the keeper's object: one toggle per face set, back and table, the three
// stored choices, and applying them to the running board.
#include <vector>

#include "board/images_part.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

class SkinManager : public pellavo::Component {
  public:
    int cardToShowInPreview = 0;
    pellavo::Ref<pellavo::GameObject> card_toggle;
    std::vector<DeckSprites> deckSprite;
    pellavo::Ref<pellavo::Transform> card_container;
    std::vector<pellavo::Sprite> cards_back;
    pellavo::Ref<pellavo::Transform> card_back_container;
    bool player_can_choose_background = false;
    std::vector<pellavo::Sprite> backgrounds;
    pellavo::Ref<pellavo::GameObject> BK_container;
    pellavo::Ref<pellavo::Transform> background_container;
    pellavo::Ref<pellavo::GameObject> background_toggle;
    pellavo::Ref<pellavo::GameObject> skinButton;

    void AwakeMe();
    void OK_button();
    // Leaves without saving: every toggle shows the stored choice again (Cancel, Escape).
    void Cancel();

    // The stored choices, each checked against its list (a stale or negative one reads 0).
    int stored_card() const;
    int stored_card_back() const;
    int stored_background() const;
    int chosen(int section) const;  // 0 card, 1 back, 2 background: the section's toggle that is on
    // Automation: switch on the toggle of a section (false when there is none at that index).
    bool choose(int section, int index);
    const std::vector<pellavo::Ref<pellavo::Toggle>>& toggles(int section) const;

  private:
    void Load();
    void Save();
    void UpdateSkin();
    void build_section(pellavo::Transform* container, pellavo::GameObject* tpl,
                       const std::vector<pellavo::Sprite>& faces,
                       std::vector<pellavo::Ref<pellavo::Toggle>>& out,
                       pellavo::Ref<pellavo::ToggleGroup>& group);
    static void switch_on(std::vector<pellavo::Ref<pellavo::Toggle>>& list, int index);
    static int first_on(const std::vector<pellavo::Ref<pellavo::Toggle>>& list, int unchanged);

    int selected_card = 0, selected_card_back = 0, selected_background = 0;
    std::vector<pellavo::Ref<pellavo::Toggle>> card_toggles, card_back_toggles, background_toggles;
    pellavo::Ref<pellavo::ToggleGroup> card_ToggleGroup, card_back_ToggleGroup, background_ToggleGroup;
};

// A stored index checked against a list of n: outside it (or negative) it reads 0, with a warning.
int checked_skin_index(int stored, int n, const char* key);
