#pragma once
// Small boards for the model's tests, written as rows of cards: "s:r" is a card of suit s and rank
// r (0 = Ace .. 12 = King); a card lies on the cards listed in its `on`.
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "model/board_model.hpp"

namespace model_test {

struct Spec {
    Spec(int s, int r, std::vector<int> o = {}, int t = rules::kNormalType, int j = rules::kNoJoker,
         int p = rules::kNoPadlock, int h = 0)
        : suit(s), rank(r), on(std::move(o)), type(t), joker(j), padlock(p), hp(h) {}
    int suit;
    int rank;
    std::vector<int> on;  // the cards this one lies on
    int type;
    int joker;
    int padlock;
    int hp;
};

inline rules::face f(int suit, int rank) { return {suit, rank, rules::kNormalType, rules::kNoJoker}; }

// A board of `rule` with the cards, the stock (the first card is already on the pile) and
// `left` cards still to draw.
inline model::Board board(int rule, const std::vector<Spec>& cards, const std::vector<rules::face>& stock,
                          std::uint64_t seed = 7) {
    model::Board b;
    b.rule = rule;
    b.draw.rule = rule;
    b.draw.n = 100;  // no guarantee unless a test asks for one
    auto over = std::make_shared<std::vector<std::vector<int>>>(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const Spec& s = cards[i];
        model::Card c;
        c.f = {s.suit, s.rank, s.type, s.joker};
        c.padlock = s.padlock;
        c.hp = s.hp;
        c.active = true;
        b.cards.push_back(c);
        for (int under : s.on) (*over)[static_cast<std::size_t>(under)].push_back(static_cast<int>(i));
    }
    b.over_spot = over;
    b.covered_by = over;
    b.stock = stock;
    b.pos = 0;
    b.deck_card_left = static_cast<int>(stock.size());
    if (!stock.empty()) b.pile.push_back(stock.front());
    b.rng = pellavo::RandomStream(seed);
    for (std::size_t i = 0; i < b.cards.size(); ++i) b.cards[i].face_up = b.free(static_cast<int>(i));
    return b;
}

inline model::Input card(int i) { return {model::Input::card, i}; }
inline model::Input stock() { return {model::Input::stock, -1}; }
inline model::Input pile() { return {model::Input::pile, -1}; }
inline model::Input bonus(int k) { return {model::Input::bonus, k}; }
inline model::Input undo() { return {model::Input::undo, -1}; }

// Everything the rules read, for comparing two boards.
inline bool same(const model::Board& a, const model::Board& b) {
    if (a.cards.size() != b.cards.size()) return false;
    for (std::size_t i = 0; i < a.cards.size(); ++i) {
        const model::Card &x = a.cards[i], &y = b.cards[i];
        if (x.active != y.active || x.hp != y.hp || x.f.rank != y.f.rank || x.face_up != y.face_up ||
            a.free(static_cast<int>(i)) != b.free(static_cast<int>(i)))
            return false;
    }
    return a.hash() == b.hash() && a.streak == b.streak && a.combo == b.combo && a.coins == b.coins;
}

}  // namespace model_test
