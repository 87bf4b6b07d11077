#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time_offset.h"
#include "core/deviations/avvik_event.h"

namespace tommerly::core {

// A recorded fault on the building. Its status, owner and due date are never stored: they are read from the
// append-only history of changes.
class Avvik {
  public:
    enum class CloseOutcome : int32_t { Ok = 0, NeedsReason = 1, NeedsSecondPerson = 2 };

    std::string Id;
    int32_t ElementId = 0;  // 0 when it concerns no model element
    std::optional<std::string> ProjectId;
    std::optional<std::string> ModelVersion;
    std::string RaisedBy;
    DateTimeOffset RaisedAt;
    std::string TextNo;
    std::optional<double> DeviationMm;
    bool HasPhoto = false;

    const std::vector<AvvikEvent>& History() const { return _history; }

    // The status the last change moved to; Apent before any change.
    AvvikStatus Status() const;
    // The owner named by the latest assignment; absent when never assigned.
    std::optional<std::string> AssignedTo() const;
    std::optional<DateTimeOffset> Due() const;
    // Fixed but not yet verified still counts as open.
    bool IsOpen() const;
    bool Orphaned() const;
    // Open, with a due date, and `now` strictly after it.
    bool Overdue(const DateTimeOffset& now) const;

    // (Re)assigns in any status; assigning a closed deviation reopens it. Throws std::invalid_argument
    // "an avvik needs an owner" when `to` is blank.
    void Assign(std::string_view to, const DateTimeOffset& due, std::string by, const DateTimeOffset& at);
    void MarkFixed(std::string by, const DateTimeOffset& at, std::optional<std::string> note);
    // `to` is Verifisert or Akseptert. Nobody verifies their own fix or their own report, and acceptance
    // needs a written reason; a refused close changes nothing.
    CloseOutcome Close(AvvikStatus to, std::optional<CloseReason> reason, std::string by,
                       const DateTimeOffset& at, std::optional<std::string> note);

    static std::string ExplainNo(CloseOutcome outcome);

  private:
    void Append(AvvikEvent e);

    std::vector<AvvikEvent> _history;
};

using AvvikPtr = std::shared_ptr<Avvik>;

}  // namespace tommerly::core
