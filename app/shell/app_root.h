#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/dev_accounts.h"
#include "core/checking/observation_log.h"
#include "core/org/can.h"
#include "core/org/principal.h"
#include "core/org/project.h"
#include "core/org/showcase.h"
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
class TimberLook;

// The composition root: names the package files, runs the load sequence (element list, model, glTF parse,
// instantiation, binding, materials, scaling, colliders) and reports every stage. It also owns the demo
// organisation and holds who is signed in and which project or show house is open.
class AppRoot : public engine::Component {
  public:
    AppRoot();

    std::string ModelFile = "model.glb";
    std::string BundleFile = "elements.json";
    ElementPicker* Picker = nullptr;
    PlacementController* Placement = nullptr;

    engine::GameObject* ModelRoot() const { return _modelRoot; }
    ElementBundle* Bundle() const { return _bundle; }
    // The timber look, set at the stage "materialer".
    TimberLook* Timber() const { return _timber; }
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

    // --- Identity: the demo seed, the signed-in principal and the open project or show house. ---

    DevAccounts& Dev() { return _dev; }
    const DevAccounts& Dev() const { return _dev; }
    // The observation log of the model project, read back from storage when the root comes alive.
    core::ObservationLog& Log() { return _dev.Linbakken->Log(); }

    const core::PrincipalPtr& Who() const { return _who; }
    const std::shared_ptr<core::Project>& CurrentProject() const { return _currentProject; }
    const std::shared_ptr<core::Showcase>& CurrentShowcase() const { return _currentShowcase; }
    int PersonaIndex() const { return _persona; }
    const std::string& PersonaLabel() const;
    // A project is open and the principal holds its membership.
    bool HasOpenProject() const;
    // Whether the signed-in principal may do `what` now, by the device's local clock.
    bool May(core::Can what) const;

    // Signs in persona `index` and re-enters whatever was open; a refusal is raised as HouseLost. Works while
    // the root is switched off. Throws std::invalid_argument for an index outside the persona list.
    void SetPersona(int index);
    void NextPersona();
    // Opens `project` for staff or `house` for private customers and guests. Absent on success, else the
    // refusal sentence; either way nothing else stays open and WhoChanged is raised.
    std::optional<std::string> EnterHouse(std::shared_ptr<core::Project> project,
                                          std::shared_ptr<core::Showcase> house);
    void LeaveHouse();

    engine::Event<const core::PrincipalPtr&> WhoChanged;
    engine::Event<const std::string&> HouseLost;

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
    TimberLook* _timber = nullptr;
    engine::GameObject* _modelRoot = nullptr;
    std::string _stage = "starter";
    bool _loadStarted = false;

    // Identity.
    DevAccounts _dev;
    int _persona = 0;
    core::PrincipalPtr _who;
    std::shared_ptr<core::Project> _currentProject;
    std::shared_ptr<core::Showcase> _currentShowcase;
    // The last asked for, kept when entering failed, so a persona switch re-enters the same place.
    std::shared_ptr<core::Project> _lastProject;
    std::shared_ptr<core::Showcase> _lastHouse;
};

}  // namespace tommerly::app
