/*
 * A point left at Ubesvart is never counted as blocked by Checklist::Progress.
 */
#pragma once

#include <cstdint>

namespace tommerly::core {

enum class Answer : int32_t { Ubesvart = 0, Ok = 1, Avvik = 2, IkkeRelevant = 3 };

}  // namespace tommerly::core
