#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/sync/sync_settings.h"
#include "app/sync/sync_transport.h"

namespace tommerly::app {

// Requests to the service's API that never hold up a frame: each runs on a thread of its own on the
// desktop (the page's fetch in the browser), and its `done` runs in Poll, on the main thread, once the
// answer is in. A request still running when this object goes keeps its own share and finishes into
// nothing.
class ServiceCalls {
  public:
    explicit ServiceCalls(SyncSettings settings) : _transport(std::move(settings)) {}
    ~ServiceCalls();

    void Run(std::string method, std::string path, std::string body, const char* contentType,
             std::function<void(const SyncAnswer&)> done);
    // Runs the `done` of every answered request; a `done` may start new requests.
    void Poll();
    bool Busy() const { return !_jobs.empty(); }
    // Later requests go with these (the token a sign-in gave).
    void Use(SyncSettings settings) { _transport = SyncTransport(std::move(settings)); }

  private:
    struct Job;
    SyncTransport _transport;
    std::vector<std::shared_ptr<Job>> _jobs;
};

}  // namespace tommerly::app
