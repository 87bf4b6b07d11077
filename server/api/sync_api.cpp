#include "server/api/sync_api.h"

#include <fmt/format.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "core/checking/merge.h"
#include "core/common/date_format.h"
#include "core/org/access.h"
#include "core/storage/ndjson.h"
#include "server/api/entry_id.h"

namespace tommerly::server {
namespace {

using nlohmann::json;

// Writes compact JSON on one line. The library's default handler throws on invalid UTF-8, while
// this one puts U+FFFD in place of the bad bytes.
std::string Text(const json& j) {
    // Payloads are the devices' own text; a byte that is not UTF-8 must not make the answer fail.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

ApiReply Refuse(int status, std::string reason) {
    return {status, Text(json{{"error", std::move(reason)}})};
}

// The body is split at '\n', so a line ended by "\r\n" still carries one '\r' here.
std::string_view TrimLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool Blank(std::string_view line) {
    for (char c : line)
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

// Takes a whole decimal text from 0 to max. Eighteen characters fit an int64_t, so the parse
// cannot overflow. A text such as "12x" parses as 12 but stops before the end and is refused, and
// "-5" parses but fails the sign check.
std::optional<int64_t> Number(std::string_view s, int64_t max) {
    if (s.empty() || s.size() > 18) return std::nullopt;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 0 || v > max) return std::nullopt;
    return v;
}

// The prefixes keep scope keys and element ids apart: without a scope key, element 42 gives
// "e:42", which no scope key can produce.
std::string Subject(const core::Observation& o) {
    if (auto key = o.ScopeKey()) return "s:" + *key;
    return "e:" + std::to_string(o.ElementId);
}

bool HasNul(const std::optional<std::string>& text) {
    return text && text->find('\0') != std::string::npos;
}

// Whether any text of the entry or its observation holds a NUL character.
bool HoldsNul(const core::OutboxEntry& e, const core::Observation& o) {
    for (const std::optional<std::string>* text : {&e.Kind, &e.ProjectId, &e.ModelVersion, &o.Note, &o.Who,
                                                   &o.ModelVersion, &o.Scope, &o.ScopeId, &o.ItemId})
        if (HasNul(*text)) return true;
    return e.Id.find('\0') != std::string::npos;
}

struct Line {
    int Number = 0;
    core::OutboxEntry Entry;
};

}  // namespace

SyncApi::SyncApi(Store& store, const Directory& directory, Clock utcNow, Limits limits, LogSink log)
    : _store(store),
      _directory(directory),
      _devices(store, directory),
      _now(std::move(utcNow)),
      _limits(limits),
      _log(std::move(log)) {}

// The exception's own text goes to the log alone; the device gets a fixed message.
ApiReply SyncApi::Unavailable(const StoreError& e) {
    if (_log) _log(e.what());
    return Refuse(503, "the service's storage is unavailable; try again later");
}

std::variant<ApiReply, SyncApi::Caller> SyncApi::Admit(std::string_view authorization,
                                                       std::string_view projectId, core::Can what,
                                                       const core::DateTimeOffset& now) {
    auto device = _devices.Identify(authorization);
    if (!device) return Refuse(401, "a valid device token is needed (Authorization: Bearer <token>)");
    // One snapshot of the organisation for the whole request.
    const std::shared_ptr<const OrgSnapshot> org = _directory.Current();
    const core::KontoPtr konto = org->Account(device->AccountId);
    core::PrincipalPtr who = konto ? core::Principal::For(konto) : nullptr;
    if (!who) return Refuse(403, "the token's account is no longer in the organisation");
    std::shared_ptr<const core::Project> project = org->Project(projectId);
    if (!project) return Refuse(404, fmt::format("there is no project \"{}\"", projectId));
    core::PrincipalPtr inside = core::Access::Open(who, project.get(), now);
    if (!inside || !core::Access::Allows(inside, what, now))
        return Refuse(403, what == core::Can::RecordObservation
                               ? "this account may not record observations on this project"
                               : "this account may not view this project");
    return Caller{std::move(*device), std::move(inside), std::move(project)};
}

ApiReply SyncApi::PostObservations(std::string_view authorization, std::string_view projectId,
                                   std::string_view body) {
    const core::DateTimeOffset now = _now();
    std::variant<ApiReply, Caller> admitted = [&]() -> std::variant<ApiReply, Caller> {
        try {
            return Admit(authorization, projectId, core::Can::RecordObservation, now);
        } catch (const StoreError& e) {
            return Unavailable(e);
        }
    }();
    if (auto* refusal = std::get_if<ApiReply>(&admitted)) return std::move(*refusal);
    const Caller& caller = std::get<Caller>(admitted);

    if (body.size() > _limits.MaxBodyBytes)
        return Refuse(413, fmt::format("the body is over {} bytes", _limits.MaxBodyBytes));

    // The whole batch is read before anything is stored, so a bad line leaves everything as it was.
    std::vector<Line> lines;
    json refused = json::array();
    int number = 0;
    for (size_t start = 0; start < body.size();) {
        size_t end = body.find('\n', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view text = TrimLine(body.substr(start, end - start));
        start = end + 1;
        ++number;
        if (Blank(text)) continue;
        auto entry = core::Ndjson::ParseOutbox(text);
        if (!entry) {
            refused.push_back({{"line", number}, {"reason", "not an outbox line"}});
            continue;
        }
        if (!IsEntryId(entry->Id)) {
            refused.push_back({{"line", number},
                               {"id", entry->Id},
                               {"reason", "the id is not 32 lowercase hexadecimal digits"}});
            continue;
        }
        if (static_cast<int>(lines.size()) == _limits.MaxEntries)
            return Refuse(413, fmt::format("a batch holds at most {} entries", _limits.MaxEntries));
        lines.push_back({number, std::move(*entry)});
    }
    if (!refused.empty())
        return {400,
                Text(json{{"error", "the batch was refused and nothing was stored"}, {"refused", refused}})};
    if (lines.empty()) return Refuse(400, "the batch holds no entries");

    const std::string& name = caller.Principal->Konto()->Navn;
    const std::string receivedAt = core::DateFormat::RoundTrip(now);
    // The latest instant an entry may carry: the service's clock and the skew a device's clock may have.
    const core::DateTimeOffset latest = now + core::TimeSpan::FromSeconds(_limits.MaxAheadSeconds);
    std::vector<ObservationRow> rows;
    std::vector<std::optional<std::string>> reasons(lines.size());
    std::vector<size_t> rowOf(lines.size(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const core::OutboxEntry& e = lines[i].Entry;
        std::optional<core::Observation> o;
        if (e.Kind != "observation")
            reasons[i] = "only entries of kind \"observation\" are taken";
        else if (e.ProjectId != projectId)
            reasons[i] = e.ProjectId ? fmt::format("the entry belongs to project \"{}\"", *e.ProjectId)
                                     : std::string("the entry names no project");
        else if (!e.Payload || !(o = core::Ndjson::ParseObservation(*e.Payload)))
            reasons[i] = "the payload is not an observation line";
        else if (HoldsNul(e, *o))
            reasons[i] = "the entry holds a NUL character, which the service does not store";
        else if (o->At > latest || e.CreatedAt > latest)
            reasons[i] =
                fmt::format("the entry is dated more than {} seconds ahead of the service's clock ({})",
                            _limits.MaxAheadSeconds, receivedAt);
        else if (o->Who != name)
            // The token says who sends; an observation may not speak for somebody else.
            reasons[i] = "the observation names another person than the token's account";
        if (reasons[i]) continue;
        rowOf[i] = rows.size();
        rows.push_back({e.Id, std::string(projectId), caller.Device.AccountId, caller.Device.Selector,
                        *e.Kind, core::Ndjson::Line(*o), e.ModelVersion,
                        core::DateFormat::RoundTrip(e.CreatedAt), Subject(*o), o->At.UtcTicks(), receivedAt});
    }

    std::vector<InsertAnswer> answers;
    try {
        answers = _store.Insert(rows);
    } catch (const StoreError& e) {
        return Unavailable(e);
    }

    const core::ModelVersion* published = caller.Project->Published();
    const std::string currentVersion = published ? published->Version : std::string();
    json results = json::array();
    for (size_t i = 0; i < lines.size(); ++i) {
        const core::OutboxEntry& e = lines[i].Entry;
        if (reasons[i]) {
            results.push_back({{"id", e.Id}, {"status", "refused"}, {"reason", *reasons[i]}});
            continue;
        }
        const InsertAnswer& a = answers[rowOf[i]];
        if (!a.Stored) {
            results.push_back({{"id", e.Id}, {"status", "duplicate"}});
            continue;
        }
        std::optional<core::DateTimeOffset> newer;
        if (a.LatestAtTicks) newer = core::DateTimeOffset::FromUtcTicks(*a.LatestAtTicks);
        const core::MergeOutcome outcome = core::Merge::Classify(&e, currentVersion, newer);
        results.push_back({{"id", e.Id},
                           {"status", "stored"},
                           {"merge", outcome == core::MergeOutcome::Accepted     ? "Accepted"
                                     : outcome == core::MergeOutcome::Superseded ? "Superseded"
                                                                                 : "NeedsMigration"},
                           {"noteNo", core::Merge::ExplainNo(outcome)}});
    }
    return {200, Text(json{{"results", results}})};
}

ApiReply SyncApi::GetObservations(std::string_view authorization, std::string_view projectId,
                                  std::optional<std::string_view> after,
                                  std::optional<std::string_view> limit) {
    const core::DateTimeOffset now = _now();
    try {
        std::variant<ApiReply, Caller> admitted =
            Admit(authorization, projectId, core::Can::ViewProject, now);
        if (auto* refusal = std::get_if<ApiReply>(&admitted)) return std::move(*refusal);
        const Caller& caller = std::get<Caller>(admitted);

        // Without a cursor, reading starts from 0.
        int64_t cursor = 0;
        if (after) {
            auto c = Number(*after, INT64_MAX / 2);
            if (!c) return Refuse(400, "after must be a cursor from an earlier answer");
            cursor = *c;
        }
        int64_t page = _limits.MaxPage;
        if (limit) {
            auto n = Number(*limit, _limits.MaxPage);
            // A limit out of range is refused, not clipped: with a MaxPage of 500, both 0 and 501
            // give 400.
            if (!n || *n < 1) return Refuse(400, fmt::format("limit must be 1 to {}", _limits.MaxPage));
            page = *n;
        }
        // The caller's own selector goes along so that the store can leave out what this device
        // sent itself.
        const std::vector<StoredObservation> rows =
            _store.After(std::string(projectId), cursor, caller.Device.Selector, static_cast<int>(page));
        json list = json::array();
        for (const StoredObservation& r : rows) {
            list.push_back({{"id", r.Id},
                            {"cursor", std::to_string(r.Seq)},
                            {"projectId", r.ProjectId},
                            {"by", r.AccountId},
                            {"kind", r.Kind},
                            {"payload", r.Payload},
                            {"modelVersion", r.ModelVersion ? json(*r.ModelVersion) : json(nullptr)},
                            {"createdAt", r.CreatedAt}});
        }
        // An empty page gives the same cursor back, so the device can ask again from where it
        // stands. Otherwise the last row's Seq is next, which relies on the rows coming in
        // ascending order.
        const int64_t next = rows.empty() ? cursor : rows.back().Seq;
        // A full page counts as a sign of more. If exactly 500 rows remain and the page is 500,
        // "more" is true and the following answer is empty.
        return {200, Text(json{{"observations", list},
                               {"next", std::to_string(next)},
                               {"more", static_cast<int64_t>(rows.size()) == page}})};
    } catch (const StoreError& e) {
        return Unavailable(e);
    }
}

}  // namespace tommerly::server
