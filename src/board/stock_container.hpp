#pragma once
// The stock display: one face-down card image per stock card, stacked beside the board. Entry 0
// is the bottom of the stack; the top is the highest active entry.
#include <vector>

#include "platform/object.hpp"
#include "platform/render.hpp"

class stock_container : public pellavo::Component {
  public:
    // One face-down card image; copied once per stock card. When the scene gives none, a plain
    // back image is made on first use.
    pellavo::Ref<pellavo::GameObject> stockTemplate;

    void InitStocks(int deck_count);
    void updateStocks(int deck_count);
    void AnimatingComeIn(int deck_count);
    void AddMoreCards(int numCard, pellavo::Sprite skin);
    void UpdateSkin(pellavo::Sprite skin);

    // Read-only views for the automation report and the tests.
    const std::vector<pellavo::Ref<pellavo::GameObject>>& stock_list() const { return stockList; }
    int total_count() const { return totalCount; }
    int shown_count() const;

    void on_destroy() override;

  private:
    void AnimatingComeInTheAddedCard(int numCard);
    pellavo::GameObject* Make_copy(pellavo::Vec3 local_position);
    pellavo::GameObject& Template();

    std::vector<pellavo::Ref<pellavo::GameObject>> stockList;
    int totalCount = 0;
    pellavo::Ref<pellavo::GameObject> own_template_;
};
