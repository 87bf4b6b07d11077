#include "app/account/service_org.h"

namespace tommerly::app {

void ServiceOrg::Update(const DeviceAccount& account, const std::vector<ServiceProject>& projects) {
    if (!_konto || _konto->Id != account.AccountId) _konto = std::make_shared<core::Konto>();
    _konto->Id = account.AccountId;
    _konto->Navn = account.Name;
    _konto->FirmaId = account.FirmId;
    _konto->Rolle = account.IsLeader() ? core::Role::Prosjektleder : core::Role::Arbeider;
    _firma = core::Firma{account.FirmId, account.FirmName, account.FirmId, {}};

    std::vector<std::shared_ptr<core::Project>> next;
    for (const ServiceProject& s : projects) {
        std::shared_ptr<core::Project> p = Find(s.Id);
        if (!p) {
            p = std::make_shared<core::Project>();
            p->Id = s.Id;
        }
        p->NameNo = s.Name;
        p->AddressNo = s.Address.empty() ? std::nullopt : std::optional(s.Address);
        p->BusinessId = s.FirmId.empty() ? account.FirmId : s.FirmId;
        bool member = false;
        for (const core::PaaProsjektPtr& m : p->Members)
            member = member || (m && m->KontoId == account.AccountId);
        if (!member)
            p->Members.push_back(std::make_shared<core::PaaProsjekt>(core::PaaProsjekt{
                account.AccountId, s.Id, account.Name, false, core::DateTimeOffset::MinValue(), {}}));
        p->Versions.clear();
        if (s.Published) {
            core::ModelVersion v;
            v.Version = s.Published->Version;
            v.IsDraft = false;
            p->Versions.push_back(v);
        }
        if (s.Draft) {
            core::ModelVersion v;
            v.Version = s.Draft->Version;
            v.IsDraft = true;
            v.NoteNo = s.Draft->SummaryNo;
            p->Versions.push_back(v);
        }
        next.push_back(std::move(p));
    }
    _projects = std::move(next);
}

std::shared_ptr<core::Project> ServiceOrg::Find(const std::string& id) const {
    for (const auto& p : _projects)
        if (p->Id == id) return p;
    return nullptr;
}

}  // namespace tommerly::app
