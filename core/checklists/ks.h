#pragma once

#include <map>
#include <string>

#include "core/checklists/checklist.h"
#include "core/checklists/checklist_answer.h"
#include "core/checklists/ks_report.h"

namespace tommerly::core {

// Expected values in mm by checklist item id.
using ExpectedValues = std::map<std::string, double, std::less<>>;

// Turns a checklist and its answers into the firm's self-inspection record and its printable text.
class Ks {
  public:
    // `checklist`, `answers` and `expected` may be null (no points, no answers, no expected values).
    static KsReport Build(std::string projectId, std::string projectName, std::string address,
                          std::string business, std::string modelVersion, std::string by,
                          const DateTimeOffset& now, const Checklist* checklist,
                          const ChecklistAnswers* answers, const ExpectedValues* expected);
    // The plain-text document, lines ended by a line feed. Measured values use the device's decimal mark.
    static std::string ToText(const KsReport& r);
};

}  // namespace tommerly::core
