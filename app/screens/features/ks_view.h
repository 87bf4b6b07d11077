#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/screens/features/action_note.h"
#include "core/checklists/ks_report.h"

namespace tommerly::engine {
class GameObject;
}

namespace tommerly::app {

// The self-inspection tab's content: the title with "Komplett" or "Ikke komplett", the three counts, the
// first gaps of the documentation, and "Del som PDF" with the note of the last try (when `share` is given).
class KsView {
  public:
    static constexpr int ShownGaps = 8;

    static void Fill(engine::GameObject& content, const core::KsReport& report,
                     const std::function<void()>& share, const std::optional<ActionNote>& shareNote);
};

}  // namespace tommerly::app
