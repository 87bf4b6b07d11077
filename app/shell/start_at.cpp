#include "app/shell/start_at.h"

#include <charconv>

#include "app/work/dev_accounts.h"
#include "app/work/identity.h"
#include "core/common/date_time_offset.h"
#include "core/common/unicode.h"
#include "engine/platform/log.h"

namespace tommerly::app {

namespace {

// Names are matched in any case, Norwegian letters included ("LINBAKKEN", "ØSTLI").
std::string Lower(std::string_view s) {
    return core::Unicode::ToLowerInvariant(s);
}

// The account id of a persona; the guest's ("guest:" and its token) answers to "guest" as well.
bool AnswersTo(const DevAccounts::Persona& p, const std::string& name) {
    if (Lower(p.Label) == name) return true;
    const auto who = p.SignIn(core::DateTimeOffset::MinValue());
    if (!who) return false;
    const std::string id = Lower(who->UserId());
    // The match is anchored at position 0 and includes the colon: "guest" fits "guest:x1", but
    // "gue" does not.
    return id == name || id.rfind(name + ":", 0) == 0;
}

std::string Known(const DevAccounts& dev) {
    std::string out;
    for (size_t i = 0; i < dev.Personas.size(); ++i) {
        const auto who = dev.Personas[i].SignIn(core::DateTimeOffset::MinValue());
        std::string id = who ? who->UserId() : dev.Personas[i].Label;
        // Cut at the colon, so a guest's token stays out of the message.
        if (const size_t colon = id.find(':'); colon != std::string::npos) id.erase(colon);
        out += (i ? ", " : "") + std::to_string(i) + " " + id;
    }
    return out;
}

}  // namespace

PersonaChoice StartAt::Persona(const DevAccounts& dev, std::string_view name) {
    const int count = static_cast<int>(dev.Personas.size());
    int index = -1;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
    // Only a name that is a number to its last character counts as an index. With seven personas
    // "7" and "-1" are refused here, while "3x" or a number too large for int goes on to the name
    // lookup.
    if (ec == std::errc() && end == name.data() + name.size()) {
        if (index >= 0 && index < count) return {index, {}};
        return {std::nullopt, "--persona " + std::string(name) + ": the personas are numbered 0 to " +
                                  std::to_string(count - 1) + " (" + Known(dev) + ")"};
    }
    const std::string wanted = Lower(name);
    for (int i = 0; i < count; ++i)
        if (AnswersTo(dev.Personas[static_cast<size_t>(i)], wanted)) return {i, {}};
    // An account that exists without being a persona gets its own reason instead of "no such
    // persona".
    for (const auto& k : dev.Kontoer)
        if (Lower(k->Id) == wanted)
            return {std::nullopt, "--persona " + std::string(name) + ": " + k->Navn +
                                      " is no persona of the role chip (" + Known(dev) + ")"};
    return {std::nullopt, "--persona " + std::string(name) + ": no such persona (" + Known(dev) + ")"};
}

ProjectChoice StartAt::Project(const DevAccounts& dev, std::string_view name) {
    const std::string wanted = Lower(name);
    std::shared_ptr<core::Project> found;
    // The first match in list order wins, by id or by name.
    for (const auto& p : dev.Projects)
        if (!found && (Lower(p->Id) == wanted || Lower(p->NameNo.value_or("")) == wanted)) found = p;
    std::string known;
    for (const auto& p : dev.Projects)
        known += (known.empty() ? "" : ", ") + p->Id + " " + p->NameNo.value_or("");
    if (!found) return {nullptr, "--open " + std::string(name) + ": no such project (" + known + ")"};
    if (!DevAccounts::HasModel(found.get()))
        return {nullptr, "--open " + std::string(name) + ": " + found->NameNo.value_or(found->Id) +
                             " has no model in the app package, so it cannot be placed in AR (only " +
                             std::string(DevAccounts::BundledProjectId) + " has one)"};
    return {found, {}};
}

std::optional<std::string> StartAt::Apply(Identity& identity, engine::Log& log,
                                          const std::optional<std::string>& persona,
                                          const std::optional<std::string>& project) {
    DevAccounts& dev = identity.Dev();
    std::shared_ptr<core::Project> open;
    if (project) {
        ProjectChoice p = Project(dev, *project);
        if (!p.Project) return p.Why;
        open = std::move(p.Project);
    }
    if (persona) {
        const PersonaChoice choice = Persona(dev, *persona);
        if (!choice.Index) return choice.Why;
        // Set before EnterHouse, whose answer depends on the current persona.
        identity.SetPersona(*choice.Index);
    }
    // With no project asked for, the persona alone is a complete success.
    if (!open) return std::nullopt;
    // Staff enter the project, private customers and guests its show house: EnterHouse takes the one that
    // fits the persona.
    if (auto refused = identity.EnterHouse(open, dev.HouseFor(open.get())))
        return "--open " + *project + " as " + identity.PersonaLabel() + ": " + *refused;
    log.Info("[Tommerly] open at start: " + open->Id + " " + open->NameNo.value_or("") + " as " +
             identity.PersonaLabel());
    return std::nullopt;
}

}  // namespace tommerly::app
