#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sync/pull_state.h"
#include "app/sync/sync_settings.h"
#include "app/sync/sync_transport.h"
#include "core/checking/observation_log.h"
#include "core/common/date_time_offset.h"
#include "core/storage/outbox.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

class Workspace;

// Delivers the outbox to the sync service and brings back what the rest of the team recorded.
//
// Every poll (each frame, as a component) it looks at the answer of the request in flight, if that has
// come, and otherwise starts the next one that is due: a batch of unsent entries of one project, oldest
// first, or a pull of the project's new observations. The request itself runs on a thread of its own; its
// answer is applied here, on the main thread, so the outbox and the log are only ever touched there and no
// frame waits for the network.
//
// Sending: entries the service stored (or had stored before) are marked sent and purged; a failed attempt
// marks the entries failed and holds each back for Outbox::BackoffSeconds of its attempts, by the
// platform's clock. The outbox is saved after every change, and Changed is raised for the outbox label.
//
// Pulling: observations other devices sent to the project are appended to the project's log file and
// added to its log (the log's own rules decide what is current), each id once, a few per frame.
class OutboxSender : public engine::Component {
  public:
    struct Options {
        int MaxBatch = 50;
        size_t MaxBatchBytes = 256 * 1024;  // well under the service's body limit
        int PullEverySeconds = 10;
        int PullPage = 200;
        int ApplyPerPoll = 20;  // pulled observations written per frame
        // False: the outbox is delivered and nothing is pulled (a scene that is no project of the
        // service's has no log there to pull from).
        bool Pull = true;
    };

    // `save` writes the outbox to the device (LocalStore::SaveOutbox); `projectId` and `log` are the project
    // whose observations are pulled. All references must outlive this component.
    OutboxSender(engine::Platform& platform, core::Outbox& outbox, std::function<void()> save,
                 SyncSettings settings, std::string projectId, core::ObservationLog& log);
    OutboxSender(engine::Platform& platform, core::Outbox& outbox, std::function<void()> save,
                 SyncSettings settings, std::string projectId, core::ObservationLog& log, Options options);
    // Delivers the workspace's outbox (saving it through the workspace) and pulls into its project's log.
    OutboxSender(engine::Platform& platform, Workspace& work, SyncSettings settings);
    OutboxSender(engine::Platform& platform, Workspace& work, SyncSettings settings, Options options);
    ~OutboxSender() override;

    // One step; never waits.
    void Poll();
    bool InFlight() const { return static_cast<bool>(_job); }
    // The last thing that went wrong, for the log panel; empty after a good exchange.
    const std::string& Problem() const { return _problem; }

    // The outbox or the log changed.
    engine::Event<> Changed;
    // One observation of another device, just added to the project's log and its log file.
    engine::Event<const core::ObservationPtr&> Pulled;

  protected:
    void Update() override { Poll(); }

  private:
    struct Job;
    struct Incoming {
        std::string Id;
        std::string Payload;
        std::string Cursor;
    };

    void Finish(Job& job);
    void FinishSend(Job& job);
    void FinishPull(Job& job);
    bool StartSend(const core::DateTimeOffset& now);
    void StartPull();
    void ApplyPulled();
    void Fail(const std::vector<std::string>& ids, const std::string& error, const core::DateTimeOffset& now);
    void Launch(std::shared_ptr<Job> job);
    void Saved();

    engine::Platform& _platform;
    core::Outbox& _outbox;
    std::function<void()> _save;
    SyncTransport _transport;
    std::string _projectId;
    core::ObservationLog& _log;
    Options _options;
    PullState _pulled;

    std::shared_ptr<Job> _job;
    // Entry ids held back after a failure, until this instant.
    std::map<std::string, core::DateTimeOffset> _heldUntil;
    // When the outbox next needs a look without anything changing: the end of the earliest hold.
    std::optional<core::DateTimeOffset> _lookAt;
    size_t _lastSize = static_cast<size_t>(-1);
    bool _look = true;
    std::optional<core::DateTimeOffset> _nextPull;  // absent: pull at once
    std::deque<Incoming> _toApply;
    std::string _pageCursor;  // where the page being applied ends
    bool _morePages = false;
    std::string _problem;
    std::string _noProjectWarned;
};

}  // namespace tommerly::app
