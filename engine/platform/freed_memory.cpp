#include "engine/platform/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tommerly::engine {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace tommerly::engine
