/*
 * Builds the demo organisation in memory and answers lookups over it. Seed makes the accounts
 * first, then the projects staffed from them, then the show house, and last the personas, whose
 * sign-in functions hold shared account records or copied ids. A project and a show house belong
 * together when their ids are equal; ProjectFor and HouseFor search on that, and HasModel compares
 * with the bundled id.
 */
#include "core/org/demo_org.h"

#include <utility>

namespace tommerly::core {
namespace {

// The demo guest's invite code, as if it had been redeemed at the moment of switching.
constexpr const char* GuestToken = "vis";

// Fra and Til keep their defaults, so a seeded account is valid at every instant until someone
// sets one of them.
KontoPtr Account(std::string id, std::string navn, Role rolle, std::optional<std::string> firmaId) {
    auto k = std::make_shared<Konto>();
    k->Id = std::move(id);
    k->Navn = std::move(navn);
    k->Rolle = rolle;
    k->FirmaId = std::move(firmaId);
    return k;
}

std::shared_ptr<Project> MakeProject(std::string id, std::string name, std::string address,
                                     std::string firm) {
    auto p = std::make_shared<Project>();
    p->Id = std::move(id);
    p->NameNo = std::move(name);
    p->AddressNo = std::move(address);
    p->BusinessId = std::move(firm);
    return p;
}

// Appends the membership directly, with no principal and none of the checks in Project::AddMember.
// The caller must therefore pass an account of the project's own firm, once per project, and mark
// at most one foreman.
void Staff(Project& project, const Konto& who, bool erBas = false) {
    auto m = std::make_shared<PaaProsjekt>();
    m->KontoId = who.Id;
    m->ProsjektId = project.Id;
    m->Navn = who.Navn;
    m->ErBas = erBas;
    project.Members.push_back(std::move(m));
}

DemoOrg::Persona AccountPersona(std::string label, const KontoPtr& konto) {
    // The lambda holds the shared account itself, so a role or Til changed after seeding counts at
    // the next sign-in.
    return {std::move(label), [konto](const DateTimeOffset&) { return Principal::For(konto); }};
}

}  // namespace

DemoOrg DemoOrg::Seed() {
    DemoOrg d;
    d.Firma = {"dev-firma", "Vensa Bygg AS", "000000000", ""};
    d.AnnetFirma = {"dev-annet", "Annet Bygg AS", "000000001", ""};

    const auto firma = Account("firma", "Vensa Bygg AS", Role::Business, d.Firma.Id);
    const auto leder = Account("leder", "Demo Leder", Role::Prosjektleder, d.Firma.Id);
    const auto bas = Account("bas", "Demo Bas", Role::Arbeider, d.Firma.Id);
    const auto arbeider = Account("arbeider", "Demo Arbeider", Role::Arbeider, d.Firma.Id);
    // Employed by the firm but staffed on no project below, so Project::AddMember can still add
    // this account.
    const auto ledig = Account("ledig", "Demo Ledig", Role::Arbeider, d.Firma.Id);
    const auto privat = Account("privat", "Demo Privat", Role::Privat, std::nullopt);
    privat->Visningshus.push_back(std::string(BundledProjectId));
    const auto annen = Account("annen", "Demo Annen", Role::Prosjektleder, d.AnnetFirma.Id);
    d.Kontoer = {firma, leder, bas, arbeider, ledig, privat, annen};

    const std::string noModel = "Demoprosjekt uten modell";
    auto linbakken =
        MakeProject(std::string(BundledProjectId), "Linbakken 15", "Linbakken 15, 1234 Vika", d.Firma.Id);
    Staff(*linbakken, *leder);
    Staff(*linbakken, *bas, true);
    Staff(*linbakken, *arbeider);
    auto garasje = MakeProject("demo-garasje", "Garasje", noModel, d.Firma.Id);
    Staff(*garasje, *leder);
    // Foreman on the first project, plain worker here: ErBas belongs to the membership, not to the
    // account.
    Staff(*garasje, *bas);
    auto tilbygg = MakeProject("demo-tilbygg", "Tilbygg", noModel, d.Firma.Id);
    Staff(*tilbygg, *arbeider, true);
    auto lager = MakeProject("demo-lager", "Lager", noModel, d.AnnetFirma.Id);
    Staff(*lager, *annen);
    d.Projects = {linbakken, garasje, tilbygg, lager};
    // The same record as the first entry of Projects, so a change through either is seen through
    // both.
    d.Linbakken = linbakken;

    auto hus = std::make_shared<Showcase>();
    hus->Id = std::string(BundledProjectId);
    hus->FirmaId = d.Firma.Id;
    hus->NavnNo = "Linbakken 15";
    hus->AdresseNo = "Linbakken 15, 1234 Vika";
    d.Houses = {hus};
    d.LinbakkenHus = hus;

    // Copies for the guest lambda, which outlives this function and so must not refer to the local
    // d or hus.
    const std::string guestFirm = d.Firma.Id;
    const std::string guestHouse = hus->Id;
    d.Personas = {
        AccountPersona("Firma", firma),
        AccountPersona("Prosjektleder", leder),
        AccountPersona("Bas", bas),
        AccountPersona("Arbeider", arbeider),
        AccountPersona("Privat", privat),
        {"Gjest",
         [guestFirm, guestHouse](const DateTimeOffset& now) {
             // No GuestInvite is redeemed here. Signing in at 10:00 gives a visit that ends at
             // 18:00, and signing in again starts a new eight hours.
             return Principal::Guest(GuestToken, guestFirm, guestHouse, now + GuestInvite::SessionLength);
         }},
        AccountPersona("Annet firma", annen),
    };
    return d;
}

bool DemoOrg::HasModel(const Project* project) {
    return project && project->Id == BundledProjectId;
}

bool DemoOrg::HasModel(const Showcase* showcase) {
    return showcase && showcase->Id == BundledProjectId;
}

std::shared_ptr<Project> DemoOrg::ProjectFor(const Showcase* showcase) const {
    if (!showcase) return nullptr;
    for (const auto& p : Projects)
        if (p->Id == showcase->Id) return p;
    return nullptr;
}

std::shared_ptr<Showcase> DemoOrg::HouseFor(const Project* project) const {
    if (!project) return nullptr;
    for (const auto& h : Houses)
        if (h->Id == project->Id) return h;
    return nullptr;
}

// The result points into this DemoOrg, so it must not be kept after the object is moved from or
// destroyed.
const core::Firma* DemoOrg::FirmaFor(const PrincipalPtr& principal) const {
    if (!principal) return nullptr;
    // An employer goes before an admitting firm. A private account has neither and ends at the
    // nullptr below. The reference binds to a field of the principal, which the caller keeps alive
    // during the call.
    const std::optional<std::string>& id =
        principal->BusinessId() ? principal->BusinessId() : principal->GjestAvFirmaId();
    if (!id) return nullptr;
    if (*id == AnnetFirma.Id) return &AnnetFirma;
    if (*id == Firma.Id) return &Firma;
    return nullptr;
}

}  // namespace tommerly::core
