#pragma once
// The pile: the face-up stack beside the stock whose top card is the current card. Under the
// pairing rules the player can tap it to pair its top card with the card picked on the board.
#include <vector>

#include "board/card.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/routine.hpp"

class Target_deck : public pellavo::Component {
  public:
    // Marker over the pile, shown while the pile is marked. Made on first use when the scene
    // gives none.
    pellavo::Ref<pellavo::SpriteRenderer> selected;
    // Pile cards removed by a pairing, newest last; undo brings them back.
    std::vector<card_record> garbage_cards;

    void awake() override;
    void start() override;
    void on_tap() override;

    void SelectMe(bool _select);
    bool CheckJoker() const;
    bool CheckMainRule() const;
    void Wrong_card();
    void DestroyMe();
    pellavo::Routine Restore_latest_card();

    bool is_selected() const { return select; }

  private:
    void Set_up();
    pellavo::Routine Spin_out_top_card();

    pellavo::Ref<pellavo::SpriteRenderer> my_face;
    pellavo::Ref<pellavo::Transform> my_transform;
    bool select = false;
    bool set_up_ = false;

    // The pile's own spinning card: the top card spins out (or back, for undo) on it, so the
    // ghost card stays free to mark the next pick.
    pellavo::Ref<pellavo::SpriteRenderer> spin_card;
    pellavo::SpriteRenderer* Spin_card();

  public:
    // A board start hides a spin cut short, so it does not show again with the pile.
    void Stop_spin();
};
