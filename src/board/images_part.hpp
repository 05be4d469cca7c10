#pragma once
// Card images of the board controller: the sprite table a skin carries, the images only the
// controller has, and the face grids built from them (board/deck_images.cpp).
#include <array>
#include <vector>

#include "board/card.hpp"
#include "platform/render.hpp"

// The images a skin and the controller both hold; the same names mean the same images.
struct card_sprite_table {
    pellavo::Sprite card_back_sprite;
    pellavo::Sprite gold_card_back_sprite;
    std::vector<pellavo::Sprite> clubs, spades, diamonds, hearts;
    std::vector<pellavo::Sprite> gold_clubs, gold_spades, gold_diamonds, gold_hearts;
    std::vector<pellavo::Sprite> wild;
    pellavo::Sprite normal_joker, red_joker, black_joker;
    pellavo::Sprite gold_normal_joker, gold_red_joker, gold_black_joker;
    pellavo::Sprite wild_joker;
    pellavo::Sprite web_padlock_sprite, bomb_padlock_sprite, up_padlock_sprite, down_padlock_sprite;
    std::vector<pellavo::Sprite> bonus_cards_sprites;
};

// A stored image set of the skin screen.
struct DeckSprites : card_sprite_table {
    std::vector<pellavo::Sprite> my_wild_card_deck;
    bool editor_show_sprites = false;
};

class images_part : public card_sprite_table {
  public:
    using sprite_grid = std::array<std::array<pellavo::Sprite, 13>, 4>;

    pellavo::Sprite wild_card_sprite, snake_card_sprite, knife_card_sprite;
    pellavo::Sprite suite_only_club, suite_only_spade, suite_only_diamond, suite_only_heart;
    std::vector<pellavo::Sprite> bonus_icons;
    sprite_grid card_deck_sprite{};
    sprite_grid gold_card_deck_sprite{};

    void Generate_card_deck_sprite();
    void Update_card_skin(const DeckSprites& new_deckSprites, pellavo::Sprite new_card_back);
    pellavo::Sprite Assign_the_sprite_of_this_card(const card_class& this_card) const;
    // The face of a suit and rank (in range) as the player chose to see it: with four-colour
    // suits, clubs and diamonds come from their green and blue drawings.
    pellavo::Sprite face_sprite(int suit, int rank) const;
};
