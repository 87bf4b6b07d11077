#pragma once

namespace tommerly::engine {

// Hands memory that was freed back to the system. The allocator keeps freed blocks for reuse, each thread's
// in a pool of its own, so what a large load freed on worker threads (the parse, the meshes' scratch) stays
// counted against the process while the main thread allocates the GPU's copies anew. Worth a call after such
// a load, not in a frame: it walks every pool. Does nothing where the allocator has no such call.
void ReturnFreedMemory();

}  // namespace tommerly::engine
