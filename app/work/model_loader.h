#pragma once

#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/routine.h"

namespace tommerly::engine {
class GameObject;
}

namespace tommerly::app {

class ElementBundle;
class ElementPicker;
class PlacementController;
class TimberLook;

// Reads the open project's package into the scene: the element list, the model, the glTF parse,
// instantiation, binding, materials, scaling and colliders, reporting every stage as it starts. It starts
// once, when it first comes alive; the model stays hidden until a screen shows it. Main thread only.
class ModelLoader : public engine::Component {
  public:
    // What the load reports, as it goes.
    struct Events {
        engine::Event<> Ready;
        engine::Event<const std::string&> Failed;
        engine::Event<const std::string&> Progress;
    };
    // Reports through events of its own.
    ModelLoader();
    // Reports through `events`, which its owner keeps for as long as this loader lives (the app root answers
    // to the same names).
    explicit ModelLoader(Events& events);

    // The folder the package is read from; empty: the app package (a downloaded project's package sits in
    // the device's package cache).
    std::string Folder;
    std::string ModelFile = "model.glb";
    std::string BundleFile = "elements.json";
    // Given colliders once the model stands, when set.
    ElementPicker* Picker = nullptr;
    // Moves the model from the stage "klar" on, when set.
    PlacementController* Placement = nullptr;

    engine::GameObject* ModelRoot() const { return _modelRoot; }
    ElementBundle* Bundle() const { return _bundle; }
    // The timber look, set at the stage "materialer".
    TimberLook* Timber() const { return _timber; }
    const std::string& Stage() const { return _stage; }

  private:
    std::unique_ptr<Events> _ownEvents;

  public:
    engine::Event<>& Ready;
    engine::Event<const std::string&>& Failed;
    engine::Event<const std::string&>& Progress;

    // Shows or hides the model once it exists.
    void ShowModel(bool on);

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Routine LoadSequence();
    void StepTo(const std::string& s);
    void Fail(const std::string& msg);

    ElementBundle* _bundle = nullptr;
    TimberLook* _timber = nullptr;
    engine::GameObject* _modelRoot = nullptr;
    std::string _stage = "starter";
    bool _loadStarted = false;
};

}  // namespace tommerly::app
