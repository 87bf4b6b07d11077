#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/org/can.h"

namespace tommerly::app {

// The tabs under the check screen's top bar, in the order of the tab row.
enum class Tab : int32_t { Kontroll = 0, Sjekkliste = 1, Avvik = 2, Tilvalg = 3, Ks = 4, Innstillinger = 5 };

inline constexpr int TabCount = 6;

// "Kontroll", "Sjekk", "Avvik", "Tilvalg", "KS", "Priser".
const char* TabLabel(Tab t);
// The screen's object name after "Screen": "Sjekkliste", "Avvik", "Tilvalg", "KS", "Innstillinger"; empty for
// `Kontroll`, which has no screen of its own.
const char* TabScreenName(Tab t);

// Whether the tab's button shows for the signed-in principal: `may` answers for the principal now,
// `projectOpen` tells whether a project is open and the principal holds its membership.
bool TabShown(Tab t, bool projectOpen, const std::function<bool(core::Can)>& may);

}  // namespace tommerly::app
