// Which image each card shows, and taking the images of a skin.
#include "board/deck.hpp"
#include "frontend/play_settings.hpp"
#include "model/match_logic.hpp"
#include "platform/resources.hpp"

using namespace pellavo;

namespace {

// Writes every one of the 4 by 13 cells, so no image from an earlier skin survives a rebuild. A
// rank past the end of its list gets an empty Sprite: with 10 images for a suit, ranks 10 to 12
// come out empty.
void build_grid(images_part::sprite_grid& grid, const std::vector<Sprite>* suits[4]) {
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < 13; ++r)
            grid[s][r] = r < static_cast<int>(suits[s]->size()) ? (*suits[s])[r] : Sprite{};
}

// Overwrites the first entries in place; a short list grows so nothing is lost.
void overwrite_front(std::vector<Sprite>& target, const std::vector<Sprite>& source, std::size_t count) {
    // With a count of 4 and a source of 2 images, only the first two entries change and the rest
    // keep their earlier images.
    const std::size_t n = std::min(count, source.size());
    if (target.size() < n) target.resize(n);
    for (std::size_t i = 0; i < n; ++i) target[i] = source[i];
}

}  // namespace

// The row order clubs, spades, diamonds, hearts is the suit number 0 to 3 used to index the grids,
// so it must stay the same here and in Update_card_skin.
void images_part::Generate_card_deck_sprite() {
    const std::vector<Sprite>* own[4] = {&clubs, &spades, &diamonds, &hearts};
    const std::vector<Sprite>* gold[4] = {&gold_clubs, &gold_spades, &gold_diamonds, &gold_hearts};
    build_grid(card_deck_sprite, own);
    build_grid(gold_card_deck_sprite, gold);
}

// The skin's faces go straight into the grids and the component's own suit lists stay untouched,
// so a later Generate_card_deck_sprite would bring the own faces back. Cards already in the scene
// keep their old image until Update_sprites_in_existing_cards runs.
void images_part::Update_card_skin(const DeckSprites& skin, Sprite new_card_back) {
    card_back_sprite = std::move(new_card_back);
    normal_joker = skin.normal_joker;
    red_joker = skin.red_joker;
    black_joker = skin.black_joker;
    gold_normal_joker = skin.gold_normal_joker;
    gold_red_joker = skin.gold_red_joker;
    gold_black_joker = skin.gold_black_joker;
    wild_joker = skin.wild_joker;
    web_padlock_sprite = skin.web_padlock_sprite;
    bomb_padlock_sprite = skin.bomb_padlock_sprite;
    up_padlock_sprite = skin.up_padlock_sprite;
    down_padlock_sprite = skin.down_padlock_sprite;
    overwrite_front(bonus_cards_sprites, skin.bonus_cards_sprites, 4);
    overwrite_front(wild, skin.wild, 13);
    const std::vector<Sprite>* faces[4] = {&skin.clubs, &skin.spades, &skin.diamonds, &skin.hearts};
    const std::vector<Sprite>* gold[4] = {&skin.gold_clubs, &skin.gold_spades, &skin.gold_diamonds,
                                          &skin.gold_hearts};
    build_grid(card_deck_sprite, faces);
    build_grid(gold_card_deck_sprite, gold);
}

// Indexes the grid without a range check, so the caller must pass a suit of 0 to 3 and a valid
// rank.
Sprite images_part::face_sprite(int suit, int rank) const {
    const Sprite& own = card_deck_sprite[suit][rank];
    // Only clubs (0) and diamonds (2) have a four-colour face. The test for an empty sprite must
    // come first because the path is read through it below.
    if (!own || (suit != 0 && suit != 2) || !frontend::four_colour_suits()) return own;
    static const std::string kCards = "Textures/Cards/";
    const std::string& path = own->path;
    // rfind with position 0 is a "starts with" test. An image from any other folder keeps its own
    // face.
    if (path.rfind(kCards, 0) != 0) return own;
    const std::string leaf = path.substr(kCards.size());
    if (leaf.rfind("face_", 0) != 0 && leaf.rfind("skin1/face_", 0) != 0) return own;
    // The rest of the path is kept under "four/": "Textures/Cards/skin1/face_x" becomes
    // "Textures/Cards/four/skin1/face_x".
    return load_sprite(kCards + "four/" + leaf);
}

// The card type decides first, then the joker type, and suit and rank count only for a plain card.
// A combination with no image gives an empty Sprite, so callers must accept one.
Sprite images_part::Assign_the_sprite_of_this_card(const card_class& c) const {
    switch (c.card_type_selected) {
        case card_class::card_type::normal:
            switch (c.joker_type_selected) {
                case card_class::joker_type::none:
                    // This check is what keeps face_sprite inside the grid.
                    if (c.suit >= 0 && c.suit < 4 && rules::is_rank(c.rank))
                        return face_sprite(c.suit, c.rank);
                    // A card from the wild-card row keeps its rank but no suit.
                    if (c.suit == -99 && rules::is_rank(c.rank) &&
                        static_cast<std::size_t>(c.rank) < wild.size())
                        return wild[static_cast<std::size_t>(c.rank)];
                    return {};
                case card_class::joker_type::normal:
                    return normal_joker;
                case card_class::joker_type::red:
                    return red_joker;
                case card_class::joker_type::black:
                    return black_joker;
            }
            return {};
        case card_class::card_type::WildCard:
            return wild_card_sprite;
        case card_class::card_type::KnifeCard:
            return knife_card_sprite;
        case card_class::card_type::SnakeCard:
            return snake_card_sprite;
        case card_class::card_type::SuitOnlyCard:
            switch (c.suit) {
                case 0:
                    return suite_only_club;
                case 1:
                    return suite_only_spade;
                case 2:
                    return suite_only_diamond;
                case 3:
                    return suite_only_heart;
                default:
                    return {};
            }
    }
    return {};
}

// Call this after the sprite fields and grids hold the new skin, since it only copies from them.
void deck::Update_sprites_in_existing_cards() {
    if (auto* own = game_object().get_component<SpriteRenderer>()) own->sprite = card_back_sprite;
    if (SpriteRenderer* anim = new_card_anim_sprite.get()) anim->sprite = card_back_sprite;
    // The pile shows the last record of target_deck_cards; with no record its image is left alone.
    if (SpriteRenderer* pile = target_new_card.get())
        if (!target_deck_cards.empty() && target_deck_cards.back())
            pile->sprite = Assign_the_sprite_of_this_card(*target_deck_cards.back());
    update_stock_display_skin();
    update_wild_card_row_sprites();
    for (auto& r : cards_on_board)
        if (card* c = r.get()) c->Update_card_appearance();
}
