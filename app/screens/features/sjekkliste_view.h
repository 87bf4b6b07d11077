#pragma once

#include <functional>

#include "core/checklists/checklist.h"
#include "core/checklists/checklist_answer.h"

namespace tommerly::engine {
class GameObject;
}

namespace tommerly::app {

// The checklist tab's content: the note on composed points to review, then each phase's title and its
// points, each with its detail line and state ("OK", "AVVIK" or "—"). A tap on a point runs `answer`.
class SjekklisteView {
  public:
    static void Fill(engine::GameObject& content, const core::Checklist& checklist,
                     const core::ChecklistAnswers& answers,
                     const std::function<void(const core::ChecklistItem&)>& answer);
};

}  // namespace tommerly::app
