#pragma once

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tommerly::engine {

struct GltfContent;

// What parsing one file gave: its content, or why there is none.
struct GltfParse {
    std::shared_ptr<const GltfContent> Content;
    std::string Error;
};

// A parse of a glTF file left for the next reader of the same file, so that two readers (the app and the
// desktop build's simulated site) parse it once and share its meshes. The first reader puts its parse here
// (it may still be running); the next takes it away, so the shelf keeps nothing alive for longer. Used on the
// main thread only.
class ModelShelf {
  public:
    void Put(const std::string& file, std::shared_future<GltfParse> parse);
    // The parse left for `file`, now no longer on the shelf; none when nobody left one.
    std::optional<std::shared_future<GltfParse>> Take(const std::string& file);
    bool Has(const std::string& file) const { return _parses.contains(KeyOf(file)); }

    // One key for a path and its file:// address.
    static std::string KeyOf(const std::string& fileOrAddress);

  private:
    std::map<std::string, std::shared_future<GltfParse>> _parses;
};

}  // namespace tommerly::engine
