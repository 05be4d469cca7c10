#pragma once
// The board's truth and the one entry of its inputs (board/model_part.cpp): every board input
// (a card, the stock, the pile, a booster button, the board wild card, a row slot, undo; the
// keys send the same) is applied to the model at once, and the scene shows it. The scene shows
// the inputs in order, each once the flights of the one before have landed; when it is at rest
// it is compared with the model and corrected, and each correction is counted (`divergences`).
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "board/card.hpp"
#include "board/deck_part.hpp"
#include "model/board_model.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/random.hpp"

class model_part : public deck_part<model_part> {
  public:
    // Whether the model takes the board's inputs (the scene then only shows them). Off by
    // default while the scene still differs from the model in places (docs/architecture.md);
    // PELLAVO_BOARD_MODEL=1 in the environment turns it on.
    static bool drives_input();
    static void set_drives_input(bool on);
    // Back to what the environment says.
    static void reset_drives_input();
    // The board as the rules hold it; read from the dealt board once the first card is drawn,
    // and read again only where the board changes outside the inputs (`model_reread`).
    model::Model truth;
    bool truth_live = false;
    // Corrections the scene needed when it came to rest: 0 when every animation showed its move.
    int divergences = 0;
    // The last corrections, one line each (for the log and the protocol).
    std::vector<std::string> divergence_notes;

    // The one entry: applies `in` to the model and has the scene show it. False when the model
    // refused it (the scene shows the refusal now).
    bool take(const model::Input& in);
    // The model's board; before the model starts, the live board as it stands.
    const model::Board& model_board();
    // The board changed outside the inputs (cards added by an offer, a scripted board): the
    // model reads it again once the scene is at rest, keeping its history; `added` stock cards
    // go onto the stock of every recorded board too.
    void model_reread(int added_stock_cards = 0);
    void forget_model();

    // Inputs the model took that the scene has still to show, oldest first.
    const std::deque<model::Input>& waiting_inputs() const { return waiting_; }
    // Whether the scene is showing an input the model took (its handlers skip the input checks).
    bool showing_input() const { return showing_; }
    // The board stream as it was before the input being shown (its undo record keeps it).
    const pellavo::RandomStream& stream_before_input() const { return stream_before_; }
    const std::vector<std::pair<card_record, int>>& stock_before_input() const { return stock_before_; }
    int unused_before_input() const { return unused_before_; }
    // Nothing queued, nothing flying or turning: the scene shows the model.
    bool scene_at_rest() const;
    // Held by a scene change that lands later without holding the board (a card turning over, a
    // card flying back): the scene is not compared with the model meanwhile.
    int settling = 0;
    class settle_hold {
      public:
        explicit settle_hold(deck& d);
        ~settle_hold();
        settle_hold(const settle_hold&) = delete;
        settle_hold& operator=(const settle_hold&) = delete;

      private:
        pellavo::Ref<deck> d_;
    };

    // Whether the next frame has model work: starting the model, an input to show, a reading or
    // a comparison at rest, a bomb's clock running.
    bool model_wants_frame() const;
    // Per frame: the bombs' clock, the inputs waiting, the comparison at rest.
    void run_model_frame(float dt);
    // Compares the scene with the model and corrects it; the corrections made.
    int reconcile();

  private:
    bool scene_free_for_input() const;
    void show_waiting();
    void show(const model::Input& in);
    void show_refusal(const model::Input& in, model::Refusal r);
    void show_tick_events(const model::Events& e);
    void read_model();
    std::deque<model::Input> waiting_;
    bool showing_ = false;
    pellavo::RandomStream stream_before_;
    std::vector<std::pair<card_record, int>> stock_before_;
    int unused_before_ = 0;
    bool compared_ = false;  // the scene was compared since it last changed
    int reread_added_ = 0;
    bool reread_ = false;
    // Where each spot of the deal lies: card i was dealt on spot i.
    std::vector<pellavo::Vec3> spot_places_;
    model::Board scratch_;
};
