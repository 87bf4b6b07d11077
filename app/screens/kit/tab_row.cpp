/*
 * Builds a row of toggles in one group and keeps the label styling in step with them. The toggles
 * hold the choice; Selected and Restyle read it from them, and no separate index is stored. A tap
 * arrives through a toggle's change handler, which restyles and then raises Tapped, while Select
 * sets the toggle silently and restyles by itself.
 */
#include "app/screens/kit/tab_row.h"

#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"

namespace tommerly::app {

TabRow* TabRow::Build(Kit& kit, engine::GameObject& parent, std::string name, const Place& at,
                      const std::vector<std::string>& labels, TabRowStyle style) {
    engine::RectTransform* root = kit.Block(parent, std::move(name), at, style.Fill);
    auto* row = root->Object().AddComponent<TabRow>();
    row->_style = style;
    auto* group = root->Object().AddComponent<engine::ToggleGroup>();
    // The chosen tab cannot be switched off by tapping it again.
    group->AllowSwitchOff = false;
    const float n = float(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        engine::RectTransform* tab =
            kit.Block(root->Object(), "Tab" + labels[i], Place::Fill(), palette::Clear);
        // The block has no insets, so the anchors alone set its width: with four tabs, tab 1 runs
        // from 0.25 to 0.5. With no labels the loop is skipped and nothing is divided by zero.
        tab->AnchorMin = {float(i) / n, 0};
        tab->AnchorMax = {float(i + 1) / n, 1};
        engine::Text* label = kit.Text(tab->Object(), labels[i], Place::Fill(),
                                       {.Size = style.Size,
                                        .Font = style.Font,
                                        .Color = style.Other,
                                        .Align = engine::TextAnchor::MiddleCenter,
                                        .Wrap = false});
        auto* toggle = tab->Object().AddComponent<engine::Toggle>();
        toggle->SetGroup(group);
        toggle->OnValueChanged.Add([row = engine::WeakRef<TabRow>(row), i](bool on) {
            // The tab that loses the choice also reports a change, with `on` false; ignoring it
            // leaves one Tapped per switch. The weak handle covers a row that is already gone.
            if (!on || !row) return;
            // Done before Tapped, so listeners find the labels already up to date.
            row->Restyle();
            row->Tapped.Raise(i);
        });
        // Added in label order, so an index into _tabs is the index that Tapped raises.
        row->_tabs.push_back({toggle, label});
    }
    // The labels still have the unchosen colour here; Select or a tap is what first marks one.
    return row;
}

void TabRow::Select(size_t i) {
    if (i >= _tabs.size()) return;
    // No handler runs for this change, hence the direct Restyle below.
    if (engine::Toggle* t = _tabs[i].Toggle.Get()) t->SetIsOnWithoutNotify(true);
    Restyle();
}

std::optional<size_t> TabRow::Selected() const {
    for (size_t i = 0; i < _tabs.size(); ++i)
        if (const engine::Toggle* t = _tabs[i].Toggle.Get(); t && t->IsOn()) return i;
    return std::nullopt;
}

void TabRow::SetVisible(size_t i, bool on) {
    if (engine::GameObject* tab = Tab(i)) tab->SetActive(on);
}

bool TabRow::IsVisible(size_t i) const {
    const engine::GameObject* tab = Tab(i);
    return tab && tab->ActiveSelf();
}

engine::Text* TabRow::Label(size_t i) const {
    return i < _tabs.size() ? _tabs[i].Label.Get() : nullptr;
}

engine::GameObject* TabRow::Tab(size_t i) const {
    // An index out of range or a destroyed toggle gives null, which SetVisible ignores and
    // IsVisible reports as false.
    const engine::Toggle* t = i < _tabs.size() ? _tabs[i].Toggle.Get() : nullptr;
    return t ? &t->Object() : nullptr;
}

// Goes over every label instead of just the two that changed, so it must run after the toggles
// have their new state.
void TabRow::Restyle() {
    for (const Entry& e : _tabs) {
        engine::Text* label = e.Label.Get();
        const engine::Toggle* toggle = e.Toggle.Get();
        if (!label || !toggle) continue;
        label->Color = toggle->IsOn() ? _style.Chosen : _style.Other;
        label->Style = toggle->IsOn() ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    }
}

}  // namespace tommerly::app
