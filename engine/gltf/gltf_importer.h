#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace tommerly::engine {

class Transform;
struct GltfContent;

// Imports a glTF 2.0 binary (.glb) held in memory. Parsing and the conversion of the meshes run off the main
// thread; `LoadDone` and `InstantiateDone` are polled once a frame and report completion only there. The file
// is right-handed and the scene left-handed: instantiated content has the file's x negated, so a file point
// (x, y, z) lies at (−x, y, z) in the parent's space.
class GltfImporter {
  public:
    GltfImporter();
    GltfImporter(const GltfImporter&) = delete;
    GltfImporter& operator=(const GltfImporter&) = delete;
    ~GltfImporter();

    // Starts parsing. The importer keeps the bytes only until they are parsed.
    void LoadBinary(std::vector<uint8_t> bytes);
    bool LoadDone();
    bool LoadSucceeded() const { return _loaded && _content; }
    // Why the load failed; empty after success.
    const std::string& Error() const { return _error; }

    // Builds the file's default scene (the first scene when none is marked) under `parent`, on the main
    // thread. Fails when nothing was loaded or the file has no scene.
    void InstantiateMainScene(Transform& parent);
    bool InstantiateDone() const { return _instantiateStarted; }
    bool InstantiateSucceeded() const { return _instantiated; }

    // Parses and converts on the calling thread; for tools and tests.
    static std::unique_ptr<GltfContent> ParseNow(const uint8_t* data, size_t size, std::string& error);

    // Counts of the loaded content (0 before loading).
    size_t MeshCount() const;
    size_t NodeCount() const;

  private:
    // Frees `owner` (the bytes at `data`) as soon as the parser no longer needs them.
    static std::unique_ptr<GltfContent> Parse(const uint8_t* data, size_t size, std::vector<uint8_t>* owner,
                                              std::string& error);

    struct Loaded {
        std::unique_ptr<GltfContent> content;
        std::string error;
    };

    std::future<Loaded> _pending;
    std::unique_ptr<GltfContent> _content;
    std::string _error;
    bool _loaded = false;
    bool _instantiateStarted = false;
    bool _instantiated = false;
};

}  // namespace tommerly::engine
