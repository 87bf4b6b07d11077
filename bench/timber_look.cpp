// The timber look on the large generated model: one whole Apply (split every bound timber mesh into pieces,
// frame them, write both wood channels), reported as mesh vertices baked per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_set>

#include "app/model/element_bundle.h"
#include "app/model/timber_look.h"
#include "engine/gltf/gltf_importer.h"
#include "engine/platform/platform.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using namespace tommerly;

namespace {

const std::string LargeDir = std::string(TOMMERLY_GENERATED_DIR) + "/large";

// Binary mode keeps the bytes of the glb unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The large model instantiated and bound, as the load sequence has it at the stage "materialer".
struct BoundModel {
    engine::Platform platform;
    // Declared after platform, which it is built on, so it is destroyed first.
    std::unique_ptr<engine::World> world;
    // Like look, a plain pointer to a component on an object in the world; valid only while the
    // world lives.
    app::ElementBundle* bundle = nullptr;
    app::TimberLook* look = nullptr;
    long vertices = 0;  // of the meshes the look bakes, each shared mesh once

    // Returns false with the reason in why when the import fails.
    bool Load(std::string& why) {
        platform.Log.SetPrinting(false);
        platform.PackageFolder = TOMMERLY_ASSETS_DIR;  // for the Timber shader
        world = std::make_unique<engine::World>(platform);
        engine::GameObject* root = world->CreateObject("Tommerly");
        bundle = root->AddComponent<app::ElementBundle>();
        look = root->AddComponent<app::TimberLook>();
        engine::GameObject* model = root->CreateChild("Model");
        bundle->Load(ReadAll(LargeDir + "/elements.json"));
        const std::string glb = ReadAll(LargeDir + "/model.glb");
        engine::GltfImporter importer(platform.Tasks);
        importer.LoadBinary(std::vector<uint8_t>(glb.begin(), glb.end()));
        // Spins until the importer reports that it is done; nothing else has to happen here
        // meanwhile, and loading is outside the timed loop.
        while (!importer.LoadDone()) {
        }
        if (!importer.LoadSucceeded()) {
            why = "the large model does not load: " + importer.Error();
            return false;
        }
        importer.InstantiateMainScene(model->GetTransform());
        // Comes after instantiation, since the elements are bound to the transforms created there.
        bundle->Attach(model->GetTransform());
        std::unordered_set<const engine::Mesh*> seen;
        for (const auto& e : bundle->Index()->All()) {
            auto* t = bundle->TransformFor(e->Id);
            auto* f = t ? t->Object().GetComponent<engine::MeshFilter>() : nullptr;
            // The insert is tested last, so seen holds only meshes that count. Two elements
            // sharing a mesh of 24 vertices add 24, not 48.
            if (!f || !f->Mesh || !app::TimberLook::KindFor(*e) || !seen.insert(f->Mesh.get()).second)
                continue;
            vertices += long(f->Mesh->Vertices.size());
        }
        return true;
    }
};

void BM_TimberLookApply(benchmark::State& state) {
    // Checked first so that an unbuilt model is reported with the target to build, not as a failed
    // import.
    if (!std::filesystem::exists(LargeDir + "/model.glb")) {
        state.SkipWithError(("no large model in " + LargeDir + " (build the large_model target)").c_str());
        return;
    }
    BoundModel m;
    std::string why;
    if (!m.Load(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    int pieces = 0;
    for (auto _ : state) {
        // Each iteration applies the look to the same loaded model again; pieces keeps the count
        // from the last one.
        pieces = m.look->Apply(m.bundle);
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = pieces;
    state.counters["vertices"] = double(m.vertices);
    // The value is per iteration: the library multiplies it by the iterations and divides by the
    // time. 1000 vertices over 10 iterations in 2 s gives 5000 per second.
    state.counters["vertices/s"] =
        benchmark::Counter(double(m.vertices), benchmark::Counter::kIsIterationInvariantRate);
}
// At least two seconds of measuring, so that a slow Apply still gets repeated iterations where
// time allows.
BENCHMARK(BM_TimberLookApply)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
