#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/account/device_account.h"
#include "app/account/service_project.h"
#include "core/org/firma.h"
#include "core/org/konto.h"
#include "core/org/project.h"

namespace tommerly::app {

// The signed-in person's part of the organisation, as the core's records, built from what the service says:
// their account, their firm, and their projects with a membership of their own on each (the service lists
// only the projects they may enter) and the published and draft model versions. A record of the same id
// stays the same object across updates, so a principal or an open project that refers to it stays valid.
class ServiceOrg {
  public:
    void Update(const DeviceAccount& account, const std::vector<ServiceProject>& projects);

    const core::KontoPtr& Konto() const { return _konto; }
    const std::optional<core::Firma>& Firma() const { return _firma; }
    const std::vector<std::shared_ptr<core::Project>>& Projects() const { return _projects; }
    std::shared_ptr<core::Project> Find(const std::string& id) const;

  private:
    core::KontoPtr _konto;
    std::optional<core::Firma> _firma;
    std::vector<std::shared_ptr<core::Project>> _projects;
};

}  // namespace tommerly::app
