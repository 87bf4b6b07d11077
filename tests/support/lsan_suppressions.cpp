// Shared by every test program; only those that open GL have anything to suppress.
// The software GL driver (Mesa's llvmpipe and the LLVM it compiles shaders with) keeps allocations it never
// frees; they are the driver's, not the program's, and are left out of the leak check.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libLLVM\n"
           "leak:swrast_dri\n"
           "leak:libgallium\n"
           "leak:libEGL_mesa\n"
           "leak:libGLX_mesa\n"
           "leak:libglapi\n";
}
