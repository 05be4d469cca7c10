#pragma once
// The random reward offer (`VantisAds`): at a board start, by chance and not more often than its
// interval, a window offers a gift of booster charges or wild cards for the running board
// (services/reward_part.cpp). One instance lives for the whole process; its settings come from
// the first play scene that makes it. While the window shows, board taps are blocked as under a
// dialog.
#include <string>
#include <vector>

#include "board/deck_part.hpp"
#include "platform/content_read.hpp"
#include "platform/input_router.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

struct reward_offer_design {
    int chance_to_show_me = 30;
    float minimum_time_interval_between_ads = 180;
    std::string ads_message = "A gift for you! Open it?";
    std::string reward_message = "You got";
    int bonusChances = 60;
    int bonusNormalMinQuantity = 1, bonusNormalMaxQuantity = 3;
    int bonusSuperMinQuantity = 3, bonusSuperMaxQuantity = 6;
    int bonusChanceOfSuperQuantity = 10;
    std::vector<int> bonus_array_chances{3, 2, 2, 3};
    int wildcardNormalMinQuantity = 1, wildcardNormalMaxQuantity = 3;
    int wildcardSuperMinQuantity = 3, wildcardSuperMaxQuantity = 5;
    int wildcardChanceOfSuperQuantity = 10;
    float wildcard_joker_chances = 20;
};

// Reads a scene's "reward_offer" section; a bad value fails naming the field.
void read_design(pellavo::content::object_reader& r, reward_offer_design& out);

class VantisAds : public pellavo::Component, public reward_offer_design {
  public:
    static inline pellavo::Ref<VantisAds> my_vantis_ads;

    pellavo::Ref<pellavo::GameObject> myCanvas;
    pellavo::Ref<pellavo::Text> WindowMessage;
    pellavo::Ref<pellavo::Text> quantityText;
    pellavo::Ref<pellavo::GameObject> quantityBadge;
    pellavo::Ref<pellavo::Image> myIcon;
    pellavo::Ref<pellavo::GameObject> okButton, noButton, continueButton;
    pellavo::Sprite giftBox;
    std::vector<pellavo::Sprite> bonusSprite;
    pellavo::Sprite wildcardSprite;

    void Check_if_show_vantisADS();
    void Close_canvas();
    void Decide_Reward();
    void Give_Reward();
    // The OK button: the gift is drawn and granted.
    void Open_gift();

    bool shown() const;
    int reward_quantity() const { return quantity; }  // drawn
    int reward_given() const { return given_; }       // what the row or the booster took
    int reward_kind() const { return idem_id; }
    bool reward_is_bonus() const { return reward_is_a_bonus; }
    const std::vector<int>& draw_table() const { return bonus_random_deck; }
    void build_draw_table();
    // For tests: when the last pop-up happened, in seconds since start.
    double time_of_latest_ad_showed = 0;

    void start() override { build_draw_table(); }
    void on_destroy() override;

  private:
    std::vector<int> bonus_random_deck;
    bool reward_is_a_bonus = false;
    int idem_id = -1;
    int quantity = 0;
    int given_ = 0;
    pellavo::InputLayerId window_layer_ = 0;  // while the gift window shows
    void show_window(bool shown);
};

// Makes the offer with its window once per process (kept across scenes); a later call leaves
// the existing one as it is. Returns the instance.
VantisAds* ensure_reward_offer(const reward_offer_design& settings);

class reward_part : public deck_part<reward_part> {
  public:
    void check_reward_offer();
};

// Automation: state["reward"] and {"cmd":"reward","button":"ok"|"no"|"continue"}.
void register_reward_commands();
