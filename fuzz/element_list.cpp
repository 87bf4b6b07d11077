// Feeds arbitrary text to the element list reader: it may refuse it, but only by throwing.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "app/model/element_bundle.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using namespace tommerly;

// Platform, world and bundle are static: they are built once, and the same bundle loads each new
// input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Platform platform;
    platform.Log.SetPrinting(false);
    static engine::World world(platform);
    static app::ElementBundle* bundle = world.CreateObject("Tommerly")->AddComponent<app::ElementBundle>();
    // Anything derived from std::exception counts as a refusal; other thrown types escape and end
    // the run.
    try {
        bundle->Load(std::string(reinterpret_cast<const char*>(data), size));
        if (const auto* index = bundle->Index()) {
            for (const auto& e : index->All()) {
                // Looks up candidates at each element's own centre, so the index is queried with
                // coordinates from the input.
                std::vector<std::pair<core::ElementPtr, double>> found;
                bundle->Candidates(e->CentreMm[0], e->CentreMm[1], e->CentreMm[2], found);
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
