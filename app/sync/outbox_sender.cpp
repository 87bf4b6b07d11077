#include "app/sync/outbox_sender.h"

#include <atomic>
#include <climits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <utility>

#include "app/storage/local_store.h"
#include "app/work/workspace.h"
#include "core/checking/observation.h"
#include "core/storage/ndjson.h"
#include "engine/platform/platform.h"

namespace tommerly::app {
namespace {

using nlohmann::json;

constexpr const char* Tag = "[Tommerly] sync: ";

// An answer's "error" text, or the status when there is none.
std::string Reason(const SyncAnswer& a) {
    // With exceptions turned off, a body that is not JSON gives a discarded value, which fails the
    // is_object test, so an HTML page with status 502 comes out as "HTTP 502".
    const json j = json::parse(a.Body, nullptr, false);
    if (j.is_object() && j.contains("error") && j["error"].is_string())
        return "HTTP " + std::to_string(a.Status) + ": " + j["error"].get<std::string>();
    return "HTTP " + std::to_string(a.Status);
}

// A missing key, a value of another type and a non-object all come back as an empty string, so
// callers have one case to test.
std::string Str(const json& j, const char* key) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return {};
    return j[key].get<std::string>();
}

// PullState::Record joins ids with commas and Load splits them there, so an id holding a comma
// would come back as two and not be recognised after a restart.
bool PlainId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// "Demo Bas: Avvik on element 14", for the line that says what came in.
std::string Describe(const core::Observation& o) {
    std::string text = o.Who.value_or("?") + ": ";
    text += o.Verdict == core::Verdict::Godkjent ? "Godkjent"
            : o.Verdict == core::Verdict::Avvik  ? "Avvik"
                                                 : "-";
    if (o.Scope)
        text += " on " + *o.Scope + " " + o.ScopeId.value_or("");
    else
        text += " on element " + std::to_string(o.ElementId);
    return text;
}

}  // namespace

// Shared by the main thread and the request's thread. Everything but Answer and Done is filled in
// before Launch; the thread writes Answer, then Done, and the main thread reads Answer after it
// has seen Done.
struct OutboxSender::Job {
    enum class Kind { Send, Pull };
    Kind What = Kind::Send;
    std::string ProjectId;
    std::vector<std::string> Ids;  // a batch, in the order of its lines
    std::string Body;
    std::string After;
    int Limit = 0;
    std::atomic<bool> Done{false};
    SyncAnswer Answer;
};

OutboxSender::OutboxSender(engine::Platform& platform, core::Outbox& outbox, std::function<void()> save,
                           SyncSettings settings, std::string projectId, core::ObservationLog& log)
    : OutboxSender(platform, outbox, std::move(save), std::move(settings), std::move(projectId), log,
                   Options{}) {}

// _pulled is built from the member _projectId because the parameter is already moved from by then;
// this relies on _projectId being declared before _pulled.
OutboxSender::OutboxSender(engine::Platform& platform, core::Outbox& outbox, std::function<void()> save,
                           SyncSettings settings, std::string projectId, core::ObservationLog& log,
                           Options options)
    : _platform(platform),
      _outbox(outbox),
      _save(std::move(save)),
      _transport(std::move(settings)),
      _projectId(std::move(projectId)),
      _log(log),
      _options(options),
      _pulled(platform, _projectId) {
    _pulled.Load();
}

OutboxSender::OutboxSender(engine::Platform& platform, Workspace& work, SyncSettings settings)
    : OutboxSender(platform, work, std::move(settings), Options{}) {}

OutboxSender::OutboxSender(engine::Platform& platform, Workspace& work, SyncSettings settings,
                           Options options)
    : OutboxSender(
          platform, work.Outbox(), [&work] { work.SaveOutbox(); }, std::move(settings), work.Project()->Id,
          work.Log(), options) {}

// A request still running keeps its own share of the job and finishes into nothing.
OutboxSender::~OutboxSender() = default;

void OutboxSender::Poll() {
    if (_job) {
        if (!_job->Done.load(std::memory_order_acquire)) return;
        const std::shared_ptr<Job> job = std::move(_job);
        Finish(*job);
    }
    if (!_toApply.empty()) {
        ApplyPulled();
        return;
    }
    const core::DateTimeOffset now = _platform.Clock.UtcNow();
    if (StartSend(now)) return;
    if (_options.Pull && (_morePages || !_nextPull || now >= *_nextPull)) StartPull();
}

void OutboxSender::Launch(std::shared_ptr<Job> job) {
    _job = job;
#if defined(__EMSCRIPTEN__)
    auto finish = [job](SyncAnswer answer) {
        job->Answer = std::move(answer);
        job->Done.store(true, std::memory_order_release);
    };
    if (job->What == Job::Kind::Send)
        _transport.SendAsync(job->ProjectId, job->Body, finish);
    else
        _transport.PullAsync(job->ProjectId, job->After, job->Limit, finish);
    return;
#endif
    try {
        std::thread([job, transport = _transport] {
            job->Answer = job->What == Job::Kind::Send
                              ? transport.Send(job->ProjectId, job->Body)
                              : transport.Pull(job->ProjectId, job->After, job->Limit);
            job->Done.store(true, std::memory_order_release);
        }).detach();
    } catch (const std::system_error& e) {
        job->Answer = {0, {}, std::string("cannot start a thread: ") + e.what()};
        job->Done.store(true, std::memory_order_release);
    }
}

bool OutboxSender::StartSend(const core::DateTimeOffset& now) {
    // Looking costs a copy of the unsent entries, so it is done only when something may have changed: an
    // answer came, an entry was queued, or a held entry's pause ended.
    const size_t size = _outbox.Entries().size();
    if (!_look && size == _lastSize && (!_lookAt || now < *_lookAt)) return false;
    _look = false;
    _lastSize = size;
    // The loop sets this anew, to the earliest end among the holds it meets.
    _lookAt.reset();

    auto job = std::make_shared<Job>();
    job->What = Job::Kind::Send;
    // Asks for all unsent entries, since held ones and those of other projects are passed over
    // below and must not use up the batch's places.
    for (const core::OutboxEntry& e : _outbox.Next(INT_MAX)) {
        if (!e.ProjectId) {
            if (_noProjectWarned != e.Id)
                _platform.Log.Warning(std::string(Tag) + "entry " + e.Id +
                                      " names no project and stays unsent");
            _noProjectWarned = e.Id;
            continue;
        }
        if (auto held = _heldUntil.find(e.Id); held != _heldUntil.end() && now < held->second) {
            if (!_lookAt || held->second < *_lookAt) _lookAt = held->second;
            continue;
        }
        if (job->Ids.empty())
            job->ProjectId = *e.ProjectId;
        else if (*e.ProjectId != job->ProjectId)
            continue;  // the next batch
        std::string line = core::Ndjson::Line(e);
        // The first entry skips this test, so a line larger than MaxBatchBytes still goes, alone.
        // With 262144 bytes allowed and 262000 in the body, a line of 143 fits with its newline
        // and one of 144 does not.
        if (!job->Ids.empty() && (static_cast<int>(job->Ids.size()) >= _options.MaxBatch ||
                                  job->Body.size() + line.size() + 1 > _options.MaxBatchBytes))
            break;
        job->Body += line;
        job->Body += '\n';
        job->Ids.push_back(e.Id);
    }
    if (job->Ids.empty()) return false;
    Launch(std::move(job));
    return true;
}

void OutboxSender::StartPull() {
    auto job = std::make_shared<Job>();
    job->What = Job::Kind::Pull;
    job->ProjectId = _projectId;
    job->After = _pulled.Cursor();
    job->Limit = _options.PullPage;
    Launch(std::move(job));
}

void OutboxSender::Finish(Job& job) {
    if (job.What == Job::Kind::Send)
        FinishSend(job);
    else
        FinishPull(job);
}

void OutboxSender::Fail(const std::vector<std::string>& ids, const std::string& error,
                        const core::DateTimeOffset& now) {
    for (const std::string& id : ids) {
        _outbox.MarkFailed(id, error);
        // Attempts is read after MarkFailed, so the pause follows the count the outbox holds once
        // this failure is noted.
        for (const core::OutboxEntry& e : _outbox.Entries())
            if (e.Id == id) {
                _heldUntil[id] = now + core::TimeSpan::FromSeconds(core::Outbox::BackoffSeconds(e.Attempts));
                break;
            }
    }
    _problem = error;
}

void OutboxSender::Saved() {
    if (_save) _save();
    Changed.Raise();
}

void OutboxSender::FinishSend(Job& job) {
    const core::DateTimeOffset now = _platform.Clock.UtcNow();
    const SyncAnswer& a = job.Answer;
    // The batch may have left entries behind, and the holds change below, so the next StartSend
    // must look even if the outbox has the same size.
    _look = true;
    if (a.Status == 0) {
        Fail(job.Ids, a.Error.empty() ? "no answer" : a.Error, now);
        _platform.Log.Warning(std::string(Tag) + "no answer from the service (" + _problem + "); " +
                              std::to_string(job.Ids.size()) + " entries wait");
    } else if (a.Status == 200) {
        const json j = json::parse(a.Body, nullptr, false);
        // The values point into j, so j must outlive the map. An id listed twice keeps its first
        // result.
        std::map<std::string, const json*> byId;
        if (j.is_object() && j.contains("results") && j["results"].is_array())
            for (const json& r : j["results"])
                byId.emplace(Str(r, "id"), &r);
        int sent = 0;
        for (const std::string& id : job.Ids) {
            const auto it = byId.find(id);
            // An entry missing from the results gets an empty status and ends in the last branch,
            // so `it` is dereferenced under "refused" for found ids alone. An unreadable body
            // sends the whole batch to that last branch.
            const std::string status = it == byId.end() ? std::string() : Str(*it->second, "status");
            if (status == "stored" || status == "duplicate") {
                _outbox.MarkSent(id);
                _heldUntil.erase(id);
                ++sent;
            } else if (status == "refused") {
                Fail({id}, "refused: " + Str(*it->second, "reason"), now);
                _platform.Log.Warning(std::string(Tag) + "entry " + id + " " + _problem);
            } else {
                Fail({id}, "the service gave no answer for this entry", now);
            }
        }
        // One failed entry keeps its message in _problem even when the rest of the batch was sent.
        if (sent == static_cast<int>(job.Ids.size())) _problem.clear();
    } else {
        // A refused batch names the lines it could not read; the other entries were not looked at and
        // go again at once, so one bad entry does not hold the rest back.
        std::vector<std::string> named;
        const json j = json::parse(a.Body, nullptr, false);
        if (a.Status == 400 && j.is_object() && j.contains("refused") && j["refused"].is_array())
            for (const json& r : j["refused"]) {
                const int line =
                    r.contains("line") && r["line"].is_number_integer() ? r["line"].get<int>() : 0;
                if (line >= 1 && line <= static_cast<int>(job.Ids.size())) {
                    Fail({job.Ids[static_cast<size_t>(line - 1)]}, "refused: " + Str(r, "reason"), now);
                    named.push_back(job.Ids[static_cast<size_t>(line - 1)]);
                }
            }
        // With no usable line number the failure cannot be pinned to an entry, so the whole batch
        // is held; statuses other than 400 end here too.
        if (named.empty()) Fail(job.Ids, Reason(a), now);
        _platform.Log.Warning(std::string(Tag) + "the service refused the batch: " + Reason(a));
    }
    _outbox.Purge();
    Saved();
}

void OutboxSender::FinishPull(Job& job) {
    const core::DateTimeOffset now = _platform.Clock.UtcNow();
    const SyncAnswer& a = job.Answer;
    // Counted from the answer, not from the request. Poll passes over this time while _morePages
    // is set.
    _nextPull = now + core::TimeSpan::FromSeconds(_options.PullEverySeconds);
    _morePages = false;
    if (a.Status != 200) {
        const std::string why = a.Status == 0 ? (a.Error.empty() ? "no answer" : a.Error) : Reason(a);
        if (why != _problem) _platform.Log.Warning(std::string(Tag) + "pulling " + _projectId + ": " + why);
        _problem = why;
        // A refusal will not change by asking every few seconds.
        if (a.Status >= 400 && a.Status < 500)
            _nextPull = now + core::TimeSpan::FromSeconds(std::max(60, _options.PullEverySeconds));
        return;
    }
    const json j = json::parse(a.Body, nullptr, false);
    if (!j.is_object() || !j.contains("observations") || !j["observations"].is_array()) {
        _problem = "the pull's answer could not be read";
        _platform.Log.Warning(std::string(Tag) + _problem);
        return;
    }
    for (const json& o : j["observations"]) {
        const std::string id = Str(o, "id");
        if (!PlainId(id) || _pulled.Has(id)) continue;
        _toApply.push_back({id, Str(o, "payload"), Str(o, "cursor")});
    }
    const std::string next = Str(j, "next");
    // A page without "next" leaves the cursor where it is.
    _pageCursor = next.empty() ? _pulled.Cursor() : next;
    _morePages = j.contains("more") && j["more"].is_boolean() && j["more"].get<bool>();
    // With nothing to apply, ApplyPulled will not run for this page, so the cursor is moved here;
    // otherwise the next pull would ask for the same page again.
    if (_toApply.empty() && _pageCursor != _pulled.Cursor()) _pulled.Record({}, _pageCursor);
}

void OutboxSender::ApplyPulled() {
    std::vector<std::string> ids;
    std::string cursor = _pulled.Cursor();
    // One line per chunk says what came in, naming the first few.
    constexpr int Named = 3;
    int added = 0;
    std::string named;
    bool unwritten = false;
    for (int n = 0; n < _options.ApplyPerPoll && !_toApply.empty(); ++n) {
        const Incoming& p = _toApply.front();
        if (auto o = core::Ndjson::ParseObservation(p.Payload)) {
            // An observation that did not reach the log file is not taken at all, so that the next pull
            // brings it again instead of it living in memory only until the app ends (Append logged why).
            if (!LocalStore::AppendPulled(_platform, _projectId, *o, p.Id)) {
                unwritten = true;
                break;
            }
            if (added < Named) named += (added ? "; " : "") + Describe(*o);
            ++added;
            auto shared = std::make_shared<const core::Observation>(std::move(*o));
            _log.Add(shared);
            Pulled.Raise(shared);
        } else {
            _platform.Log.Warning(std::string(Tag) + "pulled entry " + p.Id + " is not an observation line");
        }
        ids.push_back(p.Id);
        cursor = p.Cursor;
        _toApply.pop_front();
    }
    if (added > 0)
        _platform.Log.Info(std::string(Tag) + "pulled " + std::to_string(added) +
                           (added == 1 ? " observation" : " observations") + " into " + _projectId + " (" +
                           named + (added > Named ? "; …" : "") + ")");
    if (unwritten) {
        // The rest of the page waits for the next pull, which asks from the last one written.
        _toApply.clear();
        _morePages = false;
        _problem = "pulled observations could not be written to the project log";
    }
    // The cursor moves only past what is in the log file now.
    if (!ids.empty() || cursor != _pulled.Cursor())
        _pulled.Record(ids, _toApply.empty() && !unwritten ? _pageCursor : cursor);
    if (!ids.empty()) Changed.Raise();
}

}  // namespace tommerly::app
