#include "app/account/account_service.h"

#include <nlohmann/json.hpp>

#include <cstdint>

#include "app/account/project_list.h"
#include "app/sync/path_segment.h"
#include "core/checking/published_migration_json.h"
#include "core/common/enum_text.h"
#include "core/org/invite_code.h"
#include "engine/platform/platform.h"

namespace tommerly::app {
namespace {

using nlohmann::json;

constexpr const char* Tag = "[Tommerly] tjeneste: ";

std::string Str(const json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// One row of a draft's migration table; absent for a row without an element id. A verdict or carry the
// client does not know reads as none and as "carried", and shows so with its reason sentence.
std::optional<core::MigrationRow> MigrationRowOf(const json& r) {
    if (!r.is_object() || !r.contains("elementId") || !r["elementId"].is_number_integer())
        return std::nullopt;
    core::MigrationRow row;
    const auto id = r["elementId"].get<int64_t>();
    if (id < INT32_MIN || id > INT32_MAX) return std::nullopt;
    row.ElementId = static_cast<int32_t>(id);
    row.ElementName = Str(r, "elementName");
    if (auto was = core::EnumText::Parse(Str(r, "was"), core::VerdictNames))
        row.Was = static_cast<core::Verdict>(*was);
    if (auto carry = core::EnumText::Parse(Str(r, "carry"), core::CarryNames))
        row.Outcome = static_cast<core::Carry>(*carry);
    if (r.contains("movedMm") && r["movedMm"].is_number()) row.MovedMm = r["movedMm"].get<double>();
    row.Resized = r.contains("resized") && r["resized"].is_boolean() && r["resized"].get<bool>();
    row.ReasonNo = Str(r, "reasonNo");
    row.DecidedBy = Str(r, "decidedBy");
    return row;
}

std::string Trimmed(std::string url) {
    while (url.ends_with('/'))
        url.pop_back();
    return url;
}

}  // namespace

AccountService::AccountService(engine::Platform& platform, std::optional<std::string> url)
    : _platform(platform),
      _url(url ? std::optional(Trimmed(*url)) : std::nullopt),
      _calls({}),
      _anonymous({}),
      _signOuts({}),
      _cache(platform) {
    _account = DeviceAccount::Load(platform);
    if (_account && !_url) _url = _account->Url;
    // A sign-in at another service is not this one's: its token never goes here.
    if (_account && _account->Url != *_url) _account.reset();
    _calls.Use({_url.value_or(""), _account ? _account->Token : std::string()});
    _anonymous.Use({_url.value_or(""), {}});
    if (auto cached = ProjectList::Cached(platform)) _projects = std::move(*cached);
    if (_account) _org.Update(*_account, _projects);
    if (_account)
        if (auto cached = HouseList::Cached(platform)) _houses = std::move(*cached);
    SendSignOuts();
}

std::string AccountService::RefusalNo(const SyncAnswer& a) {
    if (a.Status == 0) return NoServiceNo;
    const json j = json::parse(a.Body, nullptr, false);
    if (j.is_object() && j.contains("error") && j["error"].is_string()) return j["error"].get<std::string>();
    if (a.Status == 401) return "Tjenesten kjenner ikke igjen denne enheten. Logg inn på nytt.";
    if (a.Status == 403) return "Du har ikke tilgang til dette.";
    if (a.Status == 404) return "Tjenesten fant det ikke.";
    return "Tjenesten svarte med feil (HTTP " + std::to_string(a.Status) + ").";
}

const ServiceProject* AccountService::Project(const std::string& id) const {
    for (const ServiceProject& p : _projects)
        if (p.Id == id) return &p;
    return nullptr;
}

void AccountService::SignIn(const std::string& typedCode) {
    if (!_url) {
        SignInEnded.Raise(std::optional<std::string>(NotConfiguredNo));
        return;
    }
    if (_signingIn) return;
    _signingIn = true;
    const std::string code = core::InviteCode::Normalise(typedCode);
    const std::string url = *_url;
    // The code is a secret as long as it is unused: it goes in the body, and no line names it.
    _platform.Log.Info(std::string(Tag) + "signing in at " + url);
    _anonymous.Run("POST", "/v1/signin", json{{"code", code}}.dump(), "application/json",
                   [this, url](const SyncAnswer& a) {
                       _signingIn = false;
                       // The service answers again: a revoke that waited for it goes now.
                       if (a.Status != 0) SendSignOuts();
                       std::optional<std::string> refusal;
                       if (a.Status == 200) {
                           auto account = DeviceAccount::FromSignIn(url, a.Body);
                           if (!account)
                               refusal = "Tjenesten ga et svar appen ikke forstår.";
                           else if (!account->Save(_platform))
                               refusal = "Innloggingen kunne ikke lagres på enheten.";
                           else {
                               // A list kept from before is not this person's: theirs follows.
                               _account = std::move(account);
                               _projects.clear();
                               // Nor are the houses kept from before: offline, theirs would show.
                               _houses = {};
                               HouseList::Keep(_platform, R"({"showhouses":[]})");
                               _org.Update(*_account, _projects);
                           }
                       } else {
                           refusal = RefusalNo(a);
                       }
                       _calls.Use({url, _account ? _account->Token : std::string()});
                       if (_account && !refusal)
                           _platform.Log.Info(std::string(Tag) + "signed in as " + _account->Name + " (" +
                                              _account->AccountId + ", " + _account->FirmName + ")");
                       else
                           _platform.Log.Warning(std::string(Tag) + "sign-in refused: " + *refusal);
                       SignInEnded.Raise(refusal);
                       if (!refusal) Refresh();
                   });
}

bool AccountService::SignOut() {
    if (!_account) return true;
    const std::string who = _account->AccountId;
    // The revoke is kept before the token is forgotten: a device that loses power in between still sends
    // it at its next start, and one that signs out offline sends it when the service answers.
    const PendingSignOut revoke{_account->Url, _account->Token, who};
    const bool kept = PendingSignOuts::Add(_platform, revoke);
    if (!DeviceAccount::Forget(_platform)) {
        if (kept) (void)PendingSignOuts::Remove(_platform, revoke.Token);
        return false;
    }
    _account.reset();
    // Answers still on their way are for the one who left: they find no account and are dropped.
    _calls.Use({_url.value_or(""), {}});
    _projects.clear();
    _org = ServiceOrg();
    _offline = false;
    _downloads.clear();
    ProjectList::Forget(_platform);
    _cache.ForgetAll();
    if (kept) {
        _platform.Log.Info(std::string(Tag) + "signed out (" + who +
                           "); the service is asked to revoke the device token");
        SendSignOuts();
    } else {
        // Without the file the revoke is tried this once; the line says the token may stay valid.
        _platform.Log.Error(std::string(Tag) + "signed out (" + who +
                            "), but the revoke could not be kept on the device: the token stays valid at "
                            "the service unless this one attempt reaches it");
        _signOuts.Use({revoke.Url, revoke.Token});
        _signOuts.Run("POST", "/v1/signout", {}, nullptr, [this, who](const SyncAnswer& a) {
            if (a.Status == 204 || a.Status == 401)
                _platform.Log.Info(std::string(Tag) + "the service revoked the device token of " + who);
            else
                _platform.Log.Error(std::string(Tag) + "the service did not revoke the device token of " +
                                    who + " (" +
                                    (a.Status == 0 ? a.Error : "HTTP " + std::to_string(a.Status)) + ")");
        });
    }
    SignedOut.Raise();
    ProjectsChanged.Raise();
    return true;
}

void AccountService::SendSignOuts() {
    for (const PendingSignOut& s : PendingSignOuts::Load(_platform)) {
        if (!_signOutsSent.insert(s.Token).second) continue;
        _signOuts.Use({s.Url, s.Token});
        _signOuts.Run("POST", "/v1/signout", {}, nullptr, [this, s](const SyncAnswer& a) {
            _signOutsSent.erase(s.Token);
            // 401: the service no longer knows the token (revoked by an earlier attempt whose answer was
            // lost): either way it is no longer valid there.
            if (a.Status == 204 || a.Status == 401) {
                if (PendingSignOuts::Remove(_platform, s.Token))
                    _platform.Log.Info(std::string(Tag) + "the service has revoked the device token of " +
                                       s.AccountId + " (signed out)");
                return;
            }
            _platform.Log.Warning(std::string(Tag) + "the sign-out of " + s.AccountId +
                                  " did not reach the service (" +
                                  (a.Status == 0 ? a.Error : "HTTP " + std::to_string(a.Status)) +
                                  "); it is kept on the device and sent when the service answers next");
        });
    }
}

void AccountService::Refresh() {
    if (!_account) return;
    _calls.Run("GET", "/v1/me/projects", {}, nullptr, [this](const SyncAnswer& a) {
        if (!_account) return;
        std::optional<std::vector<ServiceProject>> list;
        if (a.Status == 200) list = ProjectList::Parse(a.Body);
        if (a.Status != 0) SendSignOuts();
        if (list) {
            _projects = std::move(*list);
            _offline = false;
            ProjectList::Keep(_platform, a.Body);
            _org.Update(*_account, _projects);
            _platform.Log.Info(std::string(Tag) + std::to_string(_projects.size()) + " projects listed");
        } else {
            // The device's copy stands; the screen says it is not fresh.
            _offline = true;
            _platform.Log.Warning(std::string(Tag) + "the project list did not come (" +
                                  (a.Status == 0 ? a.Error : "HTTP " + std::to_string(a.Status)) +
                                  "); the kept one is shown");
        }
        ProjectsChanged.Raise();
    });
}

void AccountService::RefreshHouses() {
    if (!_account) return;
    ++_housesAsked;
    _calls.Run("GET", "/v1/me/showhouses", {}, nullptr, [this](const SyncAnswer& a) {
        --_housesAsked;
        std::optional<HouseList::Listed> list;
        if (a.Status == 200) list = HouseList::Parse(a.Body);
        if (list) {
            _houses = std::move(*list);
            _housesOffline = false;
            HouseList::Keep(_platform, a.Body);
            _platform.Log.Info(std::string(Tag) + std::to_string(_houses.Houses.size()) +
                               " show houses listed");
        } else {
            _housesOffline = true;
            _platform.Log.Warning(std::string(Tag) + "the show houses did not come (" +
                                  (a.Status == 0 ? a.Error : "HTTP " + std::to_string(a.Status)) +
                                  "); the kept list is shown");
        }
        HousesChanged.Raise();
    });
}

void AccountService::Fetch(const ServiceProject& project) {
    if (!project.Published || !_account || _downloads.contains(project.Id)) return;
    if (_cache.IsCurrent(project.Id, project.Published->Version)) {
        FetchMigrations(project.Id, project.Published->Version,
                        [this, id = project.Id] { PackageEnded.Raise(id, std::nullopt); });
        return;
    }
    const std::string id = project.Id;
    Download& d = _downloads[id];
    d.List = *project.Published;
    d.Waiting = d.List.Files.size();
    _platform.Log.Info(std::string(Tag) + "downloading " + id + " " + d.List.Version);
    for (const PackageFileEntry& f : d.List.Files) {
        const std::string path = "/v1/projects/" + PathSegment(id) + "/versions/" +
                                 PathSegment(d.List.Version) + "/files/" + PathSegment(f.Name);
        _calls.Run("GET", path, {}, nullptr, [this, id, name = f.Name](const SyncAnswer& a) {
            auto it = _downloads.find(id);
            if (it == _downloads.end()) return;
            if (a.Status == 200)
                it->second.Files[name] = a.Body;
            else
                it->second.CutOff = true;
            if (--it->second.Waiting == 0) Downloaded(id);
        });
    }
}

void AccountService::Downloaded(const std::string& projectId) {
    Download d = std::move(_downloads.at(projectId));
    _downloads.erase(projectId);
    const bool hasOld = _cache.Current(projectId).has_value();
    const DownloadCheck check = _cache.Accept(projectId, d.List, d.Files);
    std::optional<std::string> sentence = check.SentenceNo(hasOld);
    if (sentence && check.Problem == DownloadCheck::Fault::Missing && d.CutOff)
        sentence = std::string(NoServiceNo) + (hasOld ? " Den forrige modellpakken åpnes fortsatt." : "");
    if (sentence) {
        _platform.Log.Warning(std::string(Tag) + projectId + ": " + *sentence);
        PackageEnded.Raise(projectId, sentence);
        return;
    }
    FetchMigrations(projectId, d.List.Version,
                    [this, projectId] { PackageEnded.Raise(projectId, std::nullopt); });
}

void AccountService::FetchMigrations(const std::string& projectId, std::optional<std::string> version,
                                     std::function<void()> done, int left) {
    // Past the kept ones: each table names the version before it.
    while (version && left > 0) {
        const auto kept = _cache.Migration(projectId, *version);
        if (!kept) break;
        version = kept->From;
        --left;
    }
    if (!version || left <= 0) return done();
    const std::string path =
        "/v1/projects/" + PathSegment(projectId) + "/versions/" + PathSegment(*version) + "/migration";
    _calls.Run("GET", path, {}, nullptr,
               [this, projectId, asked = *version, done = std::move(done), left](const SyncAnswer& a) {
                   if (!_account) return;
                   const auto table =
                       a.Status == 200 ? core::PublishedMigrationJson::Parse(a.Body) : std::nullopt;
                   if (!table || table->Version != asked || !_cache.KeepMigration(projectId, *table)) {
                       _platform.Log.Warning(std::string(Tag) + projectId + ": no migration table for " +
                                             asked + " (" + std::to_string(a.Status) + ")");
                       return done();
                   }
                   FetchMigrations(projectId, table->From, done, left - 1);
               });
}

void AccountService::ShareGuestLink(const std::string& houseId) {
    if (!_account) {
        GuestLinkEnded.Raise({houseId, std::nullopt, {}, {}, std::string("Logg inn hos tjenesten først.")});
        return;
    }
    _calls.Run("POST", "/v1/showhouses/" + PathSegment(houseId) + "/guest-invites", "{}", "application/json",
               [this, houseId](const SyncAnswer& a) {
                   GuestLinkOutcome out;
                   out.HouseId = houseId;
                   const json j = json::parse(a.Body, nullptr, false);
                   if (a.Status == 200 && !Str(j, "link").empty()) {
                       out.Link = Str(j, "link");
                       out.Code = Str(j, "code");
                       out.ExpiresAt = Str(j, "expiresAt");
                       // The code is the customer's key to the house: the line names the house only.
                       _platform.Log.Info(std::string(Tag) + "guest link issued for " + houseId);
                   } else {
                       out.RefusalNo = RefusalNo(a);
                   }
                   GuestLinkEnded.Raise(out);
               });
}

void AccountService::Redeem(const std::string& code) {
    if (!_url) {
        GuestVisitOutcome refused;
        refused.RefusalNo = NotConfiguredNo;
        GuestRedeemed.Raise(refused);
        return;
    }
    _anonymous.Run("POST", "/v1/guest/redeem", json{{"code", core::InviteCode::Normalise(code)}}.dump(),
                   "application/json", [this](const SyncAnswer& a) {
                       GuestVisitOutcome out;
                       const json j = json::parse(a.Body, nullptr, false);
                       if (a.Status != 200 || Str(j, "token").empty()) {
                           out.RefusalNo = RefusalNo(a);
                           _platform.Log.Warning(std::string(Tag) + "guest link refused: " + *out.RefusalNo);
                           GuestRedeemed.Raise(out);
                           return;
                       }
                       out.Token = Str(j, "token");
                       out.HouseId = Str(j, "showhouseId");
                       out.Name = Str(j, "name");
                       out.ProjectId = Str(j, "projectId");
                       out.Version = Str(j, "version");
                       if (!out.Version.empty() && j.contains("files"))
                           out.Model = ProjectList::ParsePackage(
                               json{{"version", out.Version}, {"files", j["files"]}}.dump());
                       out.ExpiresAt = Str(j, "expiresAt");
                       if (j.contains("options") && j["options"].is_array())
                           for (const json& o : j["options"]) {
                               GuestVisitOutcome::Option option{Str(o, "id"), Str(o, "name"), std::nullopt};
                               if (o.is_object() && o.contains("price") && o["price"].is_string())
                                   option.PriceNo = o["price"].get<std::string>();
                               out.Options.push_back(std::move(option));
                           }
                       _platform.Log.Info(std::string(Tag) + "guest visit of " + out.HouseId + " until " +
                                          out.ExpiresAt);
                       GuestRedeemed.Raise(out);
                   });
}

void AccountService::FetchGuestModel(const GuestVisitOutcome& visit) {
    const std::string house = visit.HouseId;
    if (!visit.Model || visit.Token.empty()) {
        GuestModelEnded.Raise(house, std::optional<std::string>(NoGuestModelNo));
        return;
    }
    const std::string key = GuestModelKey(house);
    if (_cache.IsCurrent(key, visit.Model->Version)) {
        GuestModelEnded.Raise(house, std::nullopt);
        return;
    }
    if (_downloads.contains(key) || !_url) return;
    // The guest's token is the house's key and nothing else's: it goes with these requests alone. A visit
    // before it (another link) is over: what its requests would still bring goes nowhere.
    std::erase_if(_downloads, [](const auto& d) { return d.first.starts_with(GuestModelKey("")); });
    _guest = std::make_unique<ServiceCalls>(SyncSettings{*_url, visit.Token});
    Download& d = _downloads[key];
    d.List = *visit.Model;
    d.Waiting = d.List.Files.size();
    _platform.Log.Info(std::string(Tag) + "downloading the model of show house " + house);
    for (const PackageFileEntry& f : d.List.Files) {
        const std::string path = "/v1/projects/" + PathSegment(visit.ProjectId) + "/versions/" +
                                 PathSegment(d.List.Version) + "/files/" + PathSegment(f.Name);
        _guest->Run("GET", path, {}, nullptr, [this, key, house, name = f.Name](const SyncAnswer& a) {
            auto it = _downloads.find(key);
            if (it == _downloads.end()) return;
            if (a.Status == 200)
                it->second.Files[name] = a.Body;
            else
                it->second.CutOff = true;
            if (--it->second.Waiting > 0) return;
            Download done = std::move(it->second);
            _downloads.erase(it);
            const DownloadCheck check = _cache.Accept(key, done.List, done.Files);
            std::optional<std::string> sentence = check.SentenceNo(false);
            if (sentence && check.Problem == DownloadCheck::Fault::Missing && done.CutOff)
                sentence = NoServiceNo;
            if (sentence) _platform.Log.Warning(std::string(Tag) + "show house " + house + ": " + *sentence);
            GuestModelEnded.Raise(house, sentence);
        });
    }
}

std::optional<std::string> AccountService::GuestModelFolder(const std::string& houseId) const {
    const auto kept = _cache.Current(GuestModelKey(houseId));
    if (!kept) return std::nullopt;
    return kept->FolderPath;
}

void AccountService::LoadDraft(const std::string& projectId) {
    if (!_account) return;
    _calls.Run("GET", "/v1/projects/" + PathSegment(projectId) + "/draft", {}, nullptr,
               [this, projectId](const SyncAnswer& a) {
                   DraftOutcome out;
                   out.ProjectId = projectId;
                   const json j = json::parse(a.Body, nullptr, false);
                   if (a.Status != 200 || Str(j, "version").empty()) {
                       out.RefusalNo = a.Status == 404 && !j.contains("error")
                                           ? std::string("Prosjektet har ingen kladd.")
                                           : RefusalNo(a);
                   } else {
                       out.Version = Str(j, "version");
                       out.SummaryNo = Str(j, "summary");
                       if (j.contains("datum") && j["datum"].is_object()) {
                           const json& d = j["datum"];
                           out.DatumOk = !d.contains("ok") || !d["ok"].is_boolean() || d["ok"].get<bool>();
                           out.DatumNo = Str(d, "text");
                       }
                       if (j.contains("migration") && j["migration"].is_array())
                           for (const json& r : j["migration"])
                               if (auto row = MigrationRowOf(r)) out.Rows.push_back(std::move(*row));
                   }
                   DraftLoaded.Raise(out);
               });
}

void AccountService::PublishDraft(const std::string& projectId) {
    if (!_account) return;
    // The leader has read the draft's summary and table before this is asked.
    _calls.Run("POST", "/v1/projects/" + PathSegment(projectId) + "/draft/publish",
               json{{"reviewed", true}}.dump(), "application/json", [this, projectId](const SyncAnswer& a) {
                   PublishOutcome out;
                   out.ProjectId = projectId;
                   const json j = json::parse(a.Body, nullptr, false);
                   if (a.Status == 200) {
                       out.Version = Str(j, "version");
                       out.SummaryNo = Str(j, "summary");
                       _platform.Log.Info(std::string(Tag) + projectId + " " + out.Version + " published");
                   } else {
                       out.RefusalNo = RefusalNo(a);
                   }
                   DraftPublished.Raise(out);
                   if (!out.RefusalNo) Refresh();
               });
}

}  // namespace tommerly::app
