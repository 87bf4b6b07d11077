/*
 * Checks a glTF binary against the JSON records that describe its elements, and fills an
 * AssetReport with counts and with a sentence for what disagrees. VerifyInto reads the meshes into
 * MeshNode values, binds each record to a mesh by node name, and compares extents, pieces and
 * stated sizes. Checks that need the whole set come last: meshes without a record, centres too
 * close together, and the self-check's tally. A faulty mesh or record is noted and the run goes
 * on, so that one run can report many problems; an unreadable model or a JSON text that is not an
 * array ends it early.
 */
#include "tools/house_gen/asset_verifier.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include <fmt/format.h>
#include <tiny_gltf.h>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "tools/house_gen/mesh_extent.h"
#include "tools/house_gen/piece_splitter.h"

namespace tommerly::house_gen {

namespace {

using Json = nlohmann::json;
// Problems beyond this number are only counted, which keeps the report short when one mistake
// repeats over a whole model.
constexpr size_t kMostProblems = 50;
// A box has 6 faces of 2 triangles, so 12, and 6 faces of 4 vertices, so 24: the faces do not
// share corners, because each has its own normal.
constexpr int kBoxTriangles = 12;
constexpr int kBoxVertices = 24;

// Writes straight into the vector it is given, which has to outlive it. With 53 problems the
// vector ends up with 50 texts and one last line that tells of 3 more.
class ProblemList {
  public:
    explicit ProblemList(std::vector<std::string>& out) : _out(out) {}
    // Notes how many were left out; call once, at the end.
    void Close() {
        if (_dropped > 0) _out.push_back(fmt::format("… and {} more problems", _dropped));
        _dropped = 0;
    }
    template <typename... Args>
    void Add(fmt::format_string<Args...> f, Args&&... args) {
        if (_out.size() < kMostProblems) {
            _out.push_back(fmt::format(f, std::forward<Args>(args)...));
        } else {
            ++_dropped;
        }
    }

  private:
    std::vector<std::string>& _out;
    size_t _dropped = 0;
};

// One mesh as read from the model. Positions holds x, y and z in turn, three floats a vertex, and
// Indices three entries a triangle. Lo and Hi are the bounds of Positions in the mesh's own units,
// before Translation is applied.
struct MeshNode {
    std::string Name;
    glm::dvec3 Translation{0.0};
    std::vector<float> Positions;
    std::vector<uint32_t> Indices;
    glm::vec3 Lo{0.0f};
    glm::vec3 Hi{0.0f};
};

// Finds the first element of an accessor and the distance in bytes from one to the next. The whole
// range is checked here, so the readers can copy a.count elements without further checks. Returns
// null with the reason in `why`; the pointer leads into the model's own buffer and is valid only
// as long as that is.
const unsigned char* AccessorData(const tinygltf::Model& m, const tinygltf::Accessor& a, size_t elementBytes,
                                  size_t& stride, std::string& why) {
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) {
        why = "accessor without a buffer view";
        return nullptr;
    }
    const auto& view = m.bufferViews[a.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) {
        why = "buffer view without a buffer";
        return nullptr;
    }
    const auto& data = m.buffers[view.buffer].data;
    // In glTF no stride means that the elements lie back to back.
    stride = view.byteStride == 0 ? elementBytes : view.byteStride;
    const size_t start = view.byteOffset + a.byteOffset;
    // The last element needs its own bytes but no full stride: 3 elements of 12 bytes at stride 16
    // need 16 * 2 + 12 = 44 bytes, not 48. A count of zero is handled apart, because count - 1
    // would wrap around.
    const size_t need = a.count == 0 ? 0 : stride * (a.count - 1) + elementBytes;
    // Two limits: the accessor has to stay inside its view, and the view inside its buffer.
    if (a.byteOffset + need > view.byteLength || view.byteOffset + view.byteLength > data.size()) {
        why = "accessor reaches past its buffer";
        return nullptr;
    }
    return data.data() + start;
}

// Copies an attribute of three floats per vertex into one flat vector. On failure `out` is left as
// it was and `why` says what was wrong.
bool ReadVec3(const tinygltf::Model& m, int index, std::vector<float>& out, std::string& why) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
        why = "missing accessor";
        return false;
    }
    const auto& a = m.accessors[index];
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || a.type != TINYGLTF_TYPE_VEC3) {
        why = "attribute is not float VEC3";
        return false;
    }
    size_t stride = 0;
    const unsigned char* p = AccessorData(m, a, 12, stride, why);
    if (!p) return false;
    out.resize(a.count * 3);
    // Copied one by one because other attributes may lie between the elements; 12 is the size of
    // three floats.
    for (size_t i = 0; i < a.count; ++i)
        std::memcpy(&out[3 * i], p + i * stride, 12);
    return true;
}

// Reads indices of 1, 2 or 4 bytes and widens them to 32 bits, so that later code deals with one
// type. Whether they point at existing vertices is left to the caller, who knows the vertex count.
bool ReadIndices(const tinygltf::Model& m, int index, std::vector<uint32_t>& out, std::string& why) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
        why = "primitive without indices";
        return false;
    }
    const auto& a = m.accessors[index];
    size_t bytes = 0;
    switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            bytes = 1;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            bytes = 2;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            bytes = 4;
            break;
        default:
            why = "indices of an unsupported type";
            return false;
    }
    if (a.type != TINYGLTF_TYPE_SCALAR) {
        why = "indices are not scalars";
        return false;
    }
    size_t stride = 0;
    const unsigned char* p = AccessorData(m, a, bytes, stride, why);
    if (!p) return false;
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* q = p + i * stride;
        if (bytes == 1) {
            out[i] = *q;
        } else if (bytes == 2) {
            uint16_t v;
            // Copied through memcpy, as the bytes need not be aligned for a 16-bit read.
            std::memcpy(&v, q, 2);
            out[i] = v;
        } else {
            std::memcpy(&out[i], q, 4);
        }
    }
    return true;
}

// Reads every node's mesh; problems with the model's structure go to `problems`.
std::vector<MeshNode> ReadMeshNodes(const tinygltf::Model& model, ProblemList& problems,
                                    AssetReport& report) {
    // A mesh enters the result and the report's counts only when its geometry could be read in
    // full. Lesser problems, such as wrong stated bounds, are noted and the mesh is kept.
    std::vector<MeshNode> out;
    if (model.defaultScene < 0 || model.defaultScene >= static_cast<int>(model.scenes.size())) {
        problems.Add("model.glb has no default scene");
    } else if (model.scenes[model.defaultScene].nodes.size() != model.nodes.size()) {
        problems.Add("the default scene lists {} of {} nodes", model.scenes[model.defaultScene].nodes.size(),
                     model.nodes.size());
    }
    for (const auto& node : model.nodes) {
        if (node.mesh < 0) continue;
        if (node.mesh >= static_cast<int>(model.meshes.size())) {
            problems.Add("node {} names a missing mesh", node.name);
            continue;
        }
        // Only the translation is used to place a mesh, so any other transform would make the
        // measured extents wrong. The node is still read, to find further problems.
        if (!node.children.empty() || !node.rotation.empty() || !node.scale.empty() || !node.matrix.empty()) {
            problems.Add("node {} has children, a rotation, a scale or a matrix", node.name);
        }
        MeshNode mn;
        mn.Name = node.name;
        if (node.translation.size() == 3) {
            mn.Translation = {node.translation[0], node.translation[1], node.translation[2]};
        }
        const auto& mesh = model.meshes[node.mesh];
        if (mesh.primitives.size() != 1) {
            problems.Add("mesh of node {} has {} primitives, not 1", node.name, mesh.primitives.size());
            continue;
        }
        const auto& prim = mesh.primitives[0];
        if (prim.mode != TINYGLTF_MODE_TRIANGLES)
            problems.Add("mesh of node {} is not made of triangles", node.name);
        // Stays empty when an attribute is absent, since no reader has run to fill it; the message
        // below then falls back to its own words.
        std::string why;
        std::vector<float> normals;
        const auto pos = prim.attributes.find("POSITION");
        const auto nor = prim.attributes.find("NORMAL");
        // The order matters: each lookup is tested before its iterator is used, and the first
        // failure ends the chain with its reason in `why`.
        if (pos == prim.attributes.end() || !ReadVec3(model, pos->second, mn.Positions, why) ||
            nor == prim.attributes.end() || !ReadVec3(model, nor->second, normals, why) ||
            !ReadIndices(model, prim.indices, mn.Indices, why)) {
            problems.Add("mesh of node {}: {}", node.name, why.empty() ? "no positions or normals" : why);
            continue;
        }
        const size_t vertices = mn.Positions.size() / 3;
        // There must be at least one vertex, as many normals as positions, and whole triangles.
        if (vertices == 0 || normals.size() != mn.Positions.size() || mn.Indices.size() % 3 != 0) {
            problems.Add("mesh of node {}: {} vertices, {} normals, {} indices", node.name, vertices,
                         normals.size() / 3, mn.Indices.size());
            continue;
        }
        // Has to be settled here, because CheckPieces later uses these indices as subscripts
        // without a check.
        if (std::any_of(mn.Indices.begin(), mn.Indices.end(), [&](uint32_t i) { return i >= vertices; })) {
            problems.Add("mesh of node {} has an index past its vertices", node.name);
            continue;
        }
        for (size_t i = 0; i < normals.size(); i += 3) {
            const double len =
                std::sqrt(double(normals[i]) * normals[i] + double(normals[i + 1]) * normals[i + 1] +
                          double(normals[i + 2]) * normals[i + 2]);
            // Allows for float rounding: a length of 1.0005 passes, 1.002 does not. One report per
            // mesh is enough, hence the break.
            if (std::fabs(len - 1.0) > 1e-3) {
                problems.Add("mesh of node {} has a normal of length {}", node.name, len);
                break;
            }
        }
        // Starts from the first vertex, which exists because empty meshes were turned away above.
        // Starting from zero would stretch the bounds to the origin.
        mn.Lo = mn.Hi = {mn.Positions[0], mn.Positions[1], mn.Positions[2]};
        for (size_t i = 0; i < mn.Positions.size(); i += 3) {
            for (int a = 0; a < 3; ++a) {
                mn.Lo[a] = std::min(mn.Lo[a], mn.Positions[i + a]);
                mn.Hi[a] = std::max(mn.Hi[a], mn.Positions[i + a]);
            }
        }
        const auto& acc = model.accessors[pos->second];
        if (acc.minValues.size() != 3 || acc.maxValues.size() != 3) {
            problems.Add("positions of node {} lack min and max", node.name);
        } else {
            for (int a = 0; a < 3; ++a) {
                // Compared exactly, after narrowing: the stated bounds are doubles and the
                // positions floats, so 0.1 as a double has to become the float nearest to 0.1
                // before the two can be equal.
                if (static_cast<float>(acc.minValues[a]) != mn.Lo[a] ||
                    static_cast<float>(acc.maxValues[a]) != mn.Hi[a]) {
                    problems.Add("positions of node {} state other bounds than they have", node.name);
                    break;
                }
            }
        }
        ++report.Meshes;
        report.Vertices += static_cast<int64_t>(vertices);
        report.Triangles += static_cast<int64_t>(mn.Indices.size() / 3);
        out.push_back(std::move(mn));
    }
    return out;
}

// Reads an array of exactly three numbers; a missing key, another length or an entry that is not a
// number gives no value, never a partly filled one.
std::optional<std::array<double, 3>> Triple(const Json& rec, const char* key) {
    const auto it = rec.find(key);
    if (it == rec.end() || !it->is_array() || it->size() != 3) return std::nullopt;
    std::array<double, 3> v{};
    for (size_t i = 0; i < 3; ++i) {
        if (!(*it)[i].is_number()) return std::nullopt;
        v[i] = (*it)[i].get<double>();
    }
    return v;
}

// Gives 0 for a key that is absent or not a number, so its callers take 0 to mean "not stated".
double SpecNumber(const Json& spec, const char* key) {
    const auto it = spec.find(key);
    return it != spec.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Stated sizes against the measured extents, by kind (and by family for joists and decks): horizontal
// length, vertical height, thickness across.
void CheckStatedSizes(const std::string& who, const std::string& kind, const Json& spec,
                      const std::array<double, 3>& dims, ProblemList& problems) {
    // The second axis is the vertical one. Dims of {200, 2400, 4000} give a horizontal length of
    // 4000, a height of 2400 and 200 across, whichever way the element is turned by a quarter.
    const double tol = AssetVerifier::SizeToleranceMm;
    const double horizontal = std::max(dims[0], dims[2]);
    const double across = std::min(dims[0], dims[2]);
    // A size that is not stated passes, and so does one that is off by exactly the tolerance.
    auto agree = [&](const char* key, double measured) {
        const double stated = SpecNumber(spec, key);
        if (stated != 0 && std::fabs(stated - measured) > tol) {
            problems.Add("{}: {} {} mm but the geometry measures {} mm", who, key, stated, measured);
        }
    };
    for (const char* key : {"length", "thickness", "cc", "count", "height"}) {
        // Builds the flag's name from the key: "length" gives "hasLength" and "cc" gives "hasCc".
        const std::string flag = fmt::format("has{}{}", static_cast<char>(std::toupper(key[0])), key + 1);
        const auto it = spec.find(flag);
        // A flag that is present has to be true exactly when its number is stated and not 0. A
        // missing flag is no problem.
        if (it != spec.end() && it->is_boolean() && it->get<bool>() != (SpecNumber(spec, key) != 0)) {
            problems.Add("{}: {} does not match {}", who, flag, key);
        }
    }

    const std::string family = spec.value("family", "");
    if (kind == "opening") {
        if (family != "Vindu" && family != "Dør") problems.Add("{}: opening family is \"{}\"", who, family);
        const auto size = spec.find("size");
        if (size == spec.end() || !size->is_array() || size->size() != 2 || !(*size)[0].is_number() ||
            !(*size)[1].is_number()) {
            problems.Add("{}: an opening needs a size [width, height]", who);
        } else {
            // Both sides are sorted from large to small, so the order of width and height and the
            // opening's direction do not matter. A size of [900, 2100] becomes {2100, 900}, dims
            // of {900, 2100, 98} become {2100, 900, 98}, and the smallest one left, 98, is taken
            // as the thickness.
            std::array<double, 2> s = {(*size)[0].get<double>(), (*size)[1].get<double>()};
            std::array<double, 3> m = dims;
            std::sort(s.rbegin(), s.rend());
            std::sort(m.rbegin(), m.rend());
            if (std::fabs(s[0] - m[0]) > tol || std::fabs(s[1] - m[1]) > tol) {
                problems.Add("{}: size {} × {} but the geometry measures {} × {}", who, s[0], s[1], m[0],
                             m[1]);
            }
            agree("thickness", m[2]);
        }
        // A sill of 0 is accepted; only a missing one or one that is not a number is a problem.
        if (!spec.contains("sill") || !spec["sill"].is_number())
            problems.Add("{}: an opening needs a sill", who);
    } else if (kind == "wall" || kind == "truss" || family == "Bjelkelag") {
        // Length and height are required here, while a thickness is compared only when it is
        // stated.
        if (SpecNumber(spec, "length") == 0 || SpecNumber(spec, "height") == 0) {
            problems.Add("{}: a {} needs a stated length and height", who, kind);
        }
        agree("length", horizontal);
        agree("height", dims[1]);
        agree("thickness", across);
    } else if (family == "Gulv") {
        // These lie flat, so their thickness is measured along the vertical axis, not across.
        agree("length", horizontal);
        agree("thickness", dims[1]);
    } else if (kind == "roof") {
        // The longest dimension is taken on whichever axis it falls.
        agree("length", *std::max_element(dims.begin(), dims.end()));
    }
}

// The app's self-check: records whose "spec" object has a "size" array and both a width and a height.
void SelfCheck(const Json& spec, const std::array<double, 3>& dims, AssetReport& report) {
    // A record without a size array is not counted as stated and cannot fail the self-check.
    const auto size = spec.find("size");
    if (size == spec.end() || !size->is_array()) return;
    auto nz = [&](const char* key) -> std::optional<double> {
        const double v = SpecNumber(spec, key);
        return v == 0 ? std::nullopt : std::optional<double>(v);
    };
    // A number in the size array is used as it is, even 0. Only when the entry is missing or not a
    // number does "length" stand in, and there 0 counts as absent. The height below works the same
    // way with "height".
    const std::optional<double> w =
        size->size() >= 1 && (*size)[0].is_number() ? (*size)[0].get<double>() : nz("length");
    const std::optional<double> h =
        size->size() >= 2 && (*size)[1].is_number() ? (*size)[1].get<double>() : nz("height");
    if (!w || !h) return;
    // Counted before the comparison, so that Stated minus Agreeing is the number of records that
    // are off.
    ++report.Stated;
    std::array<double, 3> m = dims;
    std::sort(m.rbegin(), m.rend());
    const double s1 = std::max(*w, *h);
    const double s2 = std::min(*w, *h);
    // The stated pair is held against the two largest dimensions. For 900 by 2100 and dims of
    // {2102, 900, 98} the differences are 2 and 0, so d is 2: WorstMm rises to at least 2 and
    // Agreeing stays as it was.
    const double d = std::max(std::fabs(m[0] - s1), std::fabs(m[1] - s2));
    report.WorstMm = std::max(report.WorstMm, d);
    if (d <= AssetVerifier::SizeToleranceMm) ++report.Agreeing;
}

void CheckPieces(const MeshNode& mesh, const std::array<double, 3>& dims, ProblemList& problems,
                 AssetReport& report) {
    // Millimetres per unit as the timber look derives them.
    const float largestDim = static_cast<float>(std::max({dims[0], dims[1], dims[2]}));
    // The longest side in the mesh's units; against the longest one in millimetres it gives the
    // scale. 2400 mm over a side of 2.4 gives 1000. When either is close to zero the scale is 1,
    // which avoids a division by zero.
    const float side = std::max({mesh.Hi.x - mesh.Lo.x, mesh.Hi.y - mesh.Lo.y, mesh.Hi.z - mesh.Lo.z});
    const float mmPerUnit = side < 1e-5f || largestDim < 1e-5f ? 1.0f : largestDim / side;
    const auto split = PieceSplitter::Split(mesh.Positions, mesh.Indices, mmPerUnit);
    // Tallies triangles and vertices per piece in one pass each. A triangle belongs to the piece
    // of its first corner.
    std::vector<int> triangles(split.Count, 0);
    std::vector<int> vertices(split.Count, 0);
    for (size_t t = 0; t < mesh.Indices.size(); t += 3)
        ++triangles[split.PieceOfVertex[mesh.Indices[t]]];
    for (int p : split.PieceOfVertex)
        ++vertices[p];
    report.Pieces += split.Count;
    for (int p = 0; p < split.Count; ++p) {
        // Each piece has to be a plain box. Two boxes taken for one piece would show 24 triangles
        // and 48 vertices.
        if (triangles[p] != kBoxTriangles || vertices[p] != kBoxVertices) {
            problems.Add(
                "mesh of node {}: a piece of {} triangles and {} vertices; touching pieces have merged",
                mesh.Name, triangles[p], vertices[p]);
            // The first bad piece stands for the mesh, so one mesh adds at most one problem here.
            return;
        }
    }
}

// Finds pairs of centres closer than the permitted distance without comparing each with all
// others. Space is cut into cubes whose side is that distance, so two centres that are too close
// lie in the same cube or in neighbouring ones, and looking at 27 cubes is enough.
void CheckCentreGaps(const std::vector<std::pair<std::string, std::array<double, 3>>>& centres,
                     ProblemList& problems) {
    const double cell = AssetVerifier::NearestCentresMm;
    // Packs three cube numbers into one key of 63 bits, 21 for each. The mask also makes negative
    // numbers fit: -1 becomes 0x1FFFFF. Cubes 2^21 apart share a key, which does no harm, because
    // the real distance is measured before anything is reported.
    auto key = [](int64_t i, int64_t j, int64_t k) {
        return (static_cast<uint64_t>(i) & 0x1FFFFF) << 42 | (static_cast<uint64_t>(j) & 0x1FFFFF) << 21 |
               (static_cast<uint64_t>(k) & 0x1FFFFF);
    };
    std::unordered_map<uint64_t, std::vector<size_t>> grid;
    grid.reserve(centres.size());
    for (size_t n = 0; n < centres.size(); ++n) {
        const auto& c = centres[n].second;
        // Rounds down, also below zero, so every cube has the same width: -0.5 / cell falls in
        // cube -1, while a plain cast would put it in cube 0.
        const auto i = static_cast<int64_t>(std::floor(c[0] / cell));
        const auto j = static_cast<int64_t>(std::floor(c[1] / cell));
        const auto k = static_cast<int64_t>(std::floor(c[2] / cell));
        for (int64_t di = -1; di <= 1; ++di) {
            for (int64_t dj = -1; dj <= 1; ++dj) {
                for (int64_t dk = -1; dk <= 1; ++dk) {
                    // Uses find because the [] operator would add an empty cube for each neighbour
                    // looked up.
                    const auto it = grid.find(key(i + di, j + dj, k + dk));
                    if (it == grid.end()) continue;
                    for (size_t other : it->second) {
                        const auto& o = centres[other].second;
                        const double d = std::hypot(c[0] - o[0], c[1] - o[1], c[2] - o[2]);
                        if (d < cell) {
                            problems.Add("{} and {} have centres only {:.1f} mm apart", centres[other].first,
                                         centres[n].first, d);
                        }
                    }
                }
            }
        }
        // Added after the search, so a centre is not compared with itself and each pair is
        // reported once, with the earlier record named first.
        grid[key(i, j, k)].push_back(n);
    }
}

void VerifyInto(std::string_view glb, std::string_view elementsJson, AssetReport& report,
                ProblemList& problems) {
    // The meshes are read before the records because each record is looked up among them by name.
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string err;
    std::string warn;
    // The loader takes its length as an unsigned int, so a larger input is refused before the cast
    // could cut it short. The error text is empty in that case, which is how the message below
    // knows to say "too large".
    if (glb.size() > UINT32_MAX ||
        !loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(glb.data()),
                                     static_cast<unsigned int>(glb.size()))) {
        problems.Add("model.glb cannot be read: {}", err.empty() ? "too large" : err);
        return;
    }
    std::vector<MeshNode> meshes = ReadMeshNodes(model, problems, report);
    std::unordered_map<std::string, size_t> meshByNode;
    for (size_t i = 0; i < meshes.size(); ++i) {
        // emplace keeps the first mesh of a name, so records are measured against that one and the
        // second is only reported.
        if (!meshByNode.emplace(meshes[i].Name, i).second)
            problems.Add("two nodes are named {}", meshes[i].Name);
    }

    // The last argument turns exceptions off: text that cannot be parsed comes back as a discarded
    // value, tested on the next line.
    const Json records = Json::parse(elementsJson.begin(), elementsJson.end(), nullptr, false);
    if (records.is_discarded() || !records.is_array()) {
        problems.Add("elements.json is not a JSON array");
        return;
    }
    std::set<int64_t> ids;
    std::set<std::string> boundNodes;
    std::vector<std::pair<std::string, std::array<double, 3>>> centres;
    for (const auto& rec : records) {
        // Counted before any check, so it also serves as the record's place in the array, from 1,
        // in messages about records without a usable id.
        ++report.Elements;
        if (!rec.is_object()) {
            problems.Add("record {} is not an object", report.Elements);
            continue;
        }
        const auto id = rec.find("id");
        if (id == rec.end() || !id->is_number_integer() || id->get<int64_t>() < INT32_MIN ||
            id->get<int64_t>() > INT32_MAX) {
            problems.Add("record {} has no 32-bit integer id", report.Elements);
            continue;
        }
        const std::string node = rec.value("node", "");
        // Begins the messages about this record, so that a reader can find it by id or by node
        // name.
        const std::string who = fmt::format("element {} ({})", id->get<int64_t>(), node);
        if (!ids.insert(id->get<int64_t>()).second) problems.Add("{}: the id is used twice", who);
        for (const char* key : {"node", "kind", "label_no", "label_en", "name", "layer", "material"}) {
            if (!rec.contains(key) || !rec[key].is_string()) problems.Add("{}: \"{}\" is missing", who, key);
        }
        const std::string kind = rec.value("kind", "");
        ++report.ElementsByKind[kind];

        const auto dims = Triple(rec, "dims_mm");
        const auto centre = Triple(rec, "centre_mm");
        const auto lo = Triple(rec, "min_mm");
        const auto hi = Triple(rec, "max_mm");
        // The comparisons below all need these values, so a record that lacks one is left here.
        // Its node is then never bound and its mesh is also reported as having no record.
        if (!dims || !centre || !lo || !hi) {
            problems.Add("{}: dims_mm, centre_mm, min_mm and max_mm need three numbers each", who);
            continue;
        }
        centres.push_back({who, *centre});

        const auto mesh = meshByNode.find(node);
        if (mesh == meshByNode.end()) {
            problems.Add("{}: model.glb has no mesh node of that name", who);
        } else if (!boundNodes.insert(node).second) {
            problems.Add("{}: another record already names that node", who);
        } else {
            const MeshNode& mn = meshes[mesh->second];
            const MeshExtent x = MeshExtent::From(mn.Translation, mn.Lo, mn.Hi);
            // Each stated value is paired with the same one worked out from the mesh's bounds and
            // translation, so one loop can compare them all.
            const std::pair<const char*, std::pair<std::array<double, 3>, std::array<double, 3>>> pairs[] = {
                {"centre_mm", {*centre, x.CentreMm}},
                {"min_mm", {*lo, x.MinMm}},
                {"max_mm", {*hi, x.MaxMm}},
                {"dims_mm", {*dims, x.DimsMm}}};
            for (const auto& [key, values] : pairs) {
                for (int a = 0; a < 3; ++a) {
                    if (std::fabs(values.first[a] - values.second[a]) > AssetVerifier::CentreToleranceMm) {
                        problems.Add("{}: {}[{}] is {} but the mesh gives {}", who, key, a, values.first[a],
                                     values.second[a]);
                        // Only the first axis that is off is reported for each key, so a record
                        // adds at most four problems here.
                        break;
                    }
                }
            }
            CheckPieces(mn, *dims, problems, report);
        }

        const auto spec = rec.find("spec");
        if (spec != rec.end()) {
            if (!spec->is_object()) {
                problems.Add("{}: spec is not an object", who);
                continue;
            }
            // Both use the record's own dims_mm, which were compared with the mesh above if it was
            // found.
            CheckStatedSizes(who, kind, *spec, *dims, problems);
            SelfCheck(*spec, *dims, report);
        } else if (kind == "opening" || kind == "wall") {
            problems.Add("{}: a {} needs a spec", who, kind);
        }
    }
    // Runs after the loop, when the nodes of all the records are known.
    for (const auto& m : meshes) {
        if (!boundNodes.contains(m.Name)) problems.Add("mesh node {} has no element record", m.Name);
    }
    CheckCentreGaps(centres, problems);
    // SelfCheck only counts, so its findings become a single line here, with the worst difference
    // to show how far off they are.
    if (report.Agreeing < report.Stated) {
        problems.Add("the self-check finds {} of {} stated sizes off by more than 1 mm (worst {:.1f} mm)",
                     report.Stated - report.Agreeing, report.Stated, report.WorstMm);
    }
}

}  // namespace

AssetReport AssetVerifier::Verify(std::string_view glb, std::string_view elementsJson) {
    AssetReport report;
    // Holds a reference to report.Problems, so it is declared after the report and closed before
    // the report is returned.
    ProblemList problems(report.Problems);
    VerifyInto(glb, elementsJson, report, problems);
    problems.Close();
    return report;
}

}  // namespace tommerly::house_gen
