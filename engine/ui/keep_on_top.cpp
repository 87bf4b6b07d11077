#include "engine/ui/keep_on_top.h"

#include <algorithm>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

namespace {
int LevelOf(const GameObject& o) {
    if (o.IsDestroyed() || !o.ActiveSelf()) return 0;
    const auto* k = o.GetComponent<KeepOnTop>();
    return k && k->Enabled() ? k->Level : 0;
}
}  // namespace

void KeepOnTop::Order(GameObject& parent) {
    const auto& children = parent.Children();
    bool sorted = true;
    for (size_t i = 1; i < children.size() && sorted; ++i)
        sorted = LevelOf(*children[i - 1]) <= LevelOf(*children[i]);
    if (sorted) return;  // the usual case: nothing to do and nothing allocated
    std::vector<GameObject*> order;
    order.reserve(children.size());
    for (const auto& c : children)
        order.push_back(c.get());
    std::stable_sort(order.begin(), order.end(),
                     [](const GameObject* a, const GameObject* b) { return LevelOf(*a) < LevelOf(*b); });
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->GetTransform().SetSiblingIndex(i);
}

void KeepOnTop::OnEnable() {
    // Not reordered here: this may run while the parent is telling its children one by one that they
    // came on, and moving them then would make it skip one.
    _beforeRender = GetWorld().BeforeRender().Subscribe([this] {
        if (GameObject* parent = Object().Parent()) Order(*parent);
    });
}

void KeepOnTop::OnDisable() {
    _beforeRender.Reset();
}

}  // namespace tommerly::engine
