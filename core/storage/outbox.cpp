#include "core/storage/outbox.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/common/unicode.h"

namespace tommerly::core {

Outbox::Outbox(Clock now) : _now(std::move(now)) {
    if (!_now) throw std::invalid_argument("an outbox needs a clock");
}

int Outbox::PendingCount() const {
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(),
                                          [](const OutboxEntry& e) { return e.State != SendState::Sent; }));
}

std::string Outbox::StatusLineNo() const {
    const int pending = PendingCount();
    return pending == 0 ? "Alt er sendt" : "Ikke sendt: " + std::to_string(pending);
}

OutboxEntry* Outbox::Find(const std::string& id) {
    const auto it =
        std::find_if(_entries.begin(), _entries.end(), [&](const OutboxEntry& e) { return e.Id == id; });
    return it == _entries.end() ? nullptr : &*it;
}

const OutboxEntry& Outbox::Enqueue(const std::string& id, std::optional<std::string> kind,
                                   std::optional<std::string> payload, std::optional<std::string> projectId,
                                   std::optional<std::string> modelVersion) {
    if (Unicode::IsBlank(id)) throw std::invalid_argument("entries need a device-generated id");
    // A repeated id returns before the clock is read, so the first entry keeps its time and
    // payload.
    if (const OutboxEntry* existing = Find(id)) return *existing;
    OutboxEntry e;
    e.Id = id;
    e.Kind = std::move(kind);
    e.Payload = std::move(payload);
    e.ProjectId = std::move(projectId);
    e.ModelVersion = std::move(modelVersion);
    e.CreatedAt = _now();
    _entries.push_back(std::move(e));
    return _entries.back();
}

void Outbox::Restore(OutboxEntry e) {
    if (Unicode::IsBlank(e.Id) || Find(e.Id)) return;
    _entries.push_back(std::move(e));
}

std::vector<OutboxEntry> Outbox::Next(int max) const {
    std::vector<OutboxEntry> unsent;
    if (max <= 0) return unsent;
    for (const auto& e : _entries)
        if (e.State != SendState::Sent) unsent.push_back(e);
    std::stable_sort(unsent.begin(), unsent.end(),
                     [](const OutboxEntry& a, const OutboxEntry& b) { return a.CreatedAt < b.CreatedAt; });
    if (unsent.size() > static_cast<size_t>(max)) unsent.resize(static_cast<size_t>(max));
    return unsent;
}

void Outbox::MarkSent(const std::string& id) {
    if (OutboxEntry* e = Find(id)) {
        e->State = SendState::Sent;
        e->LastError.reset();
    }
}

void Outbox::MarkFailed(const std::string& id, std::optional<std::string> error) {
    if (OutboxEntry* e = Find(id)) {
        e->State = SendState::Failed;
        e->LastError = std::move(error);
        // Stops at the top of the range, since signed overflow is undefined.
        if (e->Attempts < INT32_MAX) ++e->Attempts;
    }
}

int Outbox::BackoffSeconds(int attempts) {
    if (attempts <= 0) return 0;
    // One attempt gives 4, six give 128 and seven give 256; eight give 512, which is cut to 300.
    // Holding the exponent at 8 keeps the power small for large counts.
    return static_cast<int>(std::min(2.0 * std::pow(2.0, std::min(attempts, 8)), 300.0));
}

void Outbox::Purge() {
    std::erase_if(_entries, [](const OutboxEntry& e) { return e.State == SendState::Sent; });
}

}  // namespace tommerly::core
