#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/common/date_time_offset.h"
#include "core/org/can.h"
#include "core/org/principal.h"
#include "server/access/devices.h"
#include "server/access/directory.h"
#include "server/api/api_reply.h"
#include "server/storage/store.h"

namespace tommerly::server {

// The service's two operations, apart from how HTTP carries them, so that they read as the rules they are.
//
// POST /v1/projects/{id}/observations: the body is a batch of outbox lines, one per line. A request is
// refused whole, and nothing stored, for a missing or wrong device token (401), an account without the
// right on the project (403), an unknown project (404), a body or batch over the limits (413), and a line
// the outbox reader refuses or an id not in the app's form (400). Otherwise every entry is answered by its
// id: "stored", "duplicate" (an entry with this id was stored before, so sending twice stores once) or
// "refused" with a reason: not an observation of this project by this account, dated further ahead of the
// service's clock than Limits::MaxAheadSeconds (a device whose clock runs years ahead would otherwise outrank
// every real verdict on the element), or holding a NUL character in any text (which PostgreSQL cannot keep
// and SQLite can, so both stores refuse it alike).
//
// GET /v1/projects/{id}/observations?after=CURSOR&limit=N: what other devices sent to the project after
// the cursor, in the order stored, with the cursor to ask from next.
//
// Safe to call from several threads at once.
class SyncApi {
  public:
    struct Limits {
        size_t MaxBodyBytes = 1 << 20;
        int MaxEntries = 1000;
        int MaxPage = 500;
        // How far an entry's times (the observation's and the queueing) may be ahead of the service's clock.
        int64_t MaxAheadSeconds = 3600;
    };
    using Clock = std::function<core::DateTimeOffset()>;
    using LogSink = std::function<void(const std::string&)>;

    SyncApi(Store& store, const Directory& directory, Clock utcNow, Limits limits, LogSink log = nullptr);

    ApiReply PostObservations(std::string_view authorization, std::string_view projectId,
                              std::string_view body);
    ApiReply GetObservations(std::string_view authorization, std::string_view projectId,
                             std::optional<std::string_view> after, std::optional<std::string_view> limit);

    const Limits& Limit() const { return _limits; }
    Devices& Registry() { return _devices; }

  private:
    struct Caller {
        DeviceRecord Device;
        core::PrincipalPtr Principal;  // opened in the project
        std::shared_ptr<const core::Project> Project;
    };
    // The caller when its token is good and it holds `what` on the project; else the refusal.
    std::variant<ApiReply, Caller> Admit(std::string_view authorization, std::string_view projectId,
                                         core::Can what, const core::DateTimeOffset& now);
    ApiReply Unavailable(const StoreError& e);

    Store& _store;
    const Directory& _directory;
    Devices _devices;
    Clock _now;
    Limits _limits;
    LogSink _log;
};

}  // namespace tommerly::server
