#pragma once

#include <functional>
#include <string>

#include "app/sync/sync_settings.h"

namespace tommerly::app {

// What one request to the sync service came to.
struct SyncAnswer {
    int Status = 0;     // 0: no answer (no connection, timed out, cut off)
    std::string Body;   // JSON
    std::string Error;  // why there was no answer
};

// The two requests of the sync service. Blocking: the sender runs them on a thread of their own, never on
// the main thread. Holds only copies of the settings, so it outlives whoever started it.
class SyncTransport {
  public:
    explicit SyncTransport(SyncSettings settings) : _settings(std::move(settings)) {}

    // POST /v1/projects/{id}/observations with outbox lines.
    SyncAnswer Send(const std::string& projectId, const std::string& ndjson) const;
    // GET /v1/projects/{id}/observations?after=CURSOR&limit=N
    SyncAnswer Pull(const std::string& projectId, const std::string& after, int limit) const;

    // Any other request of the service's API: `path` from "/v1/", `body` sent as `contentType` when that
    // is given. Without a token (signing in) no Authorization header goes.
    SyncAnswer Call(const std::string& method, const std::string& path, const std::string& body = {},
                    const char* contentType = nullptr) const;

#if defined(__EMSCRIPTEN__)
    void CallAsync(const std::string& method, const std::string& path, const std::string& body,
                   const char* contentType, std::function<void(SyncAnswer)> done) const;
    // The same two requests in the browser, which has no threads here and may not block its page: the
    // request goes out with the page's own fetch and `done` runs on the main thread, between two frames,
    // once the answer is in.
    void SendAsync(const std::string& projectId, const std::string& ndjson,
                   std::function<void(SyncAnswer)> done) const;
    void PullAsync(const std::string& projectId, const std::string& after, int limit,
                   std::function<void(SyncAnswer)> done) const;
#endif

  private:
    SyncSettings _settings;
};

}  // namespace tommerly::app
