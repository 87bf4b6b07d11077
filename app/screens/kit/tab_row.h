#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <vector>

#include "app/screens/kit/place.h"
#include "app/screens/palette.h"
#include "app/screens/typo.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class RectTransform;
class Text;
class Toggle;
}  // namespace tommerly::engine

namespace tommerly::app {

class Kit;

// How a tab row looks: its fill, the labels' size and face, and the chosen and the other labels' colours.
struct TabRowStyle {
    glm::vec4 Fill = palette::CameraGround;
    float Size = 12;
    FontRole Font = FontRole::Body;
    glm::vec4 Chosen = palette::Ink;  // bold
    glm::vec4 Other = palette::CameraDim;
};

// A row of equal tabs: tab i is a transparent button "Tab" + its label spanning 1/n of the row, with a
// centred label filling it. One tab is chosen at a time (a toggle group); the chosen label is bold in
// `Chosen`, the others regular in `Other`. A tap on a tab raises `Tapped` with its index after it is chosen;
// `Select` chooses without raising anything. A hidden tab keeps its place, so the others do not move.
class TabRow : public engine::Component {
  public:
    engine::Event<size_t> Tapped;

    static TabRow* Build(Kit& kit, engine::GameObject& parent, std::string name, const Place& at,
                         const std::vector<std::string>& labels, TabRowStyle style = {});

    void Select(size_t i);
    std::optional<size_t> Selected() const;
    void SetVisible(size_t i, bool on);
    bool IsVisible(size_t i) const;
    size_t Count() const { return _tabs.size(); }
    engine::Text* Label(size_t i) const;
    engine::GameObject* Tab(size_t i) const;

  private:
    struct Entry {
        engine::WeakRef<engine::Toggle> Toggle;
        engine::WeakRef<engine::Text> Label;
    };
    void Restyle();

    TabRowStyle _style;
    std::vector<Entry> _tabs;
};

}  // namespace tommerly::app
