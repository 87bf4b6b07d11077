#pragma once

#include <functional>
#include <string>

#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

class Kit;

// The bar across the top of the drawing: "‹" back to the projects, the title of what is open, "Modell" for
// a project leader whose project has a draft model version waiting, and "Folk" for the people on a project.
class DrawingTopBar {
  public:
    // Builds the bar under `ui`; "‹" runs `back` and "Folk" runs `people`.
    void Build(Kit& kit, engine::GameObject& ui, std::function<void()> back, std::function<void()> people,
               std::function<void()> model = nullptr);
    void SetTitle(const std::string& title);
    void SetPeopleVisible(bool on);
    void SetModelVisible(bool on);

  private:
    engine::WeakRef<engine::Text> _title;
    engine::WeakRef<engine::GameObject> _people;
    engine::WeakRef<engine::GameObject> _model;
};

}  // namespace tommerly::app
