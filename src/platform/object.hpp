#pragma once
// Scene objects: a tree of named objects with transforms and components.
//
// Objects live in the World; code holds them through Ref<T>, which reads null once the object is
// destroyed. Destroying marks an object (and its subtree) dead at once; the memory goes at the
// end of the frame, so a pointer taken this frame stays valid until then.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/math.hpp"

namespace pellavo {

class GameObject;
class Component;
class Transform;
class World;

using ObjectId = std::uint32_t;

// Layer of objects that circle queries and taps ignore.
constexpr int kIgnoreRaycastLayer = 2;

namespace detail {
bool object_alive(ObjectId id, std::uint32_t generation);
}

// A handle that knows when its object is gone.
template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p);  // defined below once GameObject is complete
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.raw()), id_(o.id()), gen_(o.generation()) {}

    T* get() const { return (ptr_ && detail::object_alive(id_, gen_)) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return ptr_ == o.ptr_ && id_ == o.id_ && gen_ == o.gen_; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    T* raw() const { return ptr_; }
    ObjectId id() const { return id_; }
    std::uint32_t generation() const { return gen_; }

  private:
    T* ptr_ = nullptr;
    ObjectId id_ = 0;
    std::uint32_t gen_ = 0;
};

class Component {
  public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = default;
    Component& operator=(const Component&) = delete;

    GameObject& game_object() const { return *owner_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void set_enabled(bool e);
    // Enabled and its object active in the hierarchy.
    bool is_active_and_enabled() const;

    // Hooks: awake when added, start before the first update it gets, update every frame while
    // active and enabled, on_tap when a finger taps the object.
    virtual void awake() {}
    virtual void start() {}
    // The base body marks the component as not needing the per-frame call, so plain
    // components (sprites, colliders) cost nothing per frame. Overrides don't call it.
    virtual void update() { wants_update_ = false; }
    // Real seconds until update() next has work: 0 (the default) every frame; a label that
    // changes once a second, the time to its next change; infinity while it waits on other
    // code. The desktop host sleeps, drawing nothing, until the soonest of these.
    virtual double update_due_in() const { return 0; }
    virtual void on_tap() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    // A fresh copy for cloning an object tree; nullptr means "not clonable, skip it".
    virtual std::unique_ptr<Component> clone() const { return nullptr; }
    // After an object tree is cloned every component gets the map from old to new objects, so
    // references inside the tree can follow the copy.
    virtual void remap(const std::function<GameObject*(GameObject*)>& /*map*/) {}

  private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool awoken_ = false;
    bool wants_update_ = true;
};

namespace detail {
// Bumped by anything that may change what is drawn (transform setters, activation, objects
// made or destroyed, frames that ran game code). Hosts compare it to skip drawing.
extern std::uint64_t g_revision;
inline void mark_changed() { ++g_revision; }
}  // namespace detail

// dynamic_cast for components, cheap for final types (the engine's sprites, images, texts,
// rectangles): an exact type test instead of a walk of the class tree.
template <typename T>
T* component_cast(Component* c) {
    if constexpr (std::is_final_v<T>)
        return c && typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}
template <typename T>
const T* component_cast(const Component* c) {
    return component_cast<T>(const_cast<Component*>(c));
}

// Position, rotation and scale relative to the parent, with world accessors.
class Transform final : public Component {
  public:
    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_position(Vec3 p) {
        local_position_ = p;
        detail::mark_changed();
    }
    void set_local_rotation(Quat q) {
        local_rotation_ = q.normalized();
        detail::mark_changed();
    }
    void set_local_scale(Vec3 s) {
        local_scale_ = s;
        detail::mark_changed();
    }
    Vec3 local_euler_angles() const { return local_rotation_.euler_angles(); }
    void set_local_euler_angles(Vec3 e) { set_local_rotation(Quat::euler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossy_scale() const;
    void set_position(Vec3 p);
    void set_rotation(Quat q);
    Vec3 euler_angles() const { return rotation().euler_angles(); }
    void set_euler_angles(Vec3 e) { set_rotation(Quat::euler(e)); }

    // Turn by the given angles about the object's own axes (z, x, y order).
    void rotate(Vec3 euler_degrees);
    void rotate_around_self(float degrees, Vec3 axis) {
        set_local_rotation(local_rotation_ * Quat::angle_axis(degrees, axis));
    }

    Vec3 transform_point(Vec3 local) const;          // local -> world
    Vec3 inverse_transform_point(Vec3 world) const;  // world -> local

    Transform* parent() const;
    // Keep the world transform unless world_position_stays is false.
    void set_parent(Transform* parent, bool world_position_stays = true);
    int child_count() const;
    Transform* child(int index) const;
    Transform* find(const std::string& path) const;  // "a/b/c" below this transform
    int sibling_index() const;

  private:
    friend class GameObject;
    Vec3 local_position_{};
    Quat local_rotation_{};
    Vec3 local_scale_ = Vec3::one();
    // The world pose as last worked out, good while nothing anywhere has changed since (every
    // change to a transform or the tree bumps the revision): a deep tree asks its ancestors
    // again and again otherwise.
    enum : unsigned char { kPosition = 1, kRotation = 2, kScale = 4 };
    bool pose_cached(unsigned char part) const {
        if (pose_revision_ != detail::g_revision) {
            pose_revision_ = detail::g_revision;
            pose_parts_ = 0;
        }
        return (pose_parts_ & part) != 0;
    }
    mutable std::uint64_t pose_revision_ = ~std::uint64_t{0};
    mutable unsigned char pose_parts_ = 0;
    mutable Vec3 world_position_{}, world_scale_{};
    mutable Quat world_rotation_{};
};

class GameObject {
  public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    // Creates an active object at the scene root (or under parent).
    static GameObject* create(std::string name, Transform* parent = nullptr);
    // Deep copy of a tree: components that implement clone() are copied, references inside the
    // tree are remapped. The copy is placed under parent (or at the root).
    static GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);
    static GameObject* find(const std::string& name_or_path);  // active objects only
    // Marks the object and its subtree destroyed; handles read null from now on.
    static void destroy(GameObject* obj);
    static void dont_destroy_on_load(GameObject* obj);

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    ObjectId id() const { return id_; }
    std::uint32_t generation() const { return generation_; }
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const;
    void set_active(bool active);
    bool destroyed() const { return destroyed_; }
    // Being destroyed: its hooks are running. It counts as inactive, and nothing new attaches
    // to it or starts on it.
    bool dying() const { return dying_; }
    bool persistent() const { return persistent_; }
    // Decoration (a mask's pieces and the like): drawn as usual, but automation's object list
    // leaves it and everything under it out, so drivers see the game's own objects.
    bool decoration() const { return decoration_; }
    void set_decoration(bool on) { decoration_ = on; }
    // Rank in creation order (later objects rank higher).
    std::uint64_t creation_order() const { return seq_; }

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    // Slash-separated path from the root: "Board/card_3".
    std::string path() const;

    template <typename T, typename... Args>
    T* add_component(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <typename T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* p = component_cast<T>(c.get())) return p;
        return nullptr;
    }
    template <typename T>
    T* get_component_in_children(bool include_inactive = false) const;
    template <typename T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class World;
    friend class Transform;
    GameObject() = default;
    void attach(std::unique_ptr<Component> c);
    void propagate_active_change(bool was_active);

    std::string name_;
    std::string tag_;
    ObjectId id_ = 0;
    std::uint32_t generation_ = 0;
    int layer_ = 0;
    bool active_self_ = true;
    bool destroyed_ = false;
    bool dying_ = false;
    bool persistent_ = false;
    bool decoration_ = false;
    bool ticking_ = false;   // in the world's list of objects with start() or update() due
    std::uint64_t seq_ = 0;  // creation order
    Transform* transform_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <typename T>
Ref<T>::Ref(T* p) : ptr_(p) {
    if (p) {
        const GameObject* go;
        if constexpr (std::is_base_of_v<GameObject, T>)
            go = p;
        else
            go = &p->game_object();
        id_ = go->id();
        gen_ = go->generation();
    }
}

template <typename T>
T* GameObject::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy()) return nullptr;
    if (auto* c = get_component<T>()) return c;
    for (auto* ch : children_)
        if (auto* c = ch->get_component_in_children<T>(include_inactive)) return c;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
    std::vector<T*> out;
    std::function<void(const GameObject*)> walk = [&](const GameObject* g) {
        if (!include_inactive && !g->active_in_hierarchy()) return;
        for (auto& c : g->components_)
            if (auto* p = component_cast<T>(c.get())) out.push_back(p);
        for (auto* ch : g->children_) walk(ch);
    };
    walk(this);
    return out;
}

// Owns every object. One world per engine.
class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    GameObject* create(std::string name, Transform* parent);
    void destroy(GameObject* obj);
    bool alive(ObjectId id, std::uint32_t generation) const;

    // Objects in creation order (the order of every per-frame walk). Includes inactive ones,
    // not destroyed ones.
    std::vector<GameObject*> objects() const;
    std::vector<GameObject*> roots() const;
    GameObject* find(const std::string& name_or_path) const;

    // Runs start() where due and update() on every active, enabled component, creation order.
    void update_components();
    // Real seconds until some active component's update() has work (see update_due_in); 0
    // when a start() is due.
    double next_update_in() const;
    // "path: type" of every active component that keeps frames coming (update_due_in() is 0, or
    // start() is due): what to look at when a scene never comes to rest.
    std::vector<std::string> busy_components() const;
    // Frees what was destroyed during the frame.
    void collect_garbage();
    // Destroys every object that does not survive scene loads.
    void clear_scene();
    // Destroys everything (test teardown).
    void clear_all();

    static World& current();

  private:
    friend class GameObject;
    friend class Component;
    struct Slot {
        std::unique_ptr<GameObject> obj;
        std::uint32_t generation = 0;
    };
    std::vector<Slot> slots_;  // index = id
    std::vector<ObjectId> free_ids_;
    void tick(GameObject* g);  // into ticking_, in creation order

    std::vector<GameObject*> order_;  // creation order of live objects
    // Objects that may have a start() due or an update() that runs: plain objects (sprites,
    // images, texts) leave it after their first frame, so a big scene at rest costs little.
    std::vector<GameObject*> ticking_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::uint64_t next_order_ = 0;
};

}  // namespace pellavo
