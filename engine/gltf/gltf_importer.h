#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/gltf/model_shelf.h"
#include "engine/platform/bytes.h"

namespace tommerly::engine {

class TaskRunner;
class Transform;
struct GltfContent;

// Imports a glTF 2.0 binary (.glb) held in memory. Parsing and the conversion of the meshes run on the task
// runner (the meshes spread over its workers); `LoadDone` and `InstantiateDone` are polled once a frame and
// report completion only there. The file is right-handed and the scene left-handed: instantiated content has
// the file's x negated, so a file point (x, y, z) lies at (−x, y, z) in the parent's space. Content is
// shared: two importers of one file through a `ModelShelf` get the same meshes.
class GltfImporter {
  public:
    explicit GltfImporter(TaskRunner& tasks);
    GltfImporter(const GltfImporter&) = delete;
    GltfImporter& operator=(const GltfImporter&) = delete;
    ~GltfImporter();

    // Starts parsing. The importer keeps the bytes only until they are parsed.
    void LoadBinary(Bytes bytes);
    void LoadBinary(std::vector<uint8_t> bytes) { LoadBinary(Bytes(std::move(bytes))); }
    // The same, unless a parse of `file` is on the shelf: then that one is taken and the bytes are dropped.
    // Otherwise this parse is left there for the next reader of the file.
    void LoadBinary(Bytes bytes, ModelShelf& shelf, const std::string& file);
    // Takes the parse of `file` from the shelf, or reads the file itself (in the background) and leaves its
    // parse there.
    void LoadFile(const std::string& file, ModelShelf& shelf);
    bool LoadDone();
    bool LoadSucceeded() const { return _loaded && _content; }
    // Why the load failed; empty after success.
    const std::string& Error() const { return _error; }
    // The parsed content, shared with every other importer of the same parse (null before a success).
    const std::shared_ptr<const GltfContent>& Content() const { return _content; }

    // Builds the file's default scene (the first scene when none is marked) under `parent`, on the main
    // thread. Fails when nothing was loaded or the file has no scene.
    void InstantiateMainScene(Transform& parent);
    bool InstantiateDone() const { return _instantiateStarted; }
    bool InstantiateSucceeded() const { return _instantiated; }
    // The same for content at hand; false when it has no scene.
    static bool Instantiate(const GltfContent& content, Transform& parent);

    // Parses and converts on the calling thread (spread over `tasks` when given); for tools and tests.
    static std::unique_ptr<GltfContent> ParseNow(const uint8_t* data, size_t size, std::string& error,
                                                 TaskRunner* tasks = nullptr);

    // Counts of the loaded content (0 before loading).
    size_t MeshCount() const;
    size_t NodeCount() const;

  private:
    // Frees `owner` (the bytes at `data`) as soon as the parser no longer needs them.
    static std::unique_ptr<GltfContent> Parse(const uint8_t* data, size_t size, Bytes* owner,
                                              std::string& error, TaskRunner* tasks);
    std::shared_future<GltfParse> Start(Bytes bytes);

    TaskRunner& _tasks;
    std::shared_future<GltfParse> _pending;
    std::shared_ptr<const GltfContent> _content;
    std::string _error;
    bool _loaded = false;
    bool _instantiateStarted = false;
    bool _instantiated = false;
};

}  // namespace tommerly::engine
