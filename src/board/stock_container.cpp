/*
 * Shows the stock as a fanned row of card backs, one copied object per card. InitStocks lays the
 * copies out below their resting line and AnimatingComeIn slides them up to it, so the first needs
 * the second before the row is in place. Later counts only switch copies on and off, and the index
 * in stockList decides which ones show. Entries may have lost their object, so each use checks for
 * null.
 */
#include "board/stock_container.hpp"

#include <algorithm>

#include "platform/tween.hpp"

using namespace pellavo;

namespace {

// Each copy lies a little to the right of the one before and a little nearer the viewer, so it
// overlaps it: copy 3 sits at x = 0.3, z = -0.03.
constexpr float kStepX = 0.1f;
constexpr float kStepZ = -0.01f;
constexpr float kStartY = -2.0f;
constexpr float kComeInSeconds = 0.5f;
constexpr float kComeInStagger = 0.07f;

void show_skin(GameObject& entry, const Sprite& skin) {
    // The true includes inactive children. Hidden copies and the inactive template need that to
    // take the skin as well.
    for (auto* r : entry.get_components_in_children<SpriteRenderer>(true)) r->sprite = skin;
}

}  // namespace

// A template set from outside wins; otherwise one is built on first use and kept for later copies.
GameObject& stock_container::Template() {
    if (auto* t = stockTemplate.get()) return *t;
    if (auto* t = own_template_.get()) return *t;
    // A back image facing away from the copy's own front: the copies are turned 180 degrees
    // about y, which brings it round to the viewer.
    auto* root = GameObject::create("stockTemplate", &transform());
    auto* back = GameObject::create("back", &root->transform());
    back->transform().set_local_euler_angles({0, 180, 0});
    back->add_component<SpriteRenderer>();
    root->set_active(false);
    own_template_ = root;
    return *root;
}

GameObject* stock_container::Make_copy(Vec3 local_position) {
    GameObject* copy = GameObject::instantiate(Template(), &transform());
    // The name uses the list's size before the copy is added, which is the index it will get.
    copy->set_name("stock_" + std::to_string(stockList.size()));
    copy->set_active(true);
    copy->transform().set_local_position(local_position);
    copy->transform().set_euler_angles({0, 180, 0});
    return copy;
}

void stock_container::InitStocks(int deck_count) {
    for (auto& entry : stockList)
        if (auto* g = entry.get()) GameObject::destroy(g);
    stockList.clear();
    totalCount = deck_count;
    for (int i = 0; i < deck_count; ++i)
        stockList.push_back(
            Make_copy({kStepX * static_cast<float>(i), kStartY, kStepZ * static_cast<float>(i)}));
}

// With five copies and a count of 3, copies 0 to 2 show and 3 and 4 hide. A count above the list's
// size shows them all; a negative one changes nothing.
void stock_container::updateStocks(int deck_count) {
    const int n = static_cast<int>(stockList.size());
    for (int i = 0; i < std::min(deck_count, n); ++i)
        if (auto* g = stockList[static_cast<std::size_t>(i)].get()) g->set_active(true);
    if (deck_count >= 0)
        for (int i = deck_count; i < n; ++i)
            if (auto* g = stockList[static_cast<std::size_t>(i)].get()) g->set_active(false);
}

void stock_container::AnimatingComeIn(int deck_count) {
    // A count of zero gives -1, so the loop does not run.
    const int m = std::min(deck_count, static_cast<int>(stockList.size())) - 1;
    for (int j = m; j >= 0; --j) {
        GameObject* g = stockList[static_cast<std::size_t>(j)].get();
        if (!g) continue;
        Vec3 p = g->transform().local_position();
        // The last copy starts at once and each one to its left 0.07 s later: with five, copy 0
        // waits 0.28 s.
        tween::move_local(g->transform(), {p.x, 0, p.z}, kComeInSeconds)
            ->set_delay(kComeInStagger * static_cast<float>(m - j))
            .set_target(g);
    }
}

void stock_container::AddMoreCards(int numCard, Sprite skin) {
    totalCount += numCard;
    Vec3 last{};
    if (!stockList.empty())
        if (auto* g = stockList.back().get()) last = g->transform().local_position();
    for (int k = 0; k < numCard; ++k) {
        GameObject* copy =
            Make_copy({last.x + kStepX * static_cast<float>(k), 0, last.z + kStepZ * static_cast<float>(k)});
        show_skin(*copy, skin);
        copy->set_active(false);
        stockList.push_back(copy);
    }
    AnimatingComeInTheAddedCard(numCard);
}

void stock_container::AnimatingComeInTheAddedCard(int numCard) {
    const int n = std::min(numCard, static_cast<int>(stockList.size()));
    for (int i = 0; i < n; ++i) {
        GameObject* g = stockList[static_cast<std::size_t>(i)].get();
        if (!g) continue;
        Vec3 p = g->transform().local_position();
        // Lowered first, because AnimatingComeIn only raises a copy from where it is to y = 0.
        g->transform().set_local_position({p.x, kStartY, p.z});
        g->set_active(true);
    }
    AnimatingComeIn(numCard);
}

void stock_container::UpdateSkin(Sprite skin) {
    for (auto& entry : stockList)
        if (auto* g = entry.get()) show_skin(*g, skin);
    // Copies made later from the built template then carry the skin too. A template set from
    // outside is not changed.
    if (auto* t = own_template_.get()) show_skin(*t, skin);
}

int stock_container::shown_count() const {
    int n = 0;
    for (auto& entry : stockList)
        if (auto* g = entry.get(); g && g->active_self()) ++n;
    return n;
}

void stock_container::on_destroy() {
    // Ends slides still running, so none goes on moving a copy after the container is gone.
    for (auto& entry : stockList)
        if (auto* g = entry.get()) kill_tweens(*g);
}
