#pragma once
// The window's word that this run will not save something: each new cause the engine reports
// (platform/not_saved.hpp) shows once in a strip at the top, for a few seconds, over every scene.
#include <cstdint>
#include <string>

#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace frontend {

class NotSavedNotice : public pellavo::Component {
  public:
    static constexpr float kShownSeconds = 8;
    pellavo::Ref<pellavo::GameObject> strip;
    pellavo::Ref<pellavo::Text> line;

    void update() override;
    // Due only while a line shows (to hide it) or a new one waits: a resting screen stays so.
    double update_due_in() const override;
    // What it shows now ("" when hidden).
    std::string shown() const;

  private:
    std::size_t said_ = 0;  // reports already shown
    std::uint64_t seen_ = ~std::uint64_t{0};
    float left_ = 0;
};

// Makes the notice (kept across scene loads); the desktop does so at every start.
NotSavedNotice* make_not_saved_notice();

}  // namespace frontend
