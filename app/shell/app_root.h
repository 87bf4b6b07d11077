#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/dev_accounts.h"
#include "app/shell/identity.h"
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
    // Signs nobody in yet; the bootstrap signs in persona 0 right after adding the root.
    explicit AppRoot(engine::Platform& platform);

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

    // --- Identity: the demo seed, the signed-in principal and the open project or show house. These are the
    // names the app root answers to; the state lives in `SignedIn()`, which screens may hold on its own. ---

    Identity& SignedIn() { return _identity; }
    const Identity& SignedIn() const { return _identity; }
    DevAccounts& Dev() { return _identity.Dev(); }
    const DevAccounts& Dev() const { return _identity.Dev(); }
    // The observation log of the model project, read back from storage when the root comes alive.
    core::ObservationLog& ObservationLog() { return Dev().Linbakken->Log(); }

    const core::PrincipalPtr& Who() const { return _identity.Who(); }
    const std::shared_ptr<core::Project>& CurrentProject() const { return _identity.CurrentProject(); }
    const std::shared_ptr<core::Showcase>& CurrentShowcase() const { return _identity.CurrentShowcase(); }
    int PersonaIndex() const { return _identity.PersonaIndex(); }
    const std::string& PersonaLabel() const { return _identity.PersonaLabel(); }
    bool HasOpenProject() const { return _identity.HasOpenProject(); }
    bool May(core::Can what) const { return _identity.May(what); }
    void SetPersona(int index) { _identity.SetPersona(index); }
    void NextPersona() { _identity.NextPersona(); }
    std::optional<std::string> EnterHouse(std::shared_ptr<core::Project> project,
                                          std::shared_ptr<core::Showcase> house) {
        return _identity.EnterHouse(std::move(project), std::move(house));
    }
    void LeaveHouse() { _identity.LeaveHouse(); }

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

    Identity _identity;

  public:
    engine::Event<const core::PrincipalPtr&>& WhoChanged = _identity.WhoChanged;
    engine::Event<const std::string&>& HouseLost = _identity.HouseLost;
};

}  // namespace tommerly::app
