#pragma once
// Base of the feature parts that make up the board controller `deck` (see deck.hpp). A part
// holds the fields and operations one feature owns; an operation that needs the rest of the
// controller reaches it through self().
class deck;

template <typename Part>
class deck_part {
  protected:
    // The whole controller this part belongs to (defined in deck.hpp, once deck is complete).
    deck& self();
    const deck& self() const;
};
