#include "server/org/org_store.h"

#include <charconv>
#include <filesystem>
#include <string_view>

#include <fmt/format.h>
#include "core/common/date_time_offset.h"

namespace tommerly::server {
namespace {

// The piece a stored file is read in.
constexpr size_t FileChunkBytes = 1024 * 1024;

using core::DateTimeOffset;

int64_t Ticks(const DateTimeOffset& t) {
    return t.UtcTicks();
}

SqlValue OptTicks(const std::optional<DateTimeOffset>& t) {
    if (!t) return std::monostate{};
    return t->UtcTicks();
}

SqlValue OptText(const std::optional<std::string>& t) {
    if (!t) return std::monostate{};
    return *t;
}

int64_t Int(const std::optional<std::string>& cell) {
    return cell ? std::stoll(*cell) : 0;
}

std::string Str(const std::optional<std::string>& cell) {
    return cell.value_or("");
}

std::optional<DateTimeOffset> OptTime(const std::optional<std::string>& cell) {
    if (!cell) return std::nullopt;
    return DateTimeOffset::FromUtcTicks(std::stoll(*cell));
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) {
        if (!out.empty()) out += '\n';
        out += i;
    }
    return out;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

const char* KindText(InviteRecord::Kind k) {
    return k == InviteRecord::Kind::Account ? "account" : "guest";
}

}  // namespace

void OrgStore::Bump() {
    _link->Run("UPDATE org_state SET generation = generation + 1 WHERE id = 1");
}

int64_t OrgStore::Generation() {
    return InTransaction(false, [&] {
        const auto rows = _link->Run("SELECT generation FROM org_state WHERE id = 1");
        return rows.empty() ? int64_t{0} : Int(rows[0][0]);
    });
}

bool OrgStore::Empty() {
    return InTransaction(false, [&] { return _link->Run("SELECT id FROM firms LIMIT 1").empty(); });
}

std::shared_ptr<const OrgSnapshot> OrgStore::Load() {
    return InTransaction(false, [&] {
        auto s = std::make_shared<OrgSnapshot>();
        const auto generation = _link->Run("SELECT generation FROM org_state WHERE id = 1");
        s->Generation = generation.empty() ? 0 : Int(generation[0][0]);
        for (const auto& r : _link->Run("SELECT id, name, org_nr, price_list_id FROM firms ORDER BY seq"))
            s->Firms.push_back({Str(r[0]), Str(r[1]), Str(r[2]), Str(r[3])});
        for (const auto& r : _link->Run("SELECT id, name, email, firm_id, role, valid_from, valid_to, "
                                        "showhouses FROM accounts ORDER BY seq")) {
            auto k = std::make_shared<core::Konto>();
            k->Id = Str(r[0]);
            k->Navn = Str(r[1]);
            k->Epost = Str(r[2]);
            k->FirmaId = r[3];
            k->Rolle = static_cast<core::Role>(Int(r[4]));
            k->Fra = DateTimeOffset::FromUtcTicks(Int(r[5]));
            k->Til = OptTime(r[6]);
            k->Visningshus = Split(Str(r[7]));
            s->Accounts.push_back(std::move(k));
        }
        for (const auto& r : _link->Run("SELECT id, name, address, firm_id FROM projects ORDER BY seq")) {
            auto p = std::make_shared<core::Project>();
            p->Id = Str(r[0]);
            p->NameNo = r[1];
            p->AddressNo = r[2];
            p->BusinessId = Str(r[3]);
            s->Projects.push_back(std::move(p));
        }
        for (const auto& r : _link->Run("SELECT project_id, account_id, name, is_bas, valid_from, valid_to "
                                        "FROM memberships ORDER BY project_id, position")) {
            auto p = s->Project(Str(r[0]));
            if (!p) continue;
            auto m = std::make_shared<core::PaaProsjekt>();
            m->ProsjektId = p->Id;
            m->KontoId = Str(r[1]);
            m->Navn = Str(r[2]);
            m->ErBas = Int(r[3]) != 0;
            m->Fra = DateTimeOffset::FromUtcTicks(Int(r[4]));
            m->Til = OptTime(r[5]);
            p->Members.push_back(std::move(m));
        }
        for (const auto& r : _link->Run("SELECT project_id, version, published_at, published_by, is_draft, "
                                        "note, summary FROM model_versions ORDER BY project_id, position")) {
            auto p = s->Project(Str(r[0]));
            if (!p) continue;
            core::ModelVersion v;
            v.Version = Str(r[1]);
            v.PublishedAt = DateTimeOffset::FromUtcTicks(Int(r[2]));
            v.PublishedBy = Str(r[3]);
            v.IsDraft = Int(r[4]) != 0;
            v.NoteNo = r[5];
            s->Summaries[OrgSnapshot::VersionKey(p->Id, v.Version)] = Str(r[6]);
            p->Versions.push_back(std::move(v));
        }
        for (const auto& r : _link->Run("SELECT project_id, version, name, size, sha256 FROM model_files "
                                        "ORDER BY project_id, version, name"))
            s->Files[OrgSnapshot::VersionKey(Str(r[0]), Str(r[1]))].push_back(
                {Str(r[2]), Int(r[3]), Str(r[4])});
        for (const auto& r : _link->Run("SELECT id, firm_id, project_id, name, address, is_public FROM "
                                        "showhouses ORDER BY seq")) {
            auto h = std::make_shared<core::Showcase>();
            h->Id = Str(r[0]);
            h->FirmaId = Str(r[1]);
            h->NavnNo = Str(r[3]);
            h->AdresseNo = Str(r[4]);
            h->Offentlig = Int(r[5]) != 0;
            s->HouseProject[h->Id] = Str(r[2]);
            s->Houses.push_back(std::move(h));
        }
        return std::shared_ptr<const OrgSnapshot>(std::move(s));
    });
}

void OrgStore::AddFirm(const core::Firma& firm, const std::optional<core::Konto>& mainAccount) {
    InTransaction(true, [&] {
        _link->Run(
            "INSERT INTO firms (id, name, org_nr, price_list_id, seq) VALUES ($1, $2, $3, $4, "
            "(SELECT coalesce(max(seq), 0) + 1 FROM firms))",
            {firm.Id, firm.NavnNo, firm.OrgNr, firm.PrisListeId});
        Bump();
    });
    if (mainAccount) AddAccount(*mainAccount);
}

void OrgStore::AddAccount(const core::Konto& k, const std::optional<InviteRecord>& invite) {
    InTransaction(true, [&] {
        _link->Run(
            "INSERT INTO accounts (id, name, email, firm_id, role, valid_from, valid_to, showhouses, seq) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, (SELECT coalesce(max(seq), 0) + 1 FROM accounts))",
            {k.Id, k.Navn, k.Epost, OptText(k.FirmaId), static_cast<int64_t>(k.Rolle), Ticks(k.Fra),
             OptTicks(k.Til), Join(k.Visningshus)});
        if (invite) {
            _link->Run(
                "INSERT INTO invites (code_hash, kind, firm_id, subject, role, issued_at, expires_at, "
                "redeemed_at) VALUES ($1, $2, $3, $4, $5, $6, $7, NULL)",
                {invite->CodeHash, std::string(KindText(invite->What)), invite->FirmId, invite->Subject,
                 static_cast<int64_t>(invite->Role), invite->IssuedAt, invite->ExpiresAt});
        }
        Bump();
    });
}

void OrgStore::AddProject(const core::Project& p) {
    InTransaction(true, [&] {
        _link->Run(
            "INSERT INTO projects (id, name, address, firm_id, seq) VALUES ($1, $2, $3, $4, "
            "(SELECT coalesce(max(seq), 0) + 1 FROM projects))",
            {p.Id, OptText(p.NameNo), OptText(p.AddressNo), p.BusinessId});
        Bump();
    });
    SaveMembers(p);
}

void OrgStore::SaveMembers(const core::Project& p) {
    InTransaction(true, [&] {
        _link->Run("DELETE FROM memberships WHERE project_id = $1", {p.Id});
        int64_t position = 0;
        for (const auto& m : p.Members) {
            if (!m) continue;
            _link->Run(
                "INSERT INTO memberships (project_id, position, account_id, name, is_bas, valid_from, "
                "valid_to) VALUES ($1, $2, $3, $4, $5, $6, $7)",
                {p.Id, position++, m->KontoId, m->Navn, int64_t{m->ErBas ? 1 : 0}, Ticks(m->Fra),
                 OptTicks(m->Til)});
        }
        Bump();
    });
}

void OrgStore::AddVersion(const std::string& projectId, const core::ModelVersion& v,
                          const std::string& summary, const std::vector<PackageFile>& files) {
    InTransaction(true, [&] {
        _link->Run(
            "INSERT INTO model_versions (project_id, version, position, published_at, published_by, "
            "is_draft, note, summary) VALUES ($1, $2, (SELECT coalesce(max(position), 0) + 1 FROM "
            "model_versions WHERE project_id = $1), $3, $4, $5, $6, $7)",
            {projectId, v.Version, Ticks(v.PublishedAt), v.PublishedBy, int64_t{v.IsDraft ? 1 : 0},
             OptText(v.NoteNo), summary});
        for (const PackageFile& f : files)
            _link->Run(
                "INSERT INTO model_files (project_id, version, name, size, sha256, bytes) VALUES ($1, $2, "
                "$3, "
                "$4, $5, $6)",
                {projectId, v.Version, f.Name, static_cast<int64_t>(f.Bytes.size()), f.Sha256,
                 SqlBlob{f.Bytes}});
        Bump();
    });
}

void OrgStore::SaveVersion(const std::string& projectId, const core::ModelVersion& v) {
    InTransaction(true, [&] {
        _link->Run(
            "UPDATE model_versions SET published_at = $1, published_by = $2, is_draft = $3, note = $4 WHERE "
            "project_id = $5 AND version = $6",
            {Ticks(v.PublishedAt), v.PublishedBy, int64_t{v.IsDraft ? 1 : 0}, OptText(v.NoteNo), projectId,
             v.Version});
        Bump();
    });
}

void OrgStore::AddMigration(const std::string& projectId, const core::PublishedMigration& m) {
    InTransaction(true, [&] {
        _link->Run("INSERT INTO version_migrations (project_id, version, from_version) VALUES ($1, $2, $3)",
                   {projectId, m.Version, OptText(m.From)});
        int64_t position = 0;
        for (const core::MigrationRow& r : m.Rows)
            // The distance as the shortest text that reads back to the same double (the largest one for
            // an element without a position).
            _link->Run(
                "INSERT INTO migration_rows (project_id, version, position, element_id, element_name, was, "
                "outcome, moved_mm, resized, reason, decided_by) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, "
                "$10, $11)",
                {projectId, m.Version, position++, int64_t{r.ElementId}, r.ElementName,
                 static_cast<int64_t>(r.Was), static_cast<int64_t>(r.Outcome), fmt::format("{}", r.MovedMm),
                 int64_t{r.Resized ? 1 : 0}, r.ReasonNo, r.DecidedBy});
        Bump();
    });
}

std::optional<core::PublishedMigration> OrgStore::ReadMigration(const std::string& projectId,
                                                                const std::string& version) {
    return InTransaction(false, [&]() -> std::optional<core::PublishedMigration> {
        const auto head =
            _link->Run("SELECT from_version FROM version_migrations WHERE project_id = $1 AND version = $2",
                       {projectId, version});
        if (head.empty()) return std::nullopt;
        core::PublishedMigration m;
        m.Version = version;
        m.From = head[0][0];
        for (const auto& r : _link->Run(
                 "SELECT element_id, element_name, was, outcome, moved_mm, resized, reason, decided_by FROM "
                 "migration_rows WHERE project_id = $1 AND version = $2 ORDER BY position",
                 {projectId, version})) {
            core::MigrationRow row;
            row.ElementId = static_cast<int32_t>(Int(r[0]));
            row.ElementName = Str(r[1]);
            row.Was = static_cast<core::Verdict>(Int(r[2]));
            row.Outcome = static_cast<core::Carry>(Int(r[3]));
            const std::string moved = Str(r[4]);
            std::from_chars(moved.data(), moved.data() + moved.size(), row.MovedMm);
            row.Resized = Int(r[5]) != 0;
            row.ReasonNo = Str(r[6]);
            row.DecidedBy = Str(r[7]);
            m.Rows.push_back(std::move(row));
        }
        return m;
    });
}

void OrgStore::AddHouse(const core::Showcase& h, const std::string& projectId) {
    InTransaction(true, [&] {
        _link->Run(
            "INSERT INTO showhouses (id, firm_id, project_id, name, address, is_public, seq) VALUES ($1, $2, "
            "$3, $4, $5, $6, (SELECT coalesce(max(seq), 0) + 1 FROM showhouses))",
            {h.Id, h.FirmaId, projectId, h.NavnNo, h.AdresseNo, int64_t{h.Offentlig ? 1 : 0}});
        Bump();
    });
}

std::optional<std::string> OrgStore::ReadFile(const std::string& projectId, const std::string& version,
                                              const std::string& name) {
    // In pieces into one buffer: a 57 MB model held once per request, not as the result's copies too.
    return InTransaction(false, [&]() -> std::optional<std::string> {
        return _link->ReadBlob("model_files", "bytes", "project_id = $1 AND version = $2 AND name = $3",
                               {projectId, version, name}, FileChunkBytes);
    });
}

std::optional<std::string> OrgStore::ReadFilePiece(const std::string& projectId, const std::string& version,
                                                   const std::string& name, uint64_t from, uint64_t count) {
    return InTransaction(false, [&]() -> std::optional<std::string> {
        return _link->ReadBlob("model_files", "bytes", "project_id = $1 AND version = $2 AND name = $3",
                               {projectId, version, name}, FileChunkBytes, from, count);
    });
}

void OrgStore::AddInvite(const InviteRecord& i) {
    InTransaction(true, [&] {
        _link->Run(
            "INSERT INTO invites (code_hash, kind, firm_id, subject, role, issued_at, expires_at, "
            "redeemed_at) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, NULL)",
            {i.CodeHash, std::string(KindText(i.What)), i.FirmId, i.Subject, static_cast<int64_t>(i.Role),
             i.IssuedAt, i.ExpiresAt});
    });
}

std::optional<InviteRecord> OrgStore::FindInvite(const std::string& codeHash) {
    return InTransaction(false, [&]() -> std::optional<InviteRecord> {
        const auto rows = _link->Run(
            "SELECT kind, firm_id, subject, role, issued_at, expires_at, redeemed_at FROM invites WHERE "
            "code_hash = $1",
            {codeHash});
        if (rows.empty()) return std::nullopt;
        const auto& r = rows[0];
        InviteRecord i;
        i.CodeHash = codeHash;
        i.What = Str(r[0]) == "account" ? InviteRecord::Kind::Account : InviteRecord::Kind::Guest;
        i.FirmId = Str(r[1]);
        i.Subject = Str(r[2]);
        i.Role = static_cast<int32_t>(Int(r[3]));
        i.IssuedAt = Int(r[4]);
        i.ExpiresAt = Int(r[5]);
        if (r[6]) i.RedeemedAt = Int(r[6]);
        return i;
    });
}

bool OrgStore::RedeemAccountInvite(const std::string& codeHash, int64_t at, const DeviceRecord& d) {
    return InTransaction(true, [&] {
        _link->Run(
            "UPDATE invites SET redeemed_at = $1 WHERE code_hash = $2 AND kind = 'account' AND redeemed_at "
            "IS "
            "NULL",
            {at, codeHash});
        if (_link->Changed() != 1) return false;
        _link->Run(
            "INSERT INTO devices (selector, secret_hash, account_id, created_at) VALUES ($1, $2, $3, $4)",
            {d.Selector, d.SecretHash, d.AccountId, d.CreatedAt});
        return true;
    });
}

bool OrgStore::RedeemGuestInvite(const std::string& codeHash, int64_t at, const GuestSession& g) {
    return InTransaction(true, [&] {
        _link->Run(
            "UPDATE invites SET redeemed_at = $1 WHERE code_hash = $2 AND kind = 'guest' AND redeemed_at IS "
            "NULL",
            {at, codeHash});
        if (_link->Changed() != 1) return false;
        _link->Run(
            "INSERT INTO guest_sessions (selector, secret_hash, guest_id, firm_id, showhouse_id, expires_at) "
            "VALUES ($1, $2, $3, $4, $5, $6)",
            {g.Selector, g.SecretHash, g.GuestId, g.FirmId, g.HouseId, g.ExpiresAt});
        return true;
    });
}

std::optional<GuestSession> OrgStore::FindGuestSession(const std::string& selector) {
    return InTransaction(false, [&]() -> std::optional<GuestSession> {
        const auto rows = _link->Run(
            "SELECT secret_hash, guest_id, firm_id, showhouse_id, expires_at FROM guest_sessions WHERE "
            "selector = $1",
            {selector});
        if (rows.empty()) return std::nullopt;
        const auto& r = rows[0];
        return GuestSession{selector, Str(r[0]), Str(r[1]), Str(r[2]), Str(r[3]), Int(r[4])};
    });
}

std::unique_ptr<OrgStore> OpenOrgStore(const std::string& db, const std::string& dataDir) {
    const std::string_view d = db;
    if (d.starts_with("postgresql://") || d.starts_with("postgres://"))
        return std::make_unique<OrgStore>(OpenPostgresLink(db));
    if (d.starts_with("sqlite:")) return std::make_unique<OrgStore>(OpenSqliteLink(std::string(d.substr(7))));
    if (!d.empty()) throw StoreError("--db takes postgresql://… or sqlite:PATH, not \"" + db + "\"");
    return std::make_unique<OrgStore>(
        OpenSqliteLink((std::filesystem::path(dataDir) / "sync.sqlite").string()));
}

}  // namespace tommerly::server
