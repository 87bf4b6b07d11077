// Feeds arbitrary bytes to the glTF import and instantiates whatever parses.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/gltf/gltf_content.h"
#include "engine/gltf/gltf_importer.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using namespace tommerly;

// Platform, world and importer are local, so each input that parses gets its own scene.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    // Input that does not parse ends here, before any of them is built.
    if (!engine::GltfImporter::ParseNow(data, size, error)) return 0;
    engine::Platform platform;
    platform.Log.SetPrinting(false);
    engine::World world(platform);
    // Set before loading, as LoadDone follows LoadBinary at once with no waiting in between.
    platform.Tasks.SetMode(engine::TaskRunner::Mode::Inline);
    engine::GltfImporter importer(platform.Tasks);
    importer.LoadBinary(std::vector<uint8_t>(data, data + size));
    importer.LoadDone();
    importer.InstantiateMainScene(world.CreateObject("Model")->GetTransform());
    return 0;
}
