#include "server/api/org_api.h"

#include <nlohmann/json.hpp>

#include "core/checking/published_migration_json.h"
#include "core/common/date_format.h"
#include "core/common/enum_text.h"
#include "core/org/access.h"
#include "core/pricing/guest_view.h"
#include "core/pricing/price_list_json.h"
#include "core/pricing/sales_view.h"
#include "server/access/device_token.h"

namespace tommerly::server {
namespace {

using nlohmann::json;

std::string Text(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

ApiReply Refuse(int status, std::string reason) {
    return {status, Text(json{{"error", std::move(reason)}}), {}};
}

ApiReply NoToken() {
    return Refuse(401, "a valid device token is needed (Authorization: Bearer <token>)");
}

// The "code" member of a JSON body; absent when the body is not such an object.
std::optional<std::string> CodeOf(std::string_view body) {
    const json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("code") || !j["code"].is_string())
        return std::nullopt;
    return j["code"].get<std::string>();
}

const char* RoleName(core::Role r) {
    switch (r) {
        case core::Role::Prosjektleder:
            return "leader";
        case core::Role::Arbeider:
            return "worker";
        case core::Role::Business:
            return "firm";
        case core::Role::Privat:
            return "private";
        case core::Role::Gjest:
            break;
    }
    return "guest";
}

json Who(const core::Konto& k, const OrgSnapshot& org) {
    const core::Firma* firm = k.FirmaId ? org.Firm(*k.FirmaId) : nullptr;
    return {{"accountId", k.Id},
            {"name", k.Navn},
            {"firmId", k.FirmaId.value_or("")},
            {"firmName", firm ? firm->NavnNo : ""},
            {"role", RoleName(k.Rolle)}};
}

json Files(const OrgSnapshot& org, std::string_view project, std::string_view version, bool withPrices) {
    json files = json::array();
    const auto it = org.Files.find(OrgSnapshot::VersionKey(project, version));
    if (it == org.Files.end()) return files;
    // The model and its element list first, the prices after.
    for (const char* name : {"model.glb", "elements.json", "tilvalg.json"}) {
        if (!withPrices && std::string_view(name) == "tilvalg.json") continue;
        for (const auto& f : it->second)
            if (f.Name == name) files.push_back({{"name", f.Name}, {"size", f.Size}, {"sha256", f.Sha256}});
    }
    return files;
}

json ReportJson(const OrgService::DraftReport& r) {
    json rows = json::array();
    for (const auto& m : r.Rows)
        rows.push_back({{"elementId", m.ElementId},
                        {"elementName", m.ElementName},
                        {"was", core::EnumText::Name(static_cast<int>(m.Was), core::VerdictNames)},
                        {"carry", core::EnumText::Name(static_cast<int>(m.Outcome), core::CarryNames)},
                        {"movedMm", m.MovedMm},
                        {"resized", m.Resized},
                        {"reasonNo", m.ReasonNo},
                        {"decidedBy", m.DecidedBy}});
    return {{"version", r.Version},
            {"summary", r.Summary},
            {"datum",
             {{"ok", r.Datum.Sound}, {"shiftMm", r.Datum.ShiftMm}, {"text", r.Datum.Message.value_or("")}}},
            {"migration", rows}};
}

}  // namespace

OrgApi::OrgApi(Store& store, OrgStore& org, Directory& directory, SyncApi::Clock utcNow, SyncApi::LogSink log)
    : _store(store),
      _org(org),
      _directory(directory),
      _devices(store, directory),
      _service(store, org, directory),
      _now(std::move(utcNow)),
      _log(std::move(log)) {}

bool OrgApi::IsPackageFileName(std::string_view name) {
    return name == "model.glb" || name == "elements.json" || name == "tilvalg.json";
}

ApiReply OrgApi::Unavailable(const StoreError& e) {
    if (_log) _log(e.what());
    return Refuse(503, "the service's storage is unavailable; try again later");
}

core::PrincipalPtr OrgApi::Staff(std::string_view authorization, const core::DateTimeOffset& now) {
    const auto device = _devices.Identify(authorization);
    if (!device) return nullptr;
    core::PrincipalPtr who = _directory.SignIn(device->AccountId, now);
    if (!who || who->Expired(now)) return nullptr;
    return who;
}

ApiReply OrgApi::SignIn(std::string_view body) {
    const auto code = CodeOf(body);
    if (!code) return Refuse(400, "the body must be {\"code\": \"…\"}");
    try {
        const core::DateTimeOffset now = _now();
        const OrgService::SignedIn s = _service.SignIn(*code, now);
        if (s.Status != 200) return Refuse(s.Status, s.TextNo);
        json answer = Who(*s.Account, *_directory.Current());
        answer["token"] = s.Token;
        return {200, Text(answer), {}};
    } catch (const StoreError& e) {
        return Unavailable(e);
    }
}

ApiReply OrgApi::SignOut(std::string_view authorization) {
    try {
        const auto device = _devices.Identify(authorization);
        if (!device || !_devices.Revoke(authorization)) return NoToken();
        // No part of the token reaches a log line; the account says whose device it was.
        if (_log) _log("a device of " + device->AccountId + " signed out; its token is revoked");
        return {204, {}, {}};
    } catch (const StoreError& e) {
        return Unavailable(e);
    }
}

ApiReply OrgApi::Me(std::string_view authorization) {
    try {
        const core::PrincipalPtr who = Staff(authorization, _now());
        if (!who) return NoToken();
        return {200, Text(Who(*who->Konto(), *_directory.Current())), {}};
    } catch (const StoreError& e) {
        return Unavailable(e);
    }
}

ApiReply OrgApi::Projects(std::string_view authorization) {
    try {
        const core::DateTimeOffset now = _now();
        const core::PrincipalPtr who = Staff(authorization, now);
        if (!who) return NoToken();
        const auto org = _directory.Current();
        json list = json::array();
        for (const auto& p : org->Projects) {
            if (!core::Access::InProject(who, p.get(), now)) continue;
            const bool leader = core::Access::AllowsOn(who, core::Can::PublishVersion, p.get(), now);
            json item{{"id", p->Id},
                      {"name", p->NameNo.value_or("")},
                      {"address", p->AddressNo.value_or("")},
                      {"firmId", p->BusinessId},
                      {"leader", leader},
                      {"published", nullptr},
                      {"draft", nullptr}};
            if (const core::ModelVersion* v = p->Published())
                item["published"] = {{"version", v->Version},
                                     {"publishedAt", core::DateFormat::RoundTrip(v->PublishedAt)},
                                     {"files", Files(*org, p->Id, v->Version, true)}};
            if (const core::ModelVersion* d = p->Draft(); d && leader) {
                const auto s = org->Summaries.find(OrgSnapshot::VersionKey(p->Id, d->Version));
                item["draft"] = {{"version", d->Version},
                                 {"summary", s == org->Summaries.end() ? "" : s->second}};
            }
            list.push_back(std::move(item));
        }
        return {200, Text(json{{"projects", list}}), {}};
    } catch (const StoreError& e) {
        return Unavailable(e);
    }
}

ApiReply OrgApi::Showhouses(std::string_view authorization) {
    try {
        const core::DateTimeOffset now = _now();
        const core::PrincipalPtr who = Staff(authorization, now);
        if (!who) return NoToken();
        const auto org = _directory.Current();
        std::vector<const core::Showcase*> houses;
        for (const auto& h : org->Houses)
            houses.push_back(h.get());
        // The sales sheet's own rule picks the houses: staff of the house's firm with the showcase and
        // price rights; anyone else gets an empty list, never another firm's house.
        const auto view = core::SalesView::For(who, houses, nullptr, {}, now);
        json list = json::array();
        if (view)
            for (const core::SalesHouse& h : view->Houses) {
                const auto projectIt = org->HouseProject.find(h.Id);
                const auto project =
                    projectIt == org->HouseProject.end() ? nullptr : org->Project(projectIt->second);
                const core::ModelVersion* published = project ? project->Published() : nullptr;
                list.push_back({{"id", h.Id},
                                {"name", h.NavnNo},
                                {"address", h.AdresseNo},
                                {"projectId", project ? project->Id : ""},
                                {"version", published ? json(published->Version) : json(nullptr)}});
            }
        return {200, Text(json{{"showhouses", list}, {"mayShare", view && view->MayShareLink}}), {}};
    } catch (const StoreError& e) {
        return Unavailable(e);
    }
}

OrgApi::FileOpening OrgApi::OpenFile(std::string_view authorization, std::string_view projectId,
                                     std::string_view version, std::string_view name) {
    FileOpening refused;
    // Only the three names: nothing else of the database or the disk can be asked for this way.
    if (!IsPackageFileName(name)) {
        refused.Refusal = Refuse(404, "a package file is model.glb, elements.json or tilvalg.json");
        return refused;
    }
    try {
        const core::DateTimeOffset now = _now();
        const auto org = _directory.Current();
        const auto project = org->Project(projectId);
        bool allowed = false;
        bool known = false;
        if (core::PrincipalPtr who = Staff(authorization, now)) {
            known = true;
            allowed = project && core::Access::AllowsOn(who, core::Can::ViewProject, project.get(), now);
        } else if (const auto bearer = DeviceToken::FromBearer(authorization)) {
            // A guest of a show house reads the model of that house's project, never its prices.
            if (const auto parts = DeviceToken::Split(*bearer)) {
                const auto session = _org.FindGuestSession(parts->Selector);
                if (session && DeviceToken::Matches(parts->Secret, session->SecretHash)) {
                    known = true;
                    const auto house = org->HouseProject.find(session->HouseId);
                    allowed = now.UtcTicks() < session->ExpiresAt && house != org->HouseProject.end() &&
                              project && house->second == project->Id && name != "tilvalg.json";
                }
            }
        }
        refused.Refusal = NoToken();
        if (!known) return refused;
        refused.Refusal = Refuse(404, "Det finnes ikke noe prosjekt " + std::string(projectId) + ".");
        if (!project) return refused;
        refused.Refusal = Refuse(403, "Du har ikke tilgang til dette prosjektet.");
        if (!allowed) return refused;
        const core::ModelVersion* found = nullptr;
        for (const auto& v : project->Versions)
            if (v.Version == version) found = &v;
        // A draft is not handed out before it is published.
        refused.Refusal = Refuse(404, "Prosjektet har ingen slik publisert versjon.");
        if (!found || found->IsDraft) return refused;
        refused.Refusal = Refuse(404, "Versjonen har ingen slik fil.");
        const auto files = org->Files.find(OrgSnapshot::VersionKey(project->Id, found->Version));
        if (files == org->Files.end()) return refused;
        for (const auto& f : files->second)
            if (f.Name == name)
                return {true, {}, project->Id, found->Version, f.Name, static_cast<uint64_t>(f.Size)};
        return refused;
    } catch (const StoreError& e) {
        refused.Refusal = Unavailable(e);
        return refused;
    }
}

std::optional<std::string> OrgApi::FilePiece(const FileOpening& file, uint64_t from, uint64_t count) {
    try {
        return _org.ReadFilePiece(file.ProjectId, file.Version, file.Name, from, count);
    } catch (const StoreError& e) {
        if (_log) _log(e.what());
        return std::nullopt;
    }
}

ApiReply OrgApi::File(std::string_view authorization, std::string_view projectId, std::string_view version,
                      std::string_view name) {
    const FileOpening file = OpenFile(authorization, projectId, version, name);
    if (!file.Open) return file.Refusal;
    try {
        auto bytes = _org.ReadFile(file.ProjectId, file.Version, file.Name);
        if (!bytes) return Refuse(404, "Versjonen har ingen slik fil.");
        return {200, std::move(*bytes), "application/octet-stream"};
    } catch (const StoreError& e) {
        return Unavailable(e);
    }
}

ApiReply OrgApi::Migration(std::string_view authorization, std::string_view projectId,
                           std::string_view version) {
    try {
        const core::DateTimeOffset now = _now();
        const core::PrincipalPtr who = Staff(authorization, now);
        if (!who) return NoToken();
        const auto project = _directory.Current()->Project(projectId);
        if (!project) return Refuse(404, "Det finnes ikke noe prosjekt " + std::string(projectId) + ".");
        if (!core::Access::AllowsOn(who, core::Can::ViewProject, project.get(), now))
            return Refuse(403, "Du har ikke tilgang til dette prosjektet.");
        const core::ModelVersion* found = nullptr;
        for (const auto& v : project->Versions)
            if (v.Version == version) found = &v;
        if (!found || found->IsDraft) return Refuse(404, "Prosjektet har ingen slik publisert versjon.");
        const auto table = _org.ReadMigration(project->Id, found->Version);
        if (!table) return Refuse(404, "Versjonen har ingen migreringstabell.");
        return {200, core::PublishedMigrationJson::Write(*table), {}};
    } catch (const StoreError& e) {
        return Unavailable(e);
    }
}

ApiReply OrgApi::Draft(std::string_view authorization, std::string_view projectId) {
    try {
        const core::DateTimeOffset now = _now();
        const core::PrincipalPtr who = Staff(authorization, now);
        if (!who) return NoToken();
        const auto project = _directory.FindProject(projectId);
        if (!project) return Refuse(404, "Det finnes ikke noe prosjekt " + std::string(projectId) + ".");
        if (!core::Access::AllowsOn(who, core::Can::PublishVersion, project.get(), now))
            return Refuse(403, "Bare prosjektleder eller firmaet kan publisere en ny versjon.");
        OrgService::Outcome refusal;
        const auto report = _service.Draft(who, std::string(projectId), now, refusal);
        if (!report) return Refuse(404, refusal.TextNo);
        return {200, Text(ReportJson(*report)), {}};
    } catch (const StoreError& e) {
        return Unavailable(e);
    }
}

ApiReply OrgApi::Publish(std::string_view authorization, std::string_view projectId, std::string_view body) {
    const json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("reviewed") || !j["reviewed"].is_boolean())
        return Refuse(400, "the body must be {\"reviewed\": true|false}");
    try {
        const core::DateTimeOffset now = _now();
        const core::PrincipalPtr who = Staff(authorization, now);
        if (!who) return NoToken();
        const OrgService::Published p =
            _service.Publish(who, std::string(projectId), j["reviewed"].get<bool>(), now);
        if (p.Status != 200) {
            json answer{{"error", p.Result.TextNo}};
            if (p.Report) answer["migration"] = ReportJson(*p.Report)["migration"];
            return {p.Status, Text(answer), {}};
        }
        return {200,
                Text(json{{"version", p.Version},
                          {"publishedAt", core::DateFormat::RoundTrip(p.PublishedAt)},
                          {"summary", p.Result.TextNo}}),
                {}};
    } catch (const StoreError& e) {
        return Unavailable(e);
    }
}

ApiReply OrgApi::IssueGuest(std::string_view authorization, std::string_view houseId,
                            std::string_view baseUrl) {
    try {
        const core::DateTimeOffset now = _now();
        const core::PrincipalPtr who = Staff(authorization, now);
        if (!who) return NoToken();
        const OrgService::GuestIssued g = _service.IssueGuest(who, std::string(houseId), now);
        if (g.Status != 200) return Refuse(g.Status, g.TextNo);
        return {200,
                Text(json{{"code", g.Code},
                          {"expiresAt", core::DateFormat::RoundTrip(g.ExpiresAt)},
                          {"link", std::string(baseUrl) + "/#gjest=" + g.Code}}),
                {}};
    } catch (const StoreError& e) {
        return Unavailable(e);
    }
}

ApiReply OrgApi::RedeemGuest(std::string_view body) {
    const auto code = CodeOf(body);
    if (!code) return Refuse(400, "the body must be {\"code\": \"…\"}");
    try {
        const core::DateTimeOffset now = _now();
        const OrgService::GuestRedeemed g = _service.RedeemGuest(*code, now);
        if (g.Status != 200) return Refuse(g.Status, g.TextNo);
        const auto org = _directory.Current();
        const auto house = org->House(g.HouseId);
        const auto projectIt = org->HouseProject.find(g.HouseId);
        const auto project = projectIt == org->HouseProject.end() ? nullptr : org->Project(projectIt->second);
        const core::ModelVersion* published = project ? project->Published() : nullptr;
        // The guest's view of the published price list: the options and their guest prices only.
        std::optional<core::PriceList> prices;
        if (published)
            if (const auto text = _org.ReadFile(project->Id, published->Version, "tilvalg.json"))
                prices = core::PriceListJson::Parse(*text).List;
        const core::PrincipalPtr guest =
            core::Principal::Guest(g.GuestId.substr(6), house ? house->FirmaId : "", g.HouseId, g.ExpiresAt);
        const core::Firma* firm = house ? org->Firm(house->FirmaId) : nullptr;
        json options = json::array();
        if (const auto view =
                core::GuestView::Of(guest, house.get(), prices ? &*prices : nullptr, firm, nullptr, now))
            for (const auto& o : view->Options())
                options.push_back({{"id", o.Id},
                                   {"name", o.LabelNo},
                                   {"price", o.PriceNo ? json(*o.PriceNo) : json(nullptr)}});
        return {200,
                Text(json{{"token", g.Token},
                          {"showhouseId", g.HouseId},
                          {"name", house ? house->NavnNo : ""},
                          {"projectId", project ? project->Id : ""},
                          {"version", published ? json(published->Version) : json(nullptr)},
                          {"files",
                           published ? Files(*org, project->Id, published->Version, false) : json::array()},
                          {"expiresAt", core::DateFormat::RoundTrip(g.ExpiresAt)},
                          {"options", options}}),
                {}};
    } catch (const StoreError& e) {
        return Unavailable(e);
    }
}

}  // namespace tommerly::server
