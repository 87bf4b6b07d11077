#include "server/org/org_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "core/checking/migration.h"
#include "core/common/date_format.h"
#include "core/model/element_index.h"
#include "core/model/element_list_reader.h"
#include "core/model/package_check.h"
#include "core/org/access.h"
#include "core/org/account_invite.h"
#include "core/org/guest_invite.h"
#include "core/org/invite_code.h"
#include "core/pricing/price_list_json.h"
#include "core/storage/ndjson.h"
#include "server/access/device_token.h"

namespace tommerly::server {
namespace {

using core::Access;
using core::Can;
using core::Role;

OrgService::Outcome Refused(std::string text) {
    return {false, std::move(text)};
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    for (const uint8_t b : bytes) {
        out += Digits[b >> 4];
        out += Digits[b & 15];
    }
    return out;
}

const PackageFile* FileNamed(const std::vector<PackageFile>& files, std::string_view name) {
    for (const auto& f : files)
        if (f.Name == name) return &f;
    return nullptr;
}

}  // namespace

std::string OrgService::CodeHash(const std::string& typed) {
    return DeviceToken::Hash(core::InviteCode::Normalise(typed));
}

std::optional<core::PrincipalPtr> OrgService::Actor(const std::string& as, const std::string& firm,
                                                    std::string& refusal) const {
    const auto org = _directory.Current();
    if (!as.empty()) {
        const core::KontoPtr k = org->Account(as);
        if (!k) {
            refusal = "Det finnes ingen konto " + as + ".";
            return std::nullopt;
        }
        return core::Principal::For(k);
    }
    const core::Firma* f = org->Firm(firm);
    if (!f) {
        refusal = "Det finnes ikke noe firma " + firm + ".";
        return std::nullopt;
    }
    const core::KontoPtr main = org->MainAccount(f->Id);
    if (!main) {
        refusal = f->NavnNo + " har ingen hovedkonto.";
        return std::nullopt;
    }
    return core::Principal::For(main);
}

OrgService::Outcome OrgService::AddFirm(const std::string& orgNr, const std::string& name) {
    // An organisation number is nine digits.
    if (orgNr.size() != 9 ||
        !std::all_of(orgNr.begin(), orgNr.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Refused("Organisasjonsnummeret må være ni sifre.");
    if (name.empty()) return Refused("Firmaet må ha et navn.");
    const auto org = _directory.Current();
    if (org->Firm(orgNr)) return Refused("Firmaet " + orgNr + " finnes allerede.");
    core::Firma firm{orgNr, name, orgNr, ""};
    core::Konto main;
    main.Id = "firma-" + orgNr;
    main.Navn = name;
    main.FirmaId = orgNr;
    main.Rolle = Role::Business;
    if (org->Account(main.Id)) return Refused("Kontoen " + main.Id + " finnes allerede.");
    _org.AddFirm(firm, main);
    return {true, name + " er lagt til med hovedkontoen " + main.Id + "."};
}

OrgService::Invited OrgService::InviteAccount(const std::string& as, const std::string& firm,
                                              const std::string& accountId, const std::string& name,
                                              const std::string& email, Role role,
                                              const core::DateTimeOffset& now) {
    std::string refusal;
    const auto by = Actor(as, firm, refusal);
    if (!by) return {Refused(refusal), {}, {}};
    const auto org = _directory.Current();
    const core::Firma* f = org->Firm(firm);
    if (!f) return {Refused("Det finnes ikke noe firma " + firm + "."), {}, {}};
    if (!Access::SameFirm(*by, f->Id))
        return {Refused("Du kan bare invitere folk til ditt eget firma."), {}, {}};
    std::string id = accountId;
    if (id.empty()) id = "k-" + Hex(_random(6));
    if (org->Account(id)) return {Refused("Kontoen " + id + " finnes allerede."), {}, {}};
    core::AccountInviteIssued issued =
        core::AccountInvite::IssueFor(*by, id, name, email, role, now, core::InviteCode::New(_random));
    if (!issued.Invite) return {Refused(issued.TextNo), {}, {}};
    InviteRecord record;
    record.CodeHash = CodeHash(issued.Invite->Code);
    record.What = InviteRecord::Kind::Account;
    record.FirmId = issued.Invite->FirmaId;
    record.Subject = id;
    record.Role = static_cast<int32_t>(role);
    record.IssuedAt = now.UtcTicks();
    record.ExpiresAt = issued.Invite->ExpiresAt.UtcTicks();
    _org.AddAccount(*issued.Account, record);
    return {{true, issued.TextNo}, id, core::InviteCode::Grouped(issued.Invite->Code)};
}

OrgService::Outcome OrgService::AddProject(const std::string& as, const std::string& firm,
                                           const std::string& id, const std::string& name,
                                           const std::string& address, const std::string& leader,
                                           const core::DateTimeOffset& now) {
    std::string refusal;
    const auto by = Actor(as, firm, refusal);
    if (!by) return Refused(refusal);
    const auto org = _directory.Current();
    const core::Firma* f = org->Firm(firm);
    if (!f) return Refused("Det finnes ikke noe firma " + firm + ".");
    if (!Access::Allows(*by, Can::CreateProject, now) || !Access::SameFirm(*by, f->Id))
        return Refused("Bare prosjektleder eller firmaet kan opprette prosjekter.");
    if (id.empty() || id.find('/') != std::string::npos) return Refused("Prosjektet må ha et id uten «/».");
    if (org->Project(id)) return Refused("Prosjektet " + id + " finnes allerede.");
    const core::KontoPtr lead = org->Account(leader);
    if (!lead || lead->Rolle != Role::Prosjektleder || lead->FirmaId != f->Id)
        return Refused("Lederen må være en prosjektleder i firmaet.");
    core::Project p;
    p.Id = id;
    p.NameNo = name;
    if (!address.empty()) p.AddressNo = address;
    p.BusinessId = f->Id;
    // A leader who makes a project is on it from the start; the firm's own account enters any project.
    if ((*by)->Role() == Role::Prosjektleder) {
        auto m = std::make_shared<core::PaaProsjekt>();
        m->KontoId = (*by)->UserId();
        m->ProsjektId = id;
        m->Navn = (*by)->Konto()->Navn;
        m->Fra = now;
        p.Members.push_back(std::move(m));
    }
    if (!p.ActiveMemberOf(lead->Id, now)) {
        const core::StaffResult staffed = p.AddMember(*by, lead.get(), now);
        if (staffed.Outcome != core::StaffOutcome::Ok) return Refused(staffed.TextNo);
    }
    _org.AddProject(p);
    return {true, name + " er opprettet med " + lead->Navn + " som prosjektleder."};
}

std::shared_ptr<core::Project> OrgService::Working(const core::Project& p, bool withLog) {
    auto w = std::make_shared<core::Project>();
    w->Id = p.Id;
    w->NameNo = p.NameNo;
    w->AddressNo = p.AddressNo;
    w->BusinessId = p.BusinessId;
    for (const auto& m : p.Members)
        w->Members.push_back(std::make_shared<core::PaaProsjekt>(*m));
    w->Versions = p.Versions;
    if (!withLog) return w;
    // The current verdicts decide the migration table; they are the ones the devices sent.
    int64_t after = 0;
    for (;;) {
        const auto page = _observations.After(p.Id, after, "", 500);
        for (const auto& o : page)
            if (auto parsed = core::Ndjson::ParseObservation(o.Payload))
                w->Log().Add(std::make_shared<const core::Observation>(std::move(*parsed)));
        if (page.size() < 500) break;
        after = page.back().Seq;
    }
    return w;
}

OrgService::Outcome OrgService::AddMember(const std::string& as, const std::string& projectId,
                                          const std::string& accountId, bool bas,
                                          const core::DateTimeOffset& now) {
    const auto org = _directory.Current();
    const auto project = org->Project(projectId);
    if (!project) return Refused("Det finnes ikke noe prosjekt " + projectId + ".");
    std::string refusal;
    const auto by = Actor(as, project->BusinessId, refusal);
    if (!by) return Refused(refusal);
    const core::KontoPtr who = org->Account(accountId);
    if (!who) return Refused("Det finnes ingen konto " + accountId + ".");
    auto p = Working(*project, false);
    std::string text;
    if (!p->ActiveMemberOf(who->Id, now) || !bas) {
        const core::StaffResult staffed = p->AddMember(*by, who.get(), now);
        if (staffed.Outcome != core::StaffOutcome::Ok) return Refused(staffed.TextNo);
        text = staffed.TextNo;
    }
    if (bas) {
        const core::BasResult appointed = p->AppointBas(*by, who.get(), now);
        if (appointed.Outcome != core::BasOutcome::Ok) return Refused(appointed.TextNo);
        text += (text.empty() ? "" : " ") + appointed.TextNo;
    }
    _org.SaveMembers(*p);
    return {true, text};
}

OrgService::Outcome OrgService::AddHouse(const std::string& as, const std::string& firm,
                                         const std::string& projectId, const std::string& id,
                                         const std::string& name, const core::DateTimeOffset& now) {
    std::string refusal;
    const auto by = Actor(as, firm, refusal);
    if (!by) return Refused(refusal);
    const auto org = _directory.Current();
    const core::Firma* f = org->Firm(firm);
    if (!f) return Refused("Det finnes ikke noe firma " + firm + ".");
    const auto project = org->Project(projectId);
    if (!project) return Refused("Det finnes ikke noe prosjekt " + projectId + ".");
    if (project->BusinessId != f->Id) return Refused("Prosjektet tilhører et annet firma.");
    // Whoever keeps the firm's prices shows its houses.
    if (!Access::Allows(*by, Can::EditPriceList, now) || !Access::SameFirm(*by, f->Id))
        return Refused("Bare prosjektleder eller firmaet kan legge til visningshus.");
    if (id.empty() || org->House(id)) return Refused("Visningshuset " + id + " finnes allerede.");
    core::Showcase h;
    h.Id = id;
    h.FirmaId = f->Id;
    h.NavnNo = name;
    h.AdresseNo = project->AddressNo.value_or("");
    _org.AddHouse(h, project->Id);
    return {true, name + " er lagt til som visningshus."};
}

std::optional<OrgService::DraftReport> OrgService::Report(const core::Project& project,
                                                          const std::string& draftVersion,
                                                          const std::string& draftElements,
                                                          std::string& error) {
    // Without a published version the draft is its own reference: nothing to carry, nothing shifted.
    std::vector<core::ElementPtr> afterElements, beforeElements;
    try {
        afterElements = core::ElementListReader::Read(draftElements);
        const core::ModelVersion* published = project.Published();
        if (published) {
            const auto bytes = _org.ReadFile(project.Id, published->Version, "elements.json");
            beforeElements = core::ElementListReader::Read(bytes.value_or("[]"));
        } else {
            beforeElements = afterElements;
        }
    } catch (const std::invalid_argument& e) {
        error = std::string("Elementlisten er ugyldig: ") + e.what();
        return std::nullopt;
    }
    const core::ElementIndex before(std::move(beforeElements)), after(std::move(afterElements));
    auto p = Working(project, true);
    DraftReport r;
    r.Version = draftVersion;
    r.Datum = core::Migration::DatumCheck(before, after);
    r.Rows = core::Migration::Plan(p->Log(), before, after);
    r.Summary = r.Datum.Sound ? core::Migration::Summary(r.Rows) : r.Datum.Message.value_or("");
    return r;
}

OrgService::Imported OrgService::Import(const std::string& as, const std::string& projectId,
                                        const std::string& version, std::vector<PackageFile> files,
                                        const core::DateTimeOffset& now) {
    const auto org = _directory.Current();
    const auto project = org->Project(projectId);
    if (!project) return {Refused("Det finnes ikke noe prosjekt " + projectId + "."), std::nullopt};
    std::string refusal;
    const auto by = Actor(as, project->BusinessId, refusal);
    if (!by) return {Refused(refusal), std::nullopt};
    if (!Access::AllowsOn(*by, Can::PublishVersion, project.get(), now))
        return {Refused("Bare prosjektleder eller firmaet kan importere en ny modell."), std::nullopt};
    if (version.empty() || version.find('/') != std::string::npos)
        return {Refused("Versjonen må ha et navn uten «/»."), std::nullopt};
    if (const core::ModelVersion* waiting = project->Draft())
        return {Refused("Versjon " + waiting->Version + " venter allerede på publisering."), std::nullopt};
    const PackageFile* glb = FileNamed(files, "model.glb");
    const PackageFile* elements = FileNamed(files, "elements.json");
    if (!glb || !elements) return {Refused("Pakken må ha model.glb og elements.json."), std::nullopt};
    const core::PackageCheckResult checked = core::PackageCheck::Check(glb->Bytes, elements->Bytes);
    if (!checked.Ok) return {Refused(checked.ReasonNo), std::nullopt};
    // The prices go to the sales sheet and the guests as they are: a list the app cannot read is refused.
    if (const PackageFile* prices = FileNamed(files, "tilvalg.json")) {
        const core::PriceListJson::ReadResult read = core::PriceListJson::Parse(prices->Bytes);
        if (!read.List) return {Refused("Prislisten (tilvalg.json) er ugyldig: " + read.Error), std::nullopt};
    }
    auto p = Working(*project, false);
    try {
        p->ImportDraft(version, (*by)->UserId(), now);
    } catch (const std::logic_error&) {
        return {Refused("Versjon " + version + " finnes allerede."), std::nullopt};
    }
    std::string error;
    auto report = Report(*project, version, elements->Bytes, error);
    if (!report) return {Refused(error), std::nullopt};
    for (auto& f : files)
        f.Sha256 = DeviceToken::Hash(f.Bytes);
    _org.AddVersion(p->Id, p->Versions.back(), report->Summary, files);
    return {{true, fmt::format("Versjon {} er importert som utkast. {}", version, report->Summary)},
            std::move(report)};
}

std::optional<OrgService::DraftReport> OrgService::Draft(const core::PrincipalPtr& by,
                                                         const std::string& projectId,
                                                         const core::DateTimeOffset& now, Outcome& refusal) {
    const auto org = _directory.Current();
    const auto project = org->Project(projectId);
    if (!project) {
        refusal = Refused("Det finnes ikke noe prosjekt " + projectId + ".");
        return std::nullopt;
    }
    if (!Access::AllowsOn(by, Can::PublishVersion, project.get(), now)) {
        refusal = Refused("Bare prosjektleder eller firmaet kan publisere en ny versjon.");
        return std::nullopt;
    }
    const core::ModelVersion* draft = project->Draft();
    if (!draft) {
        refusal = Refused("Ingen ny modell er importert.");
        return std::nullopt;
    }
    const auto elements = _org.ReadFile(project->Id, draft->Version, "elements.json");
    std::string error;
    auto report = Report(*project, draft->Version, elements.value_or("[]"), error);
    if (!report) refusal = Refused(error);
    return report;
}

OrgService::Published OrgService::Publish(const core::PrincipalPtr& by, const std::string& projectId,
                                          bool reviewed, const core::DateTimeOffset& now) {
    Published out;
    const auto org = _directory.Current();
    const auto project = org->Project(projectId);
    if (!project) {
        out.Status = 404;
        out.Result = Refused("Det finnes ikke noe prosjekt " + projectId + ".");
        return out;
    }
    const core::ModelVersion* draft = project->Draft();
    std::vector<core::ElementPtr> beforeElements, afterElements;
    try {
        if (draft) {
            afterElements = core::ElementListReader::Read(
                _org.ReadFile(project->Id, draft->Version, "elements.json").value_or("[]"));
            const core::ModelVersion* published = project->Published();
            beforeElements =
                published
                    ? core::ElementListReader::Read(
                          _org.ReadFile(project->Id, published->Version, "elements.json").value_or("[]"))
                    : afterElements;
        }
    } catch (const std::invalid_argument& e) {
        out.Result = Refused(std::string("Elementlisten er ugyldig: ") + e.what());
        return out;
    }
    const core::ElementIndex before(std::move(beforeElements)), after(std::move(afterElements));
    auto p = Working(*project, true);
    const core::PublishResult result = p->Publish(by, before, after, reviewed, now);
    out.Result = {result.Outcome == core::PublishOutcome::Ok, result.TextNo};
    switch (result.Outcome) {
        case core::PublishOutcome::Ok:
            out.Status = 200;
            break;
        case core::PublishOutcome::NotPermitted:
            out.Status = 403;
            break;
        default:
            out.Status = 409;
    }
    if (draft && result.Rows) {
        DraftReport r;
        r.Version = draft->Version;
        r.Datum = core::Migration::DatumCheck(before, after);
        r.Rows = *result.Rows;
        r.Summary = core::Migration::Summary(r.Rows);
        out.Report = std::move(r);
    }
    if (result.Outcome != core::PublishOutcome::Ok) return out;
    // The table goes with the publication, so that devices opening the version later apply the same one.
    core::PublishedMigration migration;
    migration.Version = draft->Version;
    if (const core::ModelVersion* previous = project->Published()) migration.From = previous->Version;
    migration.Rows = result.Rows.value_or(std::vector<core::MigrationRow>{});
    _org.Atomically([&] {
        for (const auto& v : p->Versions)
            if (v.Version == draft->Version) {
                _org.SaveVersion(p->Id, v);
                _org.AddMigration(p->Id, migration);
                out.Version = v.Version;
                out.PublishedAt = v.PublishedAt;
            }
    });
    return out;
}

OrgService::SignedIn OrgService::SignIn(const std::string& typedCode, const core::DateTimeOffset& now) {
    SignedIn out;
    const std::string normal = core::InviteCode::Normalise(typedCode);
    const auto record = normal.empty() ? std::nullopt : _org.FindInvite(CodeHash(normal));
    if (!record || record->What != InviteRecord::Kind::Account) {
        out.TextNo = core::AccountInvite::ReasonNo(core::AccountInvite::RedeemResult::Unknown);
        return out;
    }
    // The stored hash matched, so the typed code is the invitation's own.
    core::AccountInvite invite;
    invite.Code = normal;
    invite.KontoId = record->Subject;
    invite.FirmaId = record->FirmId;
    invite.Rolle = static_cast<Role>(record->Role);
    invite.IssuedAt = core::DateTimeOffset::FromUtcTicks(record->IssuedAt);
    invite.ExpiresAt = core::DateTimeOffset::FromUtcTicks(record->ExpiresAt);
    if (record->RedeemedAt) invite.RedeemedAt = core::DateTimeOffset::FromUtcTicks(*record->RedeemedAt);
    auto result = invite.Redeem(typedCode, now);
    const auto account = _directory.Current()->Account(invite.KontoId);
    if (result == core::AccountInvite::RedeemResult::Ok && (!account || !account->ActiveAt(now)))
        result = core::AccountInvite::RedeemResult::Expired;
    if (result == core::AccountInvite::RedeemResult::Ok) {
        const auto token = DeviceToken::Issue(_random);
        if (!token) throw StoreError("the system's random source gave too few bytes");
        if (_org.RedeemAccountInvite(record->CodeHash, now.UtcTicks(),
                                     DeviceRecord{token->Selector, token->SecretHash, invite.KontoId,
                                                  core::DateFormat::RoundTrip(now)})) {
            out.Status = 200;
            out.Token = token->Text;
            out.Account = account;
            return out;
        }
        // Another sign-in with the same code came first.
        result = core::AccountInvite::RedeemResult::AlreadyUsed;
    }
    out.Status = result == core::AccountInvite::RedeemResult::Unknown ? 404 : 410;
    out.TextNo = core::AccountInvite::ReasonNo(result);
    return out;
}

OrgService::GuestIssued OrgService::IssueGuest(const core::PrincipalPtr& by, const std::string& houseId,
                                               const core::DateTimeOffset& now) {
    GuestIssued out;
    const auto org = _directory.Current();
    const auto house = org->House(houseId);
    if (!house) {
        out.Status = 404;
        out.TextNo = "Det finnes ikke noe visningshus " + houseId + ".";
        return out;
    }
    auto invite = core::GuestInvite::IssueFor(by, house.get(), now, core::InviteCode::New(_random));
    if (!invite) {
        out.TextNo = std::string(core::GuestInvite::IssueRefusedNo);
        return out;
    }
    InviteRecord record;
    record.CodeHash = CodeHash(invite->Token);
    record.What = InviteRecord::Kind::Guest;
    record.FirmId = invite->BusinessId;
    record.Subject = invite->ShowcaseId;
    record.Role = static_cast<int32_t>(Role::Gjest);
    record.IssuedAt = invite->IssuedAt.UtcTicks();
    record.ExpiresAt = invite->ExpiresAt.UtcTicks();
    _org.AddInvite(record);
    out.Status = 200;
    out.Code = core::InviteCode::Grouped(invite->Token);
    out.ExpiresAt = invite->ExpiresAt;
    return out;
}

OrgService::GuestRedeemed OrgService::RedeemGuest(const std::string& typedCode,
                                                  const core::DateTimeOffset& now) {
    GuestRedeemed out;
    const std::string normal = core::InviteCode::Normalise(typedCode);
    const auto record = normal.empty() ? std::nullopt : _org.FindInvite(CodeHash(normal));
    if (!record || record->What != InviteRecord::Kind::Guest) {
        out.TextNo = core::GuestInvite::ReasonNo(core::GuestInvite::RedeemResult::Unknown);
        return out;
    }
    core::GuestInvite invite;
    invite.Token = normal;
    invite.BusinessId = record->FirmId;
    invite.ShowcaseId = record->Subject;
    invite.IssuedAt = core::DateTimeOffset::FromUtcTicks(record->IssuedAt);
    invite.ExpiresAt = core::DateTimeOffset::FromUtcTicks(record->ExpiresAt);
    if (record->RedeemedAt) invite.RedeemedAt = core::DateTimeOffset::FromUtcTicks(*record->RedeemedAt);
    const auto house = _directory.Current()->House(invite.ShowcaseId);
    core::GuestInvite::Redemption r;
    try {
        r = invite.Redeem(typedCode, house.get(), now);
    } catch (const std::out_of_range&) {
        r.Result = core::GuestInvite::RedeemResult::Expired;
    }
    if (r.Result == core::GuestInvite::RedeemResult::Ok) {
        const auto token = DeviceToken::Issue(_random);
        if (!token) throw StoreError("the system's random source gave too few bytes");
        const core::DateTimeOffset until = *r.Guest->ExpiresAt();
        // The guest's id names the invite by part of its hash, never by its code.
        const std::string guestId = "guest:" + record->CodeHash.substr(0, 16);
        if (_org.RedeemGuestInvite(record->CodeHash, now.UtcTicks(),
                                   {token->Selector, token->SecretHash, guestId, invite.BusinessId,
                                    invite.ShowcaseId, until.UtcTicks()})) {
            out.Status = 200;
            out.Token = token->Text;
            out.GuestId = guestId;
            out.HouseId = invite.ShowcaseId;
            out.ExpiresAt = until;
            return out;
        }
        r.Result = core::GuestInvite::RedeemResult::AlreadyUsed;
    }
    out.Status = r.Result == core::GuestInvite::RedeemResult::Unknown ||
                         r.Result == core::GuestInvite::RedeemResult::WrongHouse
                     ? 404
                     : 410;
    out.TextNo = core::GuestInvite::ReasonNo(r.Result);
    return out;
}

}  // namespace tommerly::server
