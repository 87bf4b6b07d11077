#pragma once

#include <cstdint>

namespace tommerly::core {

// How a checklist point is checked.
enum class Method : int32_t {
    Ar = 0,    // judged with the AR model
    Maal = 1,  // measured with a tool; a value is required
    Foto = 2,  // documented by photo
};

}  // namespace tommerly::core
