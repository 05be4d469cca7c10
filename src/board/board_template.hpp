#pragma once
// Level content as the game holds it once loaded: board templates (content/boards/*.json) and
// the design values of a play scene's board controller (content/scenes/area_N.json).
//
// Loading validates everything and never throws: a bad file gives one message naming the file,
// the card and the field. The format is described in docs/content.md.
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board_enums.hpp"
#include "board/card.hpp"
#include "board/composition_part.hpp"
#include "board/draw_part.hpp"
#include "board/motion_part.hpp"
#include "obstacles/bonus_part.hpp"
#include "obstacles/wild_part.hpp"
#include "platform/content_read.hpp"
#include "platform/math.hpp"
#include "rules/goals_part.hpp"
#include "rules/scoring_part.hpp"
#include "services/reward_part.hpp"

namespace board {

// One card of a board template: its place and its design values.
struct card_design {
    std::string name;
    pellavo::Vec3 position;  // x, y and depth z (smaller z is nearer the viewer)
    float rotation_z = 0;    // degrees
    card::my_setup my_setup_selected = card::my_setup::automatic;
    card_class::card_type card_type_selected = card_class::card_type::normal;
    bonus_type collectable_bonus_selected = bonus_type::none;
    card_class::joker_type joker_type_selected = card_class::joker_type::none;
    card::card_suit card_suit_selected = card::card_suit::random;
    card::card_rank card_rank_selected = card::card_rank::random;
    int my_suit = 0;
    int my_rank = 0;
    bool always_face_up = false;
    float big_radius = 0;
    float small_radius = 0;
    std::vector<pellavo::Vec2> overlap_small;  // in the card's own space
    card::padlock_model padlock_model_selected = card::padlock_model::none;
    int padlock_hp = 0;
    pellavo::Vec2 collider_size{1.5f, 2.1f};
    pellavo::Vec2 collider_offset{};
    bool editor_show_overlap = false;
    bool editor_show_advanced = false;
};

struct level_script_design {
    int totalCard = 0;
    int maxUselessCard = -1;
    bool firstCardAlwaysUsual = false;
    bool neverSameCardRankTwiceInARow = false;
    bool allowCheatWhenGiveANewCard = true;
    bool useMinimumAmountOfDecksToFillBoardAndBottomDeck = false;
};

// Most cards one board may hold: the deal, covering and move tests are sized for boards this big.
inline constexpr std::size_t max_board_cards = 200;

struct board_template {
    std::string name;  // the file's stem
    std::string file;  // as given to the loader, for messages
    level_script_design level_script;
    std::vector<card_design> cards;
    // The board's own goals and goals window; without them the scene's apply.
    std::optional<goals_design> goals;
};

// Design values of the board controller of one play scene. Each feature with design values has
// a typed section of its own (declared with its part of the controller, read by a
// read_design overload); the rest is the board's own: its rule, its boards, its stock, its images.
struct scene_design : motion_design,
                      composition_design,
                      draw_design,
                      scoring_design,
                      goals_design,
                      bonus_design,
                      wild_design {
    std::string name;  // scene name ("area_1")
    std::string file;
    main_rule main_rule_selected = main_rule::chain;
    boards_to_use boards_to_use_selected = boards_to_use::multiple;
    int arrayLength = 0;
    std::vector<std::shared_ptr<const board_template>> board_array;
    int board_array_length = 1;
    std::shared_ptr<const board_template> board;  // the board placed in the scene, if any
    int deck_card_left = 0;
    // Images: the card back and the table, by resource path.
    std::string card_back = "Textures/Cards/back_0";
    std::string background = "Textures/UI/table_0";
    // The random reward offer's settings (the scene's "reward_offer" section).
    reward_offer_design reward_offer;
};

using pellavo::content::loaded;

// Parses a board template from text; `file` names it in messages.
loaded<board_template> parse_board(const std::string& text, const std::string& file, const std::string& name);
loaded<board_template> load_board_file(const std::filesystem::path& path);

// Board templates by name, loaded from one folder on demand and kept.
class board_library {
  public:
    explicit board_library(std::filesystem::path dir) : dir_(std::move(dir)) {}
    loaded<board_template> get(const std::string& name);
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
    std::map<std::string, std::shared_ptr<const board_template>> cache_;
};

namespace content = ::pellavo::content;

// The typed sections of the scene content: each reads its fields from the scene's "deck" object
// and leaves a field that is not given at its designed default.
void read_design(content::object_reader& deck, motion_design& out);
void read_design(content::object_reader& deck, composition_design& out);
void read_design(content::object_reader& deck, draw_design& out);

// Parses a scene file; board names are looked up in the library.
loaded<scene_design> parse_scene(const std::string& text, const std::string& file, const std::string& name,
                                 board_library& boards);
loaded<scene_design> load_scene_file(const std::filesystem::path& path, board_library& boards);

// The board object of a template: a root with the LevelScript and one card object per card, at
// `position` under `parent`, with no rotation.
pellavo::GameObject* instantiate_board(const board_template& tpl, pellavo::Transform* parent,
                                       pellavo::Vec3 position);

// Enumeration names as the content files write them.
const char* name_of(main_rule v);
const char* name_of(card_class::card_type v);
const char* name_of(card_class::joker_type v);
const char* name_of(card::padlock_model v);

}  // namespace board
