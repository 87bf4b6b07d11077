#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/common/date_time_offset.h"
#include "core/org/principal.h"
#include "server/access/devices.h"
#include "server/access/directory.h"
#include "server/api/api_reply.h"
#include "server/api/sync_api.h"
#include "server/org/org_service.h"
#include "server/org/org_store.h"
#include "server/storage/store.h"

namespace tommerly::server {

// The organisation over HTTP: sign-in by an account invitation, the person's projects and their model
// files, a leader's draft and its publication, and guest links to show houses. Every refusal is
// {"error": "<sentence>"}; the rules' sentences are Norwegian. Safe to call from several threads at once.
class OrgApi {
  public:
    OrgApi(Store& store, OrgStore& org, Directory& directory, SyncApi::Clock utcNow,
           SyncApi::LogSink log = nullptr);

    // POST /v1/signin {"code"}: the invitation's account and a new device token.
    ApiReply SignIn(std::string_view body);
    // POST /v1/signout: revokes the device token the request carries (204), so a copy of it kept anywhere
    // is refused everywhere afterwards, sync included; 401 for a token that is not (or no longer) valid.
    ApiReply SignOut(std::string_view authorization);
    // GET /v1/me
    ApiReply Me(std::string_view authorization);
    // GET /v1/me/projects
    ApiReply Projects(std::string_view authorization);
    // GET /v1/me/showhouses: the show houses of the person's firm that the sales rules let them present,
    // {"showhouses":[{"id","name","address","projectId","version"}],"mayShare"}; "version" is the
    // published version of the house's project, null while it has none.
    ApiReply Showhouses(std::string_view authorization);
    // GET /v1/projects/{id}/versions/{version}/files/{name}
    ApiReply File(std::string_view authorization, std::string_view projectId, std::string_view version,
                  std::string_view name);
    // The same request, for an answer sent in pieces: whether the caller may read the file, and its size;
    // FilePiece then reads it a piece at a time, so that no request holds the whole file.
    struct FileOpening {
        bool Open = false;
        ApiReply Refusal;  // when not Open
        std::string ProjectId;
        std::string Version;
        std::string Name;
        uint64_t Size = 0;
    };
    FileOpening OpenFile(std::string_view authorization, std::string_view projectId, std::string_view version,
                         std::string_view name);
    // `count` bytes from `from`; absent (after a log line) when the store fails or the file is gone.
    std::optional<std::string> FilePiece(const FileOpening& file, uint64_t from, uint64_t count);
    // GET /v1/projects/{id}/versions/{version}/migration: the table the version's publication decided,
    // {"version","from","rows"} (PublishedMigrationJson). For the project's members as its files are;
    // guests never (it holds the verdicts).
    ApiReply Migration(std::string_view authorization, std::string_view projectId, std::string_view version);
    // GET /v1/projects/{id}/draft
    ApiReply Draft(std::string_view authorization, std::string_view projectId);
    // POST /v1/projects/{id}/draft/publish {"reviewed"}
    ApiReply Publish(std::string_view authorization, std::string_view projectId, std::string_view body);
    // POST /v1/showhouses/{id}/guest-invites; `baseUrl` begins the link.
    ApiReply IssueGuest(std::string_view authorization, std::string_view houseId, std::string_view baseUrl);
    // POST /v1/guest/redeem {"code"}: the guest token, the house, its options with guest prices, and the
    // model files of the published version ("files": model.glb and elements.json with size and SHA-256).
    ApiReply RedeemGuest(std::string_view body);

    // The three names a package file may have.
    static bool IsPackageFileName(std::string_view name);

  private:
    // The signed-in account of a device token at `now`, or nullptr.
    core::PrincipalPtr Staff(std::string_view authorization, const core::DateTimeOffset& now);
    ApiReply Unavailable(const StoreError& e);

    Store& _store;
    OrgStore& _org;
    Directory& _directory;
    Devices _devices;
    OrgService _service;
    SyncApi::Clock _now;
    SyncApi::LogSink _log;
};

}  // namespace tommerly::server
