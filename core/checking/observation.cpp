/*
 * Builds the question key that CurrentScoped groups by; HasScopeKey must match its format.
 */
#include "core/checking/observation.h"

namespace tommerly::core {

std::optional<std::string> Observation::ScopeKey() const {
    if (!Scope) return std::nullopt;
    return *Scope + ":" + ScopeId.value_or("") + "|" + ItemId.value_or("");
}

}  // namespace tommerly::core
