#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/work/dev_accounts.h"
#include "app/work/identity.h"
#include "app/work/model_loader.h"
#include "app/work/project_source.h"
#include "app/work/workspace.h"
#include "core/checking/observation_log.h"
#include "core/org/can.h"
#include "core/org/principal.h"
#include "core/org/project.h"
#include "core/org/showcase.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace tommerly::engine {
class GameObject;
class Platform;
}  // namespace tommerly::engine

namespace tommerly::app {

class ElementBundle;
class TimberLook;

// The composition root's own component: it holds who is signed in (the demo organisation, the persona or
// the service's account, the open project or show house) and the workspace of the project the scene is
// built for (the bundled one, or a service project from its downloaded package), and finds the model loader
// beside it. The screens are handed these three, never the root; its forwarders keep the names the rest of
// the program and its tools answer to.
class AppRoot : public engine::Component {
  public:
    // Signs in the first persona, on the bundled project; with `source`, signs in its account and works on
    // its project, read from its package folder.
    explicit AppRoot(engine::Platform& platform, const ProjectSource* source = nullptr);

    Identity& SignedIn() { return _identity; }
    const Identity& SignedIn() const { return _identity; }
    Workspace& Work() { return _workspace; }
    const Workspace& Work() const { return _workspace; }
    // The loader on the same object; one is added when there is none yet.
    ModelLoader& Loader();

    // --- The load, as the loader reports it ---
    engine::GameObject* ModelRoot() const;
    ElementBundle* Bundle() const;
    TimberLook* Timber() const;
    const std::string& Stage() const;
    void ShowModel(bool on);

    // --- Identity ---
    DevAccounts& Dev() { return _identity.Dev(); }
    const DevAccounts& Dev() const { return _identity.Dev(); }
    // The observation log of the bundled project, read back from storage when the workspace opens.
    core::ObservationLog& ObservationLog() { return _workspace.Log(); }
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
    // Opens the workspace (reads the log and the outbox) when the bootstrap has not yet.
    void Awake() override;

  private:
    Identity _identity;
    Workspace _workspace;
    ModelLoader::Events _loadEvents;
    ModelLoader* _loader = nullptr;
    std::string _packageFolder;

  public:
    // The loader's reports.
    engine::Event<>& Ready = _loadEvents.Ready;
    engine::Event<const std::string&>& Failed = _loadEvents.Failed;
    engine::Event<const std::string&>& Progress = _loadEvents.Progress;
    bool HasListeners() const { return Ready.HasSubscribers() && Progress.HasSubscribers(); }
    engine::Event<const core::PrincipalPtr&>& WhoChanged = _identity.WhoChanged;
    engine::Event<const std::string&>& HouseLost = _identity.HouseLost;
};

}  // namespace tommerly::app
