/*
 * Packs all elements into one binary glTF string with a JSON chunk and a binary chunk. For each
 * element the loop appends positions, normals and indices to the binary data, and records the
 * views, accessors, mesh, material and node that point at them. Everything refers to everything
 * else by array index, so each index is taken right where its entry is added. The JSON is
 * assembled after the loop, once the buffer's final size is known, and the header and chunks are
 * joined last.
 */
#include "tools/house_gen/glb_writer.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace tommerly::house_gen {

namespace {

using Json = nlohmann::ordered_json;

// Numeric codes defined by glTF, which takes them over from OpenGL; readers depend on these exact
// values.
constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;
constexpr int kTriangles = 4;

// Flat colours for viewers without the timber look (linear RGB).
Json MaterialFor(const std::string& name) {
    static const std::map<std::string, std::array<double, 3>> kColours = {
        {"WoodSoft2", {0.80, 0.62, 0.40}}, {"WoodSoftBasePaint2", {0.88, 0.87, 0.83}},
        {"Masonite", {0.45, 0.32, 0.20}},  {"Takstein", {0.18, 0.18, 0.20}},
        {"Sponplate", {0.74, 0.64, 0.46}},
    };
    const auto it = kColours.find(name);
    // A name missing from the table still gets its own material under that name, only in neutral
    // grey.
    const std::array<double, 3> c = it == kColours.end() ? std::array<double, 3>{0.6, 0.6, 0.6} : it->second;
    return {
        {"name", name},
        {"pbrMetallicRoughness",
         {{"baseColorFactor", {c[0], c[1], c[2], 1.0}}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.85}}}};
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

template <typename T>
void PutRaw(std::string& bin, const std::vector<T>& values) {
    // glTF buffers are little-endian, as is every machine this runs on.
    static_assert(std::endian::native == std::endian::little);
    // Appends the bytes without padding; the view lambda in Write aligns the end afterwards.
    const size_t at = bin.size();
    bin.resize(at + values.size() * sizeof(T));
    std::memcpy(bin.data() + at, values.data(), values.size() * sizeof(T));
}

}  // namespace

std::string GlbWriter::Write(const std::vector<ElementDraft>& elements,
                             const std::vector<ElementMesh>& meshes, const std::string& sceneName) {
    if (elements.size() != meshes.size())
        throw std::invalid_argument("GlbWriter::Write(): one mesh per element");
    std::string bin;
    Json views = Json::array();
    Json accessors = Json::array();
    Json nodes = Json::array();
    Json jsonMeshes = Json::array();
    Json materials = Json::array();
    Json sceneNodes = Json::array();
    std::map<std::string, int> materialIndex;

    // Call this straight after PutRaw: the offset is found by counting byteLength back from the
    // end of the buffer. Padding comes after that and is not part of the view's length, so a
    // 6-byte view would be followed by two zero bytes. This keeps the next view on a 4-byte
    // boundary, as float and uint32 data need.
    auto view = [&](size_t byteLength, int target) {
        views.push_back({{"buffer", 0},
                         {"byteOffset", bin.size() - byteLength},
                         {"byteLength", byteLength},
                         {"target", target}});
        while (bin.size() % 4 != 0)
            bin.push_back('\0');
        return static_cast<int>(views.size()) - 1;
    };

    for (size_t i = 0; i < elements.size(); ++i) {
        const ElementDraft& e = elements[i];
        const ElementMesh& m = meshes[i];
        const auto vertices = m.VertexCount();

        PutRaw(bin, m.Positions);
        const int positionView = view(m.Positions.size() * sizeof(float), kArrayBuffer);
        // glTF requires min and max on position accessors, and they must match the stored floats,
        // which is why the mesh's own bounds are used.
        accessors.push_back({{"bufferView", positionView},
                             {"componentType", kFloat},
                             {"count", vertices},
                             {"type", "VEC3"},
                             {"min", {m.Lo.x, m.Lo.y, m.Lo.z}},
                             {"max", {m.Hi.x, m.Hi.y, m.Hi.z}}});
        const int positions = static_cast<int>(accessors.size()) - 1;

        PutRaw(bin, m.Normals);
        const int normalView = view(m.Normals.size() * sizeof(float), kArrayBuffer);
        accessors.push_back(
            {{"bufferView", normalView}, {"componentType", kFloat}, {"count", vertices}, {"type", "VEC3"}});
        const int normals = static_cast<int>(accessors.size()) - 1;

        int indexType = kUnsignedInt;
        size_t indexBytes = m.Indices.size() * sizeof(uint32_t);
        // At 65535 vertices the highest index is 65534, which leaves out 65535, a value glTF does
        // not allow as a 16-bit index. With 24 vertices per block, up to 2730 blocks (65520
        // vertices) fit; one more switches to 32-bit indices.
        if (vertices <= 65535) {
            PutRaw(bin, std::vector<uint16_t>(m.Indices.begin(), m.Indices.end()));
            indexType = kUnsignedShort;
            indexBytes = m.Indices.size() * sizeof(uint16_t);
        } else {
            PutRaw(bin, m.Indices);
        }
        const int indexView = view(indexBytes, kElementArrayBuffer);
        accessors.push_back({{"bufferView", indexView},
                             {"componentType", indexType},
                             {"count", m.Indices.size()},
                             {"type", "SCALAR"}});
        const int indices = static_cast<int>(accessors.size()) - 1;

        // The candidate index is the current material count, so a new material must be pushed at
        // once to land there. Materials A, B, A give indices 0, 1, 0 and two entries.
        auto [it, added] = materialIndex.try_emplace(e.Material, static_cast<int>(materials.size()));
        if (added) materials.push_back(MaterialFor(e.Material));

        jsonMeshes.push_back({{"name", e.Node},
                              {"primitives",
                               {{{"attributes", {{"POSITION", positions}, {"NORMAL", normals}}},
                                 {"indices", indices},
                                 {"material", it->second},
                                 {"mode", kTriangles}}}}});
        const glm::dvec3 t = m.TranslationUnits;
        // Each element adds exactly one mesh and one node, so i serves as the index of both.
        nodes.push_back({{"name", e.Node}, {"mesh", i}, {"translation", {t.x, t.y, t.z}}});
        sceneNodes.push_back(i);
    }

    // The single buffer has no uri, which in a .glb means its data is the binary chunk.
    Json gltf = {{"asset", {{"version", "2.0"}, {"generator", "Tommerly house_gen"}}},
                 {"scene", 0},
                 {"scenes", {{{"name", sceneName}, {"nodes", sceneNodes}}}},
                 {"nodes", nodes},
                 {"meshes", jsonMeshes},
                 {"materials", materials},
                 {"accessors", accessors},
                 {"bufferViews", views},
                 {"buffers", {{{"byteLength", bin.size()}}}}};
    std::string json = gltf.dump();
    // Chunks must end on a 4-byte boundary, and JSON is padded with spaces so that it still
    // parses. The binary chunk was already padded view by view.
    while (json.size() % 4 != 0)
        json.push_back(' ');

    // 12 bytes of file header plus 8 bytes of length and type before each chunk. Checking the
    // total first means that the narrower chunk lengths below also fit in 32 bits.
    const size_t total = 12 + 8 + json.size() + 8 + bin.size();
    if (total > UINT32_MAX) throw std::length_error("GlbWriter::Write(): a .glb file holds at most 4 GiB");
    std::string out;
    out.reserve(total);
    // PutU32 writes the lowest byte first, so this constant comes out as the bytes 67 6C 54 46.
    PutU32(out, 0x46546C67);  // "glTF"
    PutU32(out, 2);
    PutU32(out, static_cast<uint32_t>(total));
    PutU32(out, static_cast<uint32_t>(json.size()));
    PutU32(out, 0x4E4F534A);  // "JSON"
    out += json;
    PutU32(out, static_cast<uint32_t>(bin.size()));
    PutU32(out, 0x004E4942);  // "BIN"
    out += bin;
    return out;
}

}  // namespace tommerly::house_gen
