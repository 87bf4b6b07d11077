#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/checking/published_migration.h"
#include "core/org/firma.h"
#include "core/org/konto.h"
#include "core/org/model_version.h"
#include "core/org/project.h"
#include "core/org/showcase.h"
#include "server/org/org_snapshot.h"
#include "server/org/sql_link.h"
#include "server/storage/store.h"

namespace tommerly::server {

// One file of a package, with its bytes.
struct PackageFile {
    std::string Name;
    std::string Bytes;
    std::string Sha256;  // lower-case hexadecimal of Bytes
};

// An invitation as the service keeps it: the code only as its SHA-256.
struct InviteRecord {
    enum class Kind { Account, Guest };
    std::string CodeHash;
    Kind What = Kind::Account;
    std::string FirmId;
    std::string Subject;   // the invited account's id, or the show house's
    int32_t Role = 0;      // core::Role of the invited account
    int64_t IssuedAt = 0;  // UTC ticks
    int64_t ExpiresAt = 0;
    std::optional<int64_t> RedeemedAt;
};

// A guest's visit: the session token's selector and the hash of its secret, as for a device.
struct GuestSession {
    std::string Selector;
    std::string SecretHash;
    std::string GuestId;
    std::string FirmId;
    std::string HouseId;
    int64_t ExpiresAt = 0;  // UTC ticks
};

// Where the service keeps the organisation: the tables of OrgSchema, over its own connection to the same
// database as the observation store (which makes the tables when it opens). It stores what the core's
// rules decided and decides nothing itself. Each method is one transaction and raises the generation when
// it changes something. Safe to call from several threads. Failures throw StoreError.
class OrgStore {
  public:
    explicit OrgStore(std::unique_ptr<SqlLink> link) : _link(std::move(link)) {}

    // Runs `work` (calls of this store) as one transaction: all of it is stored or none.
    template <class Work>
    void Atomically(Work&& work) {
        InTransaction(true, std::forward<Work>(work));
    }

    int64_t Generation();
    // Everything but the files' bytes.
    std::shared_ptr<const OrgSnapshot> Load();
    bool Empty();

    void AddFirm(const core::Firma& firm, const std::optional<core::Konto>& mainAccount);
    // The account and, when given, its invitation, together.
    void AddAccount(const core::Konto& account, const std::optional<InviteRecord>& invite = std::nullopt);
    void AddProject(const core::Project& project);
    // Replaces the project's memberships by the list the rules left.
    void SaveMembers(const core::Project& project);
    void AddVersion(const std::string& projectId, const core::ModelVersion& version,
                    const std::string& summary, const std::vector<PackageFile>& files);
    // Writes a version's state (draft or published, when and by whom).
    void SaveVersion(const std::string& projectId, const core::ModelVersion& version);
    // Keeps the migration table of a version's publication (once: a version is published once).
    void AddMigration(const std::string& projectId, const core::PublishedMigration& migration);
    // The table kept for the version, rows in their order; absent when none is kept.
    std::optional<core::PublishedMigration> ReadMigration(const std::string& projectId,
                                                          const std::string& version);
    void AddHouse(const core::Showcase& house, const std::string& projectId);
    std::optional<std::string> ReadFile(const std::string& projectId, const std::string& version,
                                        const std::string& name);
    // `count` bytes of the file from byte `from` (fewer at its end); absent when there is no such file.
    std::optional<std::string> ReadFilePiece(const std::string& projectId, const std::string& version,
                                             const std::string& name, uint64_t from, uint64_t count);

    void AddInvite(const InviteRecord& invite);
    std::optional<InviteRecord> FindInvite(const std::string& codeHash);
    // Marks an unused invitation used and keeps the device it signed in; false (and nothing stored) when
    // another sign-in used it first.
    bool RedeemAccountInvite(const std::string& codeHash, int64_t at, const DeviceRecord& device);
    // The same for a guest invite and the guest's session.
    bool RedeemGuestInvite(const std::string& codeHash, int64_t at, const GuestSession& session);
    std::optional<GuestSession> FindGuestSession(const std::string& selector);

  private:
    // One transaction, or a part of the one already open on this thread.
    template <class Work>
    auto InTransaction(bool write, Work&& work) {
        std::lock_guard guard(_lock);
        const bool outer = _depth++ == 0;
        struct Depth {
            int& D;
            ~Depth() { --D; }
        } depth{_depth};
        if (outer) _link->Begin(write);
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                if (outer) _link->Commit();
            } else {
                auto result = work();
                if (outer) _link->Commit();
                return result;
            }
        } catch (...) {
            if (outer) _link->Rollback();
            throw;
        }
    }
    void Bump();

    std::recursive_mutex _lock;
    int _depth = 0;
    std::unique_ptr<SqlLink> _link;
};

// The organisation store beside the store that --db names (the same rules as OpenStore).
std::unique_ptr<OrgStore> OpenOrgStore(const std::string& db, const std::string& dataDir);

}  // namespace tommerly::server
