/*
 * Runs the life of scene objects: the World makes them, calls their component hooks, and buries
 * them. Each object sits in a slot whose id and generation let handles tell it from a later object
 * in the same slot. A frame calls update_components(), which starts and updates what is in the
 * ticking list, while destroy() moves dead objects to a graveyard that collect_garbage() empties
 * later. Transforms compute world poses through their parents and cache them against one global
 * revision, so code that changes a pose or the tree has to bump it.
 */
#include "platform/object.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <typeinfo>

#include "platform/log.hpp"
#include "platform/routine.hpp"

namespace pellavo {

namespace detail {
std::uint64_t g_revision = 0;
bool object_alive(ObjectId id, std::uint32_t generation) { return World::current().alive(id, generation); }
}  // namespace detail

// ---- Component -------------------------------------------------------------------------

Transform& Component::transform() const { return owner_->transform(); }

// The flag changes before the hook, so the hook sees the new state. A component that has not
// started puts its object back in the ticking list, since its start() is now due. The hooks run
// only while the object is active in the hierarchy.
void Component::set_enabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    detail::mark_changed();
    if (e && !started_ && owner_) World::current().tick(owner_);
    if (owner_ && owner_->active_in_hierarchy()) {
        if (e)
            on_enable();
        else
            on_disable();
    }
}

bool Component::is_active_and_enabled() const {
    return enabled_ && owner_ && !owner_->destroyed() && owner_->active_in_hierarchy();
}

// ---- Transform ---------------------------------------------------------------------------

Transform* Transform::parent() const {
    auto* p = game_object().parent_;
    return p ? p->transform_ : nullptr;
}

Vec3 Transform::lossy_scale() const {
    if (pose_cached(kScale)) return world_scale_;
    auto* p = parent();
    // Multiplies axis by axis up the chain: a parent scale of (2, 2, 2) over a local (0.5, 1, 1)
    // gives (1, 2, 2). The parent's rotation plays no part.
    world_scale_ = p ? p->lossy_scale().scaled(local_scale_) : local_scale_;
    pose_parts_ |= kScale;
    return world_scale_;
}

Quat Transform::rotation() const {
    if (pose_cached(kRotation)) return world_rotation_;
    auto* p = parent();
    world_rotation_ = p ? (p->rotation() * local_rotation_).normalized() : local_rotation_;
    pose_parts_ |= kRotation;
    return world_rotation_;
}

Vec3 Transform::transform_point(Vec3 local) const {
    // Scale first, then rotation, then position. With scale 2, no rotation and position (5, 0, 0),
    // the local point (1, 0, 0) lands at (7, 0, 0).
    return position() + rotation() * lossy_scale().scaled(local);
}

Vec3 Transform::inverse_transform_point(Vec3 world) const {
    Vec3 v = rotation().inverse() * (world - position());
    Vec3 s = lossy_scale();
    // Undoes transform_point() in reverse order. An axis scaled to zero has no inverse, so it
    // yields 0 instead of an infinity or NaN that would spread into stored positions.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

Vec3 Transform::position() const {
    if (pose_cached(kPosition)) return world_position_;
    auto* p = parent();
    world_position_ = p ? p->transform_point(local_position_) : local_position_;
    pose_parts_ |= kPosition;
    return world_position_;
}

void Transform::set_position(Vec3 pos) {
    auto* p = parent();
    // Stores the point in the parent's space: under an unrotated parent at (10, 0, 0) with scale
    // 2, the world position (14, 0, 0) becomes the local (2, 0, 0).
    local_position_ = p ? p->inverse_transform_point(pos) : pos;
    detail::mark_changed();
}

void Transform::set_rotation(Quat q) {
    auto* p = parent();
    local_rotation_ = (p ? p->rotation().inverse() * q : q).normalized();
    detail::mark_changed();
}

void Transform::rotate(Vec3 e) { set_local_rotation(local_rotation_ * Quat::euler(e)); }

int Transform::child_count() const { return static_cast<int>(game_object().children_.size()); }

Transform* Transform::child(int index) const {
    auto& ch = game_object().children_;
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return ch[index]->transform_;
}

int Transform::sibling_index() const {
    auto& g = game_object();
    if (!g.parent_) {
        auto roots = World::current().roots();
        auto it = std::find(roots.begin(), roots.end(), &g);
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto& sib = g.parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), &g) - sib.begin());
}

// Follows the first living child of each name and does not go back to try a second child of the
// same name. Inactive children count. Empty segments are skipped, so "a//b" equals "a/b" and an
// empty path returns this transform.
Transform* Transform::find(const std::string& path) const {
    const GameObject* cur = &game_object();
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (auto* c : cur->children_)
            if (!c->destroyed() && c->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur->transform_);
}

void Transform::set_parent(Transform* new_parent, bool world_position_stays) {
    GameObject& g = game_object();
    GameObject* np = new_parent ? &new_parent->game_object() : nullptr;
    if (np == g.parent_) return;
    // A dead object keeps its place; nothing moves under one that is going.
    if (g.destroyed_ || g.dying_ || (np && (np->destroyed_ || np->dying_))) return;
    for (auto* a = np; a; a = a->parent_)
        if (a == &g) return;  // would make a cycle
    bool was_active = g.active_in_hierarchy();
    detail::mark_changed();
    // Read before the link changes, because these walk the old parent chain.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossy_scale();
    if (g.parent_) {
        auto& sib = g.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &g), sib.end());
    }
    g.parent_ = np;
    // The object becomes the last child of its new parent.
    if (np) np->children_.push_back(&g);
    if (world_position_stays) {
        set_position(wp);
        set_rotation(wr);
        Vec3 ps = np ? np->transform().lossy_scale() : Vec3::one();
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        // Divides the old world scale by the new parent's: (2, 2, 2) under a parent of (4, 1, 1)
        // becomes the local (0.5, 2, 2). Where the parent's axis is zero, the world value is kept
        // as the local one.
        local_scale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        detail::mark_changed();
    }
    // Moving between active and inactive parents can switch the whole subtree, hence the state
    // noted before the move.
    g.propagate_active_change(was_active);
}

// ---- GameObject --------------------------------------------------------------------------

GameObject::~GameObject() = default;

GameObject* GameObject::create(std::string name, Transform* parent) {
    return World::current().create(std::move(name), parent);
}

void GameObject::destroy(GameObject* obj) {
    if (obj) World::current().destroy(obj);
}

void GameObject::dont_destroy_on_load(GameObject* obj) {
    if (!obj) return;
    GameObject* root = obj;
    while (root->parent_) root = root->parent_;
    // The flag goes on the root because clear_scene() looks at roots alone; a mark on a child
    // would not be seen.
    root->persistent_ = true;
}

GameObject* GameObject::find(const std::string& name_or_path) { return World::current().find(name_or_path); }

bool GameObject::active_in_hierarchy() const {
    for (auto* g = this; g; g = g->parent_)
        if (!g->active_self_ || g->destroyed_ || g->dying_) return false;
    return true;
}

// Under an inactive ancestor the flag is stored but no hook runs, as the state in the hierarchy is
// inactive both before and after.
void GameObject::set_active(bool active) {
    if (active_self_ == active || destroyed_) return;
    bool was = active_in_hierarchy();
    active_self_ = active;
    detail::mark_changed();
    propagate_active_change(was);
}

void GameObject::propagate_active_change(bool was_active) {
    bool now = active_in_hierarchy();
    if (now == was_active) return;
    // Every node below changes with this one unless it is inactive itself.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (g != this && !g->active_self_) continue;
        if (!now) detail::stop_routines_of_object(*g);
        // Walks by index and reads the size again each time, because a hook may add components and
        // so reallocate the vector.
        for (size_t i = 0; i < g->components_.size(); ++i) {
            auto* c = g->components_[i].get();
            if (!c->enabled_) continue;
            if (now)
                c->on_enable();
            else
                c->on_disable();
        }
        for (auto* ch : g->children_) stack.push_back(ch);
    }
}

std::string GameObject::path() const {
    std::string p = name_;
    for (auto* g = parent_; g; g = g->parent_) p = g->name_ + "/" + p;
    return p;
}

// The component is owned and listed before awake() runs, so awake() can reach its object and find
// itself there. awake() runs even on an inactive object; start() waits for update_components().
void GameObject::attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    detail::mark_changed();
    World::current().tick(this);
    if (!raw->awoken_) {
        raw->awoken_ = true;
        raw->awake();
    }
}

// Works in passes: copy the whole tree, remap references, then awake the copies. An awake() may
// thus rely on every copied object being in place and on references already pointing into the
// copy. Under a destroyed parent the copy is still built, at the root, and destroyed at the end,
// so the caller gets a pointer that stays readable until garbage is collected.
GameObject* GameObject::instantiate(const GameObject& original, Transform* parent) {
    std::vector<std::pair<const GameObject*, GameObject*>> map;
    std::vector<Component*> fresh;
    std::function<GameObject*(const GameObject&, Transform*)> copy = [&](const GameObject& src,
                                                                         Transform* p) {
        GameObject* g = World::current().create(src.name_, nullptr);
        g->layer_ = src.layer_;
        g->tag_ = src.tag_;
        g->active_self_ = src.active_self_;
        if (p && !p->game_object().destroyed_) {
            g->parent_ = &p->game_object();
            g->parent_->children_.push_back(g);
        }
        g->transform_->local_position_ = src.transform_->local_position_;
        g->transform_->local_rotation_ = src.transform_->local_rotation_;
        g->transform_->local_scale_ = src.transform_->local_scale_;
        map.emplace_back(&src, g);
        for (auto& c : src.components_) {
            // create() has already given the copy its transform, and the local pose was copied
            // above.
            if (dynamic_cast<Transform*>(c.get())) continue;
            auto cl = c->clone();
            if (!cl) continue;
            cl->owner_ = g;
            cl->enabled_ = c->enabled_;
            // A clone made by copying its source carries that source's flag, and would otherwise
            // miss its start().
            cl->started_ = false;
            cl->awoken_ = true;  // awake runs after the whole tree exists
            fresh.push_back(cl.get());
            g->components_.push_back(std::move(cl));
        }
        for (auto* ch : src.children_)
            if (!ch->destroyed_) copy(*ch, g->transform_);
        return g;
    };
    GameObject* root = copy(original, parent);
    const bool parent_dead = parent && parent->game_object().destroyed_;
    // A reference to an object inside the tree is swapped for its copy; one to an object outside,
    // or null, comes back unchanged.
    auto lookup = [&](GameObject* old) -> GameObject* {
        for (auto& [o, n] : map)
            if (o == old) return n;
        return old;
    };
    for (auto* c : fresh) c->remap(lookup);
    for (auto* c : fresh) c->awake();
    if (parent_dead) World::current().destroy(root);
    return root;
}

// ---- World -------------------------------------------------------------------------------

World::World() { slots_.emplace_back(); }  // id 0 is never used
World::~World() { clear_all(); }

World& World::current() {
    static World world;
    return world;
}

GameObject* World::create(std::string name, Transform* parent) {
    ObjectId id;
    if (!free_ids_.empty()) {
        id = free_ids_.back();
        free_ids_.pop_back();
    } else {
        id = static_cast<ObjectId>(slots_.size());
        slots_.emplace_back();
    }
    auto& slot = slots_[id];
    slot.obj.reset(new GameObject());
    GameObject* g = slot.obj.get();
    g->name_ = std::move(name);
    g->id_ = id;
    // Raised at each use of the slot, so old handles stop matching: if generation 1 of id 5 is
    // destroyed and the id is reused, the new object is generation 2 and alive(5, 1) is false.
    g->generation_ = ++slot.generation;
    g->seq_ = next_order_++;
    auto t = std::make_unique<Transform>();
    t->owner_ = g;
    t->awoken_ = true;
    g->transform_ = t.get();
    // The transform is component 0, which is why the per-frame loops start at 1.
    g->components_.push_back(std::move(t));
    const bool parent_dead = parent && parent->game_object().destroyed_;
    if (parent && !parent_dead) {
        g->parent_ = &parent->game_object();
        g->parent_->children_.push_back(g);
    }
    order_.push_back(g);
    g->ticking_ = true;
    // Appending keeps the list sorted, since a new object has the highest seq_ so far.
    ticking_.push_back(g);
    detail::mark_changed();
    // Made under an object that is gone: it is gone too (the pointer stays valid this frame).
    if (parent_dead) destroy(g);
    return g;
}

// An object whose destroy hooks are still running counts as alive here; it stops doing so once
// destroyed_ is set.
bool World::alive(ObjectId id, std::uint32_t generation) const {
    if (id == 0 || id >= slots_.size()) return false;
    const auto& s = slots_[id];
    return s.obj && s.generation == generation && !s.obj->destroyed_;
}

// The dying_ mark makes a second destroy() from within the hooks return at once. The child list is
// copied before each walk because every destroyed child removes itself from it.
void World::destroy(GameObject* obj) {
    if (!obj || obj->destroyed_ || obj->dying_) return;
    // Read before dying_ is set, as a dying object counts as inactive.
    bool was_active = obj->active_in_hierarchy();
    obj->dying_ = true;
    detail::mark_changed();
    // Children first, so on_destroy sees a live parent.
    std::vector<GameObject*> kids = obj->children_;
    for (auto* ch : kids) destroy(ch);
    detail::stop_routines_of_object(*obj);
    if (was_active)
        for (auto& c : obj->components_)
            if (c->enabled_) c->on_disable();
    for (auto& c : obj->components_) c->on_destroy();
    // What the hooks made under it goes with it.
    kids = obj->children_;
    for (auto* ch : kids) destroy(ch);
    // Stopped a second time for routines that the hooks themselves started.
    detail::stop_routines_of_object(*obj);
    obj->destroyed_ = true;
    if (obj->parent_ && !obj->parent_->destroyed_) {
        auto& sib = obj->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), obj), sib.end());
    }
    // Each object is in the order once: found, then the tail moved up in one go.
    if (auto it = std::find(order_.begin(), order_.end(), obj); it != order_.end()) order_.erase(it);
    // Looked up only now: the hooks may have created objects, and a grown slots_ would leave an
    // earlier reference dangling.
    auto& slot = slots_[obj->id_];
    // Kept in the graveyard instead of freed, so pointers held by callers and by ticking_ stay
    // readable until collect_garbage().
    graveyard_.push_back(std::move(slot.obj));
    free_ids_.push_back(obj->id_);
}

std::vector<GameObject*> World::objects() const { return order_; }

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> r;
    for (auto* g : order_)
        if (!g->parent_) r.push_back(g);
    return r;
}

// A plain name matches an active object at any depth, the earliest created first. With a slash the
// first segment must name a root: "Board/card_3" looks for card_3 under each root called Board
// until an active one is found.
GameObject* World::find(const std::string& name_or_path) const {
    auto slash = name_or_path.find('/');
    if (slash == std::string::npos) {
        for (auto* g : order_)
            if (g->name_ == name_or_path && g->active_in_hierarchy()) return g;
        return nullptr;
    }
    std::string root_name = name_or_path.substr(0, slash);
    std::string rest = name_or_path.substr(slash + 1);
    for (auto* g : order_) {
        if (g->parent_ || g->name_ != root_name) continue;
        if (auto* t = g->transform_->find(rest); t && t->game_object().active_in_hierarchy())
            return &t->game_object();
    }
    return nullptr;
}

void World::tick(GameObject* g) {
    if (g->ticking_ || g->destroyed_) return;
    g->ticking_ = true;
    // Objects returning to the list go back to their place by creation order, which the update
    // walk follows.
    auto at = std::upper_bound(ticking_.begin(), ticking_.end(), g,
                               [](const GameObject* a, const GameObject* b) { return a->seq_ < b->seq_; });
    ticking_.insert(at, g);
}

// Runs in two passes, so all the starts due in the snapshot come before the first update. Objects
// made during the walk are not in the snapshot and wait for the next call. After each hook the
// object is checked again, since the hook may have destroyed or deactivated it.
void World::update_components() {
    struct Entry {
        GameObject* obj;
        std::uint32_t generation;
    };
    std::vector<Entry> snapshot;
    snapshot.reserve(ticking_.size());
    for (auto* g : ticking_)
        if (!g->destroyed_) snapshot.push_back({g, g->generation_});
    auto live = [this](const Entry& e) { return alive(e.obj->id_, e.generation); };
    // Objects destroyed during the walk stay in memory until the end of the frame, so the
    // pointers in the snapshot may be read; alive() tells whether they still count.
    bool ran = false;
    bool settling = false;  // a component started or gave up its update: the list may shrink
    for (const Entry& e : snapshot) {
        if (!live(e) || !e.obj->active_in_hierarchy()) continue;
        for (size_t i = 1; i < e.obj->components_.size(); ++i) {
            Component* c = e.obj->components_[i].get();
            if (!c->enabled_ || c->started_) continue;
            // Set before the call, so start() cannot run twice even if it leads back here.
            c->started_ = true;
            ran = true;
            settling = true;
            c->start();
            if (!live(e) || !e.obj->active_in_hierarchy()) break;
        }
    }
    for (const Entry& e : snapshot) {
        if (!live(e) || !e.obj->active_in_hierarchy()) continue;
        for (size_t i = 1; i < e.obj->components_.size(); ++i) {
            Component* c = e.obj->components_[i].get();
            if (!c->enabled_ || !c->started_ || !c->wants_update_) continue;
            // An update that declares it has nothing to do changes nothing drawn.
            if (!ran && c->update_due_in() <= 0) ran = true;
            // Called even when nothing is due; update_due_in() only decides whether the frame
            // counts as a change, and is asked first because update() may alter the answer.
            c->update();
            if (!c->wants_update_) settling = true;
            if (!live(e) || !e.obj->active_in_hierarchy()) break;
        }
    }
    if (ran) detail::mark_changed();
    if (!settling) return;
    std::erase_if(ticking_, [](GameObject* g) {
        if (g->destroyed_) {
            g->ticking_ = false;
            return true;
        }
        // Nothing left to start or to update: out until a component is added or enabled.
        for (size_t i = 1; i < g->components_.size(); ++i) {
            const Component& c = *g->components_[i];
            // A disabled component that never started still keeps its object listed. One whose
            // update() is the base body starts, updates and lets go within the same call.
            if (!c.started_ || c.wants_update_) return false;
        }
        g->ticking_ = false;
        return true;
    });
}

// The smallest wait wins: 3.0 and 0.25 give 0.25. Overdue times count as 0, and with nothing
// waiting the result is infinity.
double World::next_update_in() const {
    double soonest = std::numeric_limits<double>::infinity();
    for (auto* g : ticking_) {
        if (g->destroyed_ || !g->active_in_hierarchy()) continue;
        for (size_t i = 1; i < g->components_.size(); ++i) {
            const Component* c = g->components_[i].get();
            if (!c->enabled_) continue;
            if (!c->started_) return 0;
            if (c->wants_update_) soonest = std::min(soonest, std::max(0.0, c->update_due_in()));
            if (soonest <= 0) return 0;
        }
    }
    return soonest;
}

std::vector<std::string> World::busy_components() const {
    std::vector<std::string> out;
    for (auto* g : ticking_) {
        if (g->destroyed_ || !g->active_in_hierarchy()) continue;
        for (size_t i = 1; i < g->components_.size(); ++i) {
            const Component* c = g->components_[i].get();
            if (!c->enabled_) continue;
            const bool busy = !c->started_ || (c->wants_update_ && c->update_due_in() <= 0);
            if (!busy) continue;
            int status = 0;
            const char* raw = typeid(*c).name();
            // The demangled name is allocated with malloc, hence the free() below; if demangling
            // fails the raw type name is printed.
            char* nice = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
            out.push_back(g->path() + ": " + (status == 0 && nice ? nice : raw) +
                          (c->started_ ? "" : " (start due)"));
            std::free(nice);
        }
    }
    return out;
}

void World::collect_garbage() {
    // Destroying can cascade (on_destroy may destroy more), so free in rounds.
    while (!graveyard_.empty()) {
        // ticking_ holds plain pointers, so dead objects must leave it before their memory goes.
        std::erase_if(ticking_, [](GameObject* g) {
            if (!g->destroyed_) return false;
            g->ticking_ = false;
            return true;
        });
        // Moved to a local list so that anything destroyed while these are freed lands in an
        // emptied graveyard_ and is taken in the next round.
        auto dead = std::move(graveyard_);
        graveyard_.clear();
        dead.clear();
    }
}

void World::clear_scene() {
    // roots() returns a copy, so destroying during the loop is possible. A root already destroyed
    // by another's hook is still readable in the graveyard, and destroy() skips it.
    for (auto* g : roots())
        if (!g->persistent_) destroy(g);
}

void World::clear_all() {
    for (auto* g : roots()) destroy(g);
    collect_garbage();
}

}  // namespace pellavo
