#pragma once
// The Statistics dialog: a table per rule and overall, a bar chart of the last 30 boards (won
// up, lost down), and Reset behind a confirmation. Opened from the menu and the pause dialog.
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace frontend {

class StatisticsScript : public pellavo::Component {
  public:
    pellavo::Ref<pellavo::GameObject> model;
    pellavo::Ref<pellavo::RectTransform> dialog;
    pellavo::Ref<pellavo::GameObject> confirmModel;
    pellavo::Ref<pellavo::RectTransform> confirmDialog;
    // cells[row][column]: the figures, column 0 overall, then one per rule.
    std::vector<std::vector<pellavo::Ref<pellavo::Text>>> cells;
    std::vector<pellavo::Ref<pellavo::Image>> bars;
    pellavo::Ref<pellavo::Text> chartEmpty;

    void ShowMe();
    void OnCloseClicked();
    void OnResetClicked();
    void OnResetYes();
    void OnResetNo();
    // Reads the store into the table and the chart.
    void Refresh();

  private:
    bool shown_ = false;
    bool confirming_ = false;
};

// Shows the scene's Statistics dialog (made on first use in the scene).
void ShowStatistics();

}  // namespace frontend
