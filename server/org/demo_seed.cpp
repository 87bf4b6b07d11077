#include "server/org/demo_seed.h"

#include <fstream>
#include <sstream>

#include "core/org/demo_org.h"
#include "core/org/role.h"
#include "server/access/device_token.h"

namespace tommerly::server {
namespace {

struct AlreadySeeded {};

PackageFile Read(const std::string& dir, const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    if (!in) throw StoreError("cannot read the demo package's " + name + " in " + dir);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    PackageFile f{name, bytes.str(), {}};
    f.Sha256 = DeviceToken::Hash(f.Bytes);
    return f;
}

}  // namespace

bool DemoSeed::Into(OrgStore& store, const std::string& packageDir, const core::DateTimeOffset& now) {
    if (!store.Empty()) return false;
    // The files first: a missing one leaves the store empty.
    const std::vector<PackageFile> files{Read(packageDir, "model.glb"), Read(packageDir, "elements.json"),
                                         Read(packageDir, "tilvalg.json")};
    const core::DemoOrg demo = core::DemoOrg::Seed();
    // One transaction: two services starting on one empty database seed it once, and the one that comes
    // second finds the other's organisation.
    try {
        store.Atomically([&] {
            if (!store.Empty()) throw AlreadySeeded();
            Write(store, demo, files, now);
        });
    } catch (const AlreadySeeded&) {
        return false;
    } catch (const StoreError&) {
        if (!store.Empty()) return false;
        throw;
    }
    return true;
}

void DemoSeed::Write(OrgStore& store, const core::DemoOrg& demo, const std::vector<PackageFile>& files,
                     const core::DateTimeOffset& now) {
    for (const core::Firma* f : {&demo.Firma, &demo.AnnetFirma}) {
        core::KontoPtr main;
        for (const auto& k : demo.Kontoer)
            if (k->ErHovedkonto() && k->FirmaId == f->Id) main = k;
        // A firm of the demo without a main account of its own gets none here either.
        if (main)
            store.AddFirm(*f, *main);
        else
            store.AddFirm(*f, std::nullopt);
    }
    for (const auto& k : demo.Kontoer)
        if (!k->ErHovedkonto()) store.AddAccount(*k);
    // The demo guest signs in as an account of its own: it may see the show house, never a project.
    for (const auto& persona : demo.Personas) {
        const core::PrincipalPtr p = persona.SignIn(now);
        if (!p || p->Role() != core::Role::Gjest) continue;
        core::Konto guest;
        guest.Id = p->UserId();
        guest.Navn = p->Konto()->Navn;
        guest.Rolle = core::Role::Gjest;
        store.AddAccount(guest);
    }
    for (const auto& p : demo.Projects)
        store.AddProject(*p);
    for (const auto& h : demo.Houses)
        if (const auto p = demo.ProjectFor(h.get())) store.AddHouse(*h, p->Id);
    core::ModelVersion v1;
    v1.Version = "v1";
    v1.PublishedAt = now;
    v1.PublishedBy = "firma";
    v1.IsDraft = false;
    store.AddVersion(std::string(core::DemoOrg::BundledProjectId), v1, "Første versjon.", files);
}

}  // namespace tommerly::server
