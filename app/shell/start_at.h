#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/work/dev_accounts.h"
#include "core/org/project.h"

namespace tommerly::engine {
class Log;
}

namespace tommerly::app {

class Identity;

// Which persona a name on the command line means: its index, or why there is none.
struct PersonaChoice {
    std::optional<int> Index;
    std::string Why;
};

// Which project a name on the command line means: the project, or why none can be opened.
struct ProjectChoice {
    std::shared_ptr<core::Project> Project;
    std::string Why;
};

// Where a run begins when the command line asks for it (`--persona`, `--open`): signed in as one of the
// personas and inside a project, as if the person had picked them on the start pages, so scripts and people
// in the field go straight to the placement.
class StartAt {
  public:
    // The persona named by its number in the role chip's order (0–6), its account id ("firma", "leder",
    // "bas", "arbeider", "privat", "annen"; "guest" for the guest) or its chip label ("Gjest"), in any case.
    static PersonaChoice Persona(const DevAccounts& dev, std::string_view name);
    // The project named by its id ("361580") or its name ("Linbakken 15"), in any case; only a project
    // whose model the app package carries can be opened in AR.
    static ProjectChoice Project(const DevAccounts& dev, std::string_view name);

    // Signs in the persona asked for and enters the project asked for, logging what it opened. Absent when
    // done, else the sentence that refused it (a name that matches nothing, or the refusal of `EnterHouse`).
    static std::optional<std::string> Apply(Identity& identity, engine::Log& log,
                                            const std::optional<std::string>& persona,
                                            const std::optional<std::string>& project);
};

}  // namespace tommerly::app
