#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/checking/datum_check_result.h"
#include "core/checking/migration_row.h"
#include "core/common/date_time_offset.h"
#include "core/common/secure_random.h"
#include "core/org/principal.h"
#include "core/org/role.h"
#include "server/access/directory.h"
#include "server/org/org_store.h"
#include "server/storage/store.h"

namespace tommerly::server {

// A change to the organisation asked for by a person, decided by the core's rules and then stored. The
// command line and the HTTP API both come here, so both refuse with the same sentence. Refusals are
// values; StoreError is thrown when the database fails.
class OrgService {
  public:
    OrgService(Store& observations, OrgStore& org, Directory& directory,
               core::RandomBytes random = core::SecureRandomBytes)
        : _observations(observations), _org(org), _directory(directory), _random(std::move(random)) {}

    struct Outcome {
        bool Ok = false;
        std::string TextNo;  // what was done, or the rules' refusal
    };

    // The acting principal: the account `as`, or when it is empty the firm's main account. Absent with the
    // reason when there is no such account.
    std::optional<core::PrincipalPtr> Actor(const std::string& as, const std::string& firm,
                                            std::string& refusal) const;

    Outcome AddFirm(const std::string& orgNr, const std::string& name);

    struct Invited {
        Outcome Result;
        std::string AccountId;
        std::string Code;  // grouped; shown once, never stored
    };
    Invited InviteAccount(const std::string& as, const std::string& firm, const std::string& accountId,
                          const std::string& name, const std::string& email, core::Role role,
                          const core::DateTimeOffset& now);

    Outcome AddProject(const std::string& as, const std::string& firm, const std::string& id,
                       const std::string& name, const std::string& address, const std::string& leader,
                       const core::DateTimeOffset& now);
    Outcome AddMember(const std::string& as, const std::string& projectId, const std::string& accountId,
                      bool bas, const core::DateTimeOffset& now);
    Outcome AddHouse(const std::string& as, const std::string& firm, const std::string& projectId,
                     const std::string& id, const std::string& name, const core::DateTimeOffset& now);

    // What a draft does against the published version, as Project::Publish works it out.
    struct DraftReport {
        std::string Version;
        std::string Summary;
        core::DatumCheckResult Datum;
        std::vector<core::MigrationRow> Rows;
    };
    struct Imported {
        Outcome Result;
        std::optional<DraftReport> Report;
    };
    // Checks the package as the app checks it on load and keeps it as the project's draft. Nothing is
    // stored when the check or a rule refuses.
    Imported Import(const std::string& as, const std::string& projectId, const std::string& version,
                    std::vector<PackageFile> files, const core::DateTimeOffset& now);
    // The draft's report for `by`, who must be allowed to publish; absent with the reason otherwise.
    std::optional<DraftReport> Draft(const core::PrincipalPtr& by, const std::string& projectId,
                                     const core::DateTimeOffset& now, Outcome& refusal);

    struct Published {
        Outcome Result;
        int Status = 409;  // for the HTTP answer: 200, 403, 404 or 409
        std::optional<DraftReport> Report;
        std::string Version;
        core::DateTimeOffset PublishedAt;
    };
    Published Publish(const core::PrincipalPtr& by, const std::string& projectId, bool reviewed,
                      const core::DateTimeOffset& now);

    struct SignedIn {
        int Status = 404;  // 200, 404 unknown, 410 used or expired
        std::string TextNo;
        std::string Token;  // the device token, handed over once
        core::KontoPtr Account;
    };
    SignedIn SignIn(const std::string& typedCode, const core::DateTimeOffset& now);

    struct GuestIssued {
        int Status = 403;
        std::string TextNo;
        std::string Code;  // grouped
        core::DateTimeOffset ExpiresAt;
    };
    GuestIssued IssueGuest(const core::PrincipalPtr& by, const std::string& houseId,
                           const core::DateTimeOffset& now);
    struct GuestRedeemed {
        int Status = 404;
        std::string TextNo;
        std::string Token;
        std::string GuestId;  // "guest:" and the start of the invite's hash, never its code
        std::string HouseId;
        core::DateTimeOffset ExpiresAt;
    };
    GuestRedeemed RedeemGuest(const std::string& typedCode, const core::DateTimeOffset& now);

    // SHA-256 of a code in its normal form: what the store keeps instead of the code.
    static std::string CodeHash(const std::string& typed);

  private:
    std::optional<DraftReport> Report(const core::Project& project, const std::string& draftVersion,
                                      const std::string& draftElements, std::string& error);
    // The project as the rules change it: a copy of the snapshot's, with its stored observations.
    std::shared_ptr<core::Project> Working(const core::Project& p, bool withLog);

    Store& _observations;
    OrgStore& _org;
    Directory& _directory;
    core::RandomBytes _random;
};

}  // namespace tommerly::server
