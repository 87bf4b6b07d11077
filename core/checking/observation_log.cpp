#include "core/checking/observation_log.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace tommerly::core {
namespace {

// Picks the current observation among one element's (or one question's) observations as they are offered in
// log order. Ordering is by instant, then by the first log position of the observation object; an object that
// stands in the log twice keeps its first position, so its repeat never overtakes a later-added equal.
class CurrentPick {
  public:
    void Offer(const ObservationPtr& o) {
        const int64_t at = o->At.UtcTicks();
        if (!_best) {
            Take(o, at);
            return;
        }
        const Observation* best = _best->get();
        if (o.get() == best || at < _bestAt) return;
        if (at > _bestAt) {
            Take(o, at);
            _tied.clear();
            return;
        }
        // Equal instants: a newcomer is later in the log than everything before it, so it wins; a repeat of
        // one already seen at this instant does not.
        if (std::find(_tied.begin(), _tied.end(), o.get()) != _tied.end()) return;
        if (_tied.empty()) _tied.push_back(best);
        _tied.push_back(o.get());
        Take(o, at);
    }

    ObservationPtr Best() const { return _best ? *_best : nullptr; }

  private:
    void Take(const ObservationPtr& o, int64_t at) {
        _best = &o;
        _bestAt = at;  // kept here so the scan need not revisit the best observation
    }

    const ObservationPtr* _best = nullptr;
    int64_t _bestAt = 0;
    std::vector<const Observation*> _tied;  // everything seen at the best instant, when more than one
};

// Whether the observation's scope key equals `key`, without building the key.
bool HasScopeKey(const Observation& o, std::string_view key) {
    if (!o.Scope) return false;
    const std::string_view parts[] = {*o.Scope, ":", o.ScopeId ? std::string_view(*o.ScopeId) : "", "|",
                                      o.ItemId ? std::string_view(*o.ItemId) : ""};
    for (std::string_view part : parts) {
        if (key.substr(0, part.size()) != part) return false;
        key.remove_prefix(part.size());
    }
    return key.empty();
}

template <class KeyOf, class Map>
std::vector<ObservationPtr> CurrentOfEach(const std::vector<ObservationPtr>& log, KeyOf keyOf, Map& slots) {
    std::vector<CurrentPick> picks;
    for (const auto& o : log) {
        auto key = keyOf(*o);
        if (!key) continue;
        const auto [it, added] = slots.try_emplace(std::move(*key), picks.size());
        if (added) picks.emplace_back();
        picks[it->second].Offer(o);
    }
    std::vector<ObservationPtr> out;
    out.reserve(picks.size());
    for (const auto& p : picks)
        out.push_back(p.Best());
    return out;
}

}  // namespace

void ObservationLog::Add(ObservationPtr o) {
    if (!o) throw std::invalid_argument("o: the observation is missing");
    _log.push_back(std::move(o));
}

ObservationPtr ObservationLog::Current(int32_t elementId) const {
    CurrentPick pick;
    for (const auto& o : _log)
        if (!o->Scope && o->ElementId == elementId) pick.Offer(o);
    return pick.Best();
}

std::vector<ObservationPtr> ObservationLog::CurrentAll() const {
    std::unordered_map<int32_t, size_t> slots;
    return CurrentOfEach(
        _log,
        [](const Observation& o) { return o.Scope ? std::nullopt : std::optional<int32_t>(o.ElementId); },
        slots);
}

int ObservationLog::CountWith(Verdict v) const {
    int n = 0;
    for (const auto& o : CurrentAll())
        if (o->Verdict == v) ++n;
    return n;
}

ObservationPtr ObservationLog::CurrentAt(std::string_view scope, std::string_view scopeId,
                                         std::string_view itemId) const {
    const std::string key = std::string(scope) + ":" + std::string(scopeId) + "|" + std::string(itemId);
    CurrentPick pick;
    for (const auto& o : _log)
        if (HasScopeKey(*o, key)) pick.Offer(o);
    return pick.Best();
}

std::vector<ObservationPtr> ObservationLog::CurrentScoped() const {
    std::unordered_map<std::string, size_t> slots;
    return CurrentOfEach(
        _log, [](const Observation& o) { return o.ScopeKey(); }, slots);
}

int ObservationLog::AvvikCount() const {
    int n = CountWith(Verdict::Avvik);
    for (const auto& o : CurrentScoped())
        if (o->Verdict == Verdict::Avvik) ++n;
    return n;
}

std::vector<int32_t> ObservationLog::InvalidatedBy(const ElementIndex& oldIx, const ElementIndex& newIx,
                                                   double moveTolMm) const {
    std::vector<int32_t> out;
    for (const auto& o : CurrentAll()) {
        const ElementPtr before = oldIx.ById(o->ElementId);
        if (!before) continue;
        const ElementPtr after = newIx.ById(o->ElementId);
        if (!after || Moved(*before, *after, moveTolMm) || Resized(*before, *after, moveTolMm))
            out.push_back(o->ElementId);
    }
    return out;
}

bool ObservationLog::Moved(const Element& a, const Element& b, double tol) {
    // Fewer than three coordinates is no usable position.
    if (a.CentreMm.size() < 3 || b.CentreMm.size() < 3) return true;
    for (size_t i = 0; i < 3; ++i)
        if (std::fabs(a.CentreMm[i] - b.CentreMm[i]) > tol) return true;
    return false;
}

bool ObservationLog::Resized(const Element& a, const Element& b, double tol) {
    if (!a.DimsMm || !b.DimsMm) return true;
    const size_t n = std::min(a.DimsMm->size(), b.DimsMm->size());
    for (size_t i = 0; i < n; ++i)
        if (std::fabs((*a.DimsMm)[i] - (*b.DimsMm)[i]) > tol) return true;
    return false;
}

}  // namespace tommerly::core
