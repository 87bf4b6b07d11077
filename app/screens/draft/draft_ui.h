#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/account/service_outcomes.h"
#include "app/screens/kit/sheet.h"
#include "core/checking/verdict.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
}

namespace tommerly::app {

class AccountService;
class Kit;

// The sheet "Modellversjon" over the drawing, for a project leader: the project's draft model version as
// the service compared it with the published one (its summary sentence, the datum check, the migration
// table row by row: the element, the verdict it had, what happens to it and why), and under the table the
// button that publishes it once the leader has gone through that review; publishing without the review is
// never asked for. Main thread only.
class DraftUi : public engine::Component {
  public:
    static constexpr const char* LoadingNo = "Henter kladden …";
    static constexpr const char* PublishingNo = "Publiserer …";
    // The button, after the review: "Jeg har gått gjennom tabellen – publiser 2"
    static std::string PublishNo(const std::string& version);
    // Over the table: "Migreringstabellen: 3 rader"
    static std::string TableHeadNo(size_t rows);
    // The verdict a row had: "Godkjent", "Avvik", or "Ingen kontroll".
    static std::string WasNo(core::Verdict v);
    static constexpr float RowHeight = 92;

    explicit DraftUi(AccountService& service) : _service(service) {}

    void Build(engine::GameObject& canvas);
    // Asks for the project's draft and shows it.
    void Open(const std::string& projectId);
    bool TryBack();
    bool IsOpen() const { return _sheet.IsShown(); }
    const std::optional<DraftOutcome>& Draft() const { return _draft; }
    // The person's list of projects came again: which of them has a draft may have changed.
    engine::Event<> DraftsChanged;

  protected:
    void OnDestroy() override;

  private:
    void Render();
    // The migration table's rows from `y` down; returns the y under them.
    float RenderTable(Kit& kit, engine::GameObject& content, float y) const;

    AccountService& _service;
    engine::WeakRef<Kit> _kit;
    Sheet _sheet;
    std::string _projectId;
    bool _loading = false;
    bool _publishing = false;
    std::optional<DraftOutcome> _draft;
    std::optional<PublishOutcome> _published;
    engine::Subscription _backKey;
    engine::Subscription _loaded;
    engine::Subscription _done;
    engine::Subscription _listed;
};

}  // namespace tommerly::app
