#pragma once

#include <string>

#include "core/common/date_time_offset.h"
#include "core/deviations/avvik_board.h"

namespace tommerly::engine {
class GameObject;
}

namespace tommerly::app {

// The deviations tab's content: the board's summary, then one row per deviation with its text, owner and
// due date, status and signed deviation.
class AvvikView {
  public:
    static void Fill(engine::GameObject& content, const core::AvvikBoard& board,
                     const core::DateTimeOffset& now);
    // The status as it is shown: the member's name ("Åpent", "Tildelt", …).
    static std::string StatusName(core::AvvikStatus s);
};

}  // namespace tommerly::app
