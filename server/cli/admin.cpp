#include "server/cli/admin.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/common/invariant_number.h"
#include "core/org/role.h"
#include "server/access/directory.h"
#include "server/org/org_service.h"
#include "server/org/org_store.h"
#include "server/storage/open_store.h"

namespace tommerly::server {
namespace {

int Done(const OrgService::Outcome& o) {
    if (!o.Ok) {
        std::fprintf(stderr, "%s\n", o.TextNo.c_str());
        return 1;
    }
    std::printf("%s\n", o.TextNo.c_str());
    return 0;
}

const char* VerdictName(core::Verdict v) {
    return v == core::Verdict::Godkjent ? "Godkjent" : v == core::Verdict::Avvik ? "Avvik" : "Ingen";
}

const char* CarryName(core::Carry c) {
    switch (c) {
        case core::Carry::Carried:
            return "Carried";
        case core::Carry::CarriedTagged:
            return "CarriedTagged";
        case core::Carry::Avventer:
            return "Avventer";
        case core::Carry::Foreldet:
            return "Foreldet";
        case core::Carry::Borte:
            return "Borte";
    }
    return "?";
}

// The migration table, one row an element: id, name, verdict, what happens, the move and the reason.
void PrintTable(const OrgService::DraftReport& r) {
    std::printf(
        "Nullpunkt: %s\n",
        r.Datum.Sound
            ? fmt::format("i orden (median {} mm)", core::InvariantNumber::Fixed(r.Datum.ShiftMm, 1)).c_str()
            : r.Datum.Message.value_or("").c_str());
    std::printf("Migreringstabell (%zu rader):\n", r.Rows.size());
    for (const auto& m : r.Rows)
        std::printf("  %d\t%s\t%s\t%s\t%s mm\t%s\n", m.ElementId, m.ElementName.c_str(), VerdictName(m.Was),
                    CarryName(m.Outcome), core::InvariantNumber::Fixed(m.MovedMm, 1).c_str(),
                    m.ReasonNo.c_str());
}

bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return true;
}

}  // namespace

int Admin::Run(const ServiceCommand& c, const core::DateTimeOffset& now) {
    auto store = OpenStore(c.Db, c.DataDir, 1);
    auto org = OpenOrgStore(c.Db, c.DataDir);
    Directory directory(*org);
    OrgService service(*store, *org, directory);
    using Verb = ServiceCommand::Verb;
    switch (c.What) {
        case Verb::FirmAdd:
            if (!c.As.empty()) {
                std::fprintf(stderr, "firm add acts for the service's operator; --as does not apply\n");
                return 2;
            }
            return Done(service.AddFirm(c.Id, c.Name));
        case Verb::AccountInvite: {
            const auto role = c.Role == "leader" ? core::Role::Prosjektleder : core::Role::Arbeider;
            const auto invited = service.InviteAccount(c.As, c.Firm, c.Id, c.Name, c.Email, role, now);
            if (!invited.Result.Ok) return Done(invited.Result);
            // The code is shown this once; the service keeps only its hash.
            std::printf("%s\nkonto %s\nkode %s\n", invited.Result.TextNo.c_str(), invited.AccountId.c_str(),
                        invited.Code.c_str());
            return 0;
        }
        case Verb::ProjectAdd:
            return Done(service.AddProject(c.As, c.Firm, c.Id, c.Name, c.Address, c.Leader, now));
        case Verb::MemberAdd:
            return Done(service.AddMember(c.As, c.Project, c.Account, c.Bas, now));
        case Verb::ShowhouseAdd:
            return Done(service.AddHouse(c.As, c.Firm, c.Project, c.Id, c.Name, now));
        case Verb::ProjectImport: {
            std::vector<PackageFile> files;
            for (const char* name : {"model.glb", "elements.json", "tilvalg.json"}) {
                PackageFile f{name, {}, {}};
                if (ReadFile(std::filesystem::path(c.Package) / name, f.Bytes))
                    files.push_back(std::move(f));
                else if (std::string_view(name) != "tilvalg.json") {
                    std::fprintf(stderr, "Pakken i %s mangler %s.\n", c.Package.c_str(), name);
                    return 1;
                }
            }
            const auto imported = service.Import(c.As, c.Project, c.Version, std::move(files), now);
            if (!imported.Result.Ok) return Done(imported.Result);
            std::printf("%s\n", imported.Result.TextNo.c_str());
            PrintTable(*imported.Report);
            return 0;
        }
        case Verb::ProjectPublish: {
            const auto project = directory.FindProject(c.Project);
            if (!project) return Done({false, "Det finnes ikke noe prosjekt " + c.Project + "."});
            std::string refusal;
            const auto by = service.Actor(c.As, project->BusinessId, refusal);
            if (!by) return Done({false, refusal});
            const auto published = service.Publish(*by, c.Project, c.Reviewed, now);
            if (published.Report) PrintTable(*published.Report);
            // Without --reviewed the table is the answer asked for: nothing is published, and that is no
            // failure.
            if (!c.Reviewed && published.Report && !published.Result.Ok) {
                std::printf("%s\n", published.Result.TextNo.c_str());
                return 0;
            }
            if (!published.Result.Ok) return Done(published.Result);
            std::printf("Versjon %s er publisert. %s\n", published.Version.c_str(),
                        published.Result.TextNo.c_str());
            return 0;
        }
        default:
            return 2;
    }
}

}  // namespace tommerly::server
