#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/routine.h"

namespace tommerly::engine {
class GameObject;
class Platform;
class WebRequest;
}  // namespace tommerly::engine

namespace tommerly::app {

class ElementBundle;
class ElementPicker;
class PlacementController;

// The composition root: names the package files, runs the load sequence (element list, model, glTF parse,
// instantiation, binding, materials, scaling, colliders) and reports every stage.
class AppRoot : public engine::Component {
  public:
    std::string ModelFile = "model.glb";
    std::string BundleFile = "elements.json";
    ElementPicker* Picker = nullptr;
    PlacementController* Placement = nullptr;

    engine::GameObject* ModelRoot() const { return _modelRoot; }
    ElementBundle* Bundle() const { return _bundle; }
    const std::string& Stage() const { return _stage; }

    engine::Event<> Ready;
    engine::Event<const std::string&> Failed;
    engine::Event<const std::string&> Progress;
    bool HasListeners() const { return Ready.HasSubscribers() && Progress.HasSubscribers(); }

    // Shows or hides the model once it exists.
    void ShowModel(bool on);

    // Reads one file of the app package; exactly one of the callbacks runs.
    static engine::Routine ReadStreamingBytes(engine::Platform& platform, std::string file,
                                              std::function<void(std::vector<uint8_t>)> ok,
                                              std::function<void(const std::string&)> err);
    // The same for text, decoded as UTF-8.
    static engine::Routine ReadStreamingText(engine::Platform& platform, std::string file,
                                             std::function<void(std::string)> ok,
                                             std::function<void(const std::string&)> err);

    // The address of a package file for the platform's web request.
    static std::string PackageAddress(const engine::Platform& platform, const std::string& file);

  protected:
    void Awake() override;
    void Start() override;

  private:
    static engine::Routine Receive(std::unique_ptr<engine::WebRequest> request,
                                   std::function<void(std::vector<uint8_t>)> ok,
                                   std::function<void(const std::string&)> err);
    engine::Routine LoadSequence();
    void StepTo(const std::string& s);
    void Fail(const std::string& msg);

    ElementBundle* _bundle = nullptr;
    engine::GameObject* _modelRoot = nullptr;
    std::string _stage = "starter";
    bool _loadStarted = false;
};

}  // namespace tommerly::app
