#include "engine/gltf/gltf_importer.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/gltf/glb_buffer_zero.h"
#include "engine/gltf/glb_layout.h"
#include "engine/gltf/gltf_content.h"
#include "engine/platform/freed_memory.h"
#include "engine/platform/task_runner.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace tommerly::engine {
namespace {

// A .glb carries its buffers inside; the loader must never be led to read (or write) other files.
bool NoFileExists(const std::string&, void*) {
    return false;
}
// The path goes on exactly as given. On the route through GlbBufferZero this matters, because its
// callbacks recognise buffer 0 by name.
std::string NoExpand(const std::string& p, void*) {
    return p;
}
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err += "external file refused: " + path + "\n";
    return false;
}
bool NoWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing refused\n";
    return false;
}
// Pictures are not used by the app; skipping them keeps untrusted image data away from the decoder.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    return true;
}

// Bytes per component. 0 stands for a type that is not handled, which View turns into an error
// before the size is used.
int ComponentSize(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// Components per element. Matrix types fall to 0 as well, so View refuses them along with unknown
// types.
int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        default:
            return 0;
    }
}

// The bytes of an accessor's elements, checked against its buffer; null with an error when it does not fit.
struct AccessorView {
    // Points at the first element, with the offsets of both the view and the accessor already
    // added.
    const uint8_t* base = nullptr;
    // Bytes from the start of one element to the start of the next; for packed data this equals
    // the element size, so readers need no special case for 0.
    size_t stride = 0;
    size_t count = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
};

// The parsed file and where its buffers' bytes are: the parser's copies, or buffer 0 in the container.
struct Source {
    // Borrowed, so the model has to outlive this object.
    const tinygltf::Model& Model;
    // Indexed like the file's buffers. The spans own nothing; Parse swaps entry 0 for the
    // container's bytes when buffer 0 was not copied.
    std::vector<std::span<const uint8_t>> Buffers;

    explicit Source(const tinygltf::Model& m) : Model(m) {
        for (const auto& b : m.buffers)
            Buffers.emplace_back(b.data.data(), b.data.size());
    }
};

// Follows the chain from accessor to buffer view to buffer, checking each index before it is used.
// The error returns use the comma operator: the text is assigned first and the value returned is
// false. `out` is written only on success.
bool View(const Source& src, int index, AccessorView& out, std::string& error) {
    const tinygltf::Model& m = src.Model;
    if (index < 0 || static_cast<size_t>(index) >= m.accessors.size())
        return error = "accessor out of range", false;
    const auto& a = m.accessors[static_cast<size_t>(index)];
    // Sparse accessors keep replacement values in separate views, which a plain walk by stride
    // would miss, giving wrong vertices without any error.
    if (a.sparse.isSparse) return error = "sparse accessors are not supported", false;
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m.bufferViews.size())
        return error = "accessor without buffer view", false;
    const auto& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= src.Buffers.size())
        return error = "view without buffer", false;
    const auto& buffer = src.Buffers[static_cast<size_t>(v.buffer)];
    const int csize = ComponentSize(a.componentType);
    const int ccount = ComponentCount(a.type);
    if (csize == 0 || ccount == 0) return error = "unsupported accessor type", false;
    const uint64_t element = static_cast<uint64_t>(csize) * static_cast<uint64_t>(ccount);
    // A stride of 0 in the file means tightly packed, so three floats per element give a stride of
    // 12.
    const uint64_t stride = v.byteStride == 0 ? element : static_cast<uint64_t>(v.byteStride);
    if (stride < element) return error = "byte stride smaller than an element", false;
    const uint64_t viewEnd = static_cast<uint64_t>(v.byteOffset) + v.byteLength;
    if (viewEnd > buffer.size()) return error = "buffer view beyond its buffer", false;
    const uint64_t start = static_cast<uint64_t>(v.byteOffset) + a.byteOffset;
    if (a.count > 0) {
        const uint64_t count = a.count;
        if (count > (UINT64_MAX - element) / stride) return error = "accessor too large", false;
        // The last element needs only its own bytes and not a full stride: 3 elements of 12 bytes
        // at stride 16 take 2 * 16 + 12 = 44 bytes, not 48. Interleaved data would be refused
        // wrongly if whole strides were counted.
        if (start + (count - 1) * stride + element > viewEnd)
            return error = "accessor beyond its buffer view", false;
    }
    out = {buffer.data() + start, static_cast<size_t>(stride), a.count, a.componentType, ccount,
           a.normalized};
    return true;
}

// Turns one stored component into a float. Multi-byte values go through memcpy because the file's
// bytes need not be aligned for their type. Normalized integers are divided by their largest
// value, so an unsigned byte of 255 becomes 1.0, while without the flag it stays 255.0.
float ReadComponent(const uint8_t* p, int componentType, bool normalized) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized ? p[0] / 255.0f : p[0];
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto b = static_cast<int8_t>(p[0]);
            // The signed range has one more step below zero than above: -128 / 127 is about
            // -1.008, so the result is clamped to -1. The 16-bit case below does the same for
            // -32768.
            return normalized ? std::max(b / 127.0f, -1.0f) : b;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p, 2);
            return normalized ? s / 65535.0f : s;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t s;
            std::memcpy(&s, p, 2);
            return normalized ? std::max(s / 32767.0f, -1.0f) : s;
        }
        default:
            return 0;
    }
}

// Reads an accessor of `want` components per element as floats.
bool ReadFloats(const Source& m, int index, int want, std::vector<float>& out, std::string& error) {
    AccessorView v;
    if (!View(m, index, v, error)) return false;
    if (v.components != want) return error = "accessor has the wrong number of components", false;
    const int csize = ComponentSize(v.componentType);
    // ReadComponent has no case for 32-bit integers and would yield 0 for them, so they are
    // refused here instead of collapsing the mesh to the origin.
    if (v.componentType == TINYGLTF_COMPONENT_TYPE_INT ||
        v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        return error = "integer vertex attributes are not supported", false;
    // Sets the exact length whatever the vector held before, which lets callers pass in reused
    // scratch vectors.
    out.resize(v.count * static_cast<size_t>(want));
    const size_t element = sizeof(float) * static_cast<size_t>(want);
    if (v.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
        // Packed floats already have the layout of `out`, so a single copy does for the whole
        // accessor.
        if (v.stride == element) {
            if (v.count) std::memcpy(out.data(), v.base, v.count * element);
        } else {
            // Interleaved floats: with positions of 12 bytes in a 32-byte vertex, element 2 is
            // read from base + 64 and written from out[6].
            for (size_t i = 0; i < v.count; ++i)
                std::memcpy(&out[i * static_cast<size_t>(want)], v.base + i * v.stride, element);
        }
        return true;
    }
    // Smaller integer types are converted one component at a time; `c * csize` is the component's
    // place within its element.
    for (size_t i = 0; i < v.count; ++i)
        for (int c = 0; c < want; ++c)
            out[i * static_cast<size_t>(want) + static_cast<size_t>(c)] = ReadComponent(
                v.base + i * v.stride + static_cast<size_t>(c * csize), v.componentType, v.normalized);
    return true;
}

// Widens 8- and 16-bit indices to 32 bits. The values are not compared with a vertex count here,
// since that is known only to ConvertMesh, which must check them before use.
bool ReadIndices(const Source& m, int index, std::vector<uint32_t>& out, std::string& error) {
    AccessorView v;
    if (!View(m, index, v, error)) return false;
    if (v.components != 1) return error = "indices must be scalars", false;
    out.resize(v.count);
    for (size_t i = 0; i < v.count; ++i) {
        const uint8_t* p = v.base + i * v.stride;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                out[i] = p[0];
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p, 2);
                out[i] = s;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                std::memcpy(&out[i], p, 4);
                break;
            default:
                return error = "indices must be unsigned integers", false;
        }
    }
    return true;
}

// Buffers reused from mesh to mesh, so converting thousands of meshes does not allocate thousands of times.
struct Scratch {
    // An empty `normals` or `uvs` means that the current primitive lacks that attribute, so both
    // have to be emptied before each primitive.
    std::vector<float> positions, normals, uvs;
    std::vector<uint32_t> indices;
};

// One file mesh to one scene mesh: primitives become submeshes; x is negated and the winding turned so faces
// keep facing outward.
bool ConvertMesh(const Source& file, const tinygltf::Mesh& src, Scratch& scratch, GltfContent::MeshEntry& out,
                 std::string& error) {
    const tinygltf::Model& m = file.Model;
    auto mesh = std::make_shared<Mesh>();
    mesh->Name = src.name;
    bool anyNormals = false;
    size_t vertexGuess = 0, indexGuess = 0;
    for (const auto& prim : src.primitives) {
        const auto pos = prim.attributes.find("POSITION");
        // This pass runs before View has checked anything, so accessor indices are tested here
        // too. A bad one is left out of the estimate and reported by the real read below.
        if (pos != prim.attributes.end() && pos->second >= 0 &&
            static_cast<size_t>(pos->second) < m.accessors.size())
            vertexGuess += m.accessors[static_cast<size_t>(pos->second)].count;
        if (prim.indices >= 0 && static_cast<size_t>(prim.indices) < m.accessors.size())
            indexGuess += m.accessors[static_cast<size_t>(prim.indices)].count;
    }
    // Only a hint: a broken file may claim anything, so it is capped by what the buffers could hold.
    size_t bufferBytes = 0;
    for (const auto& b : file.Buffers)
        bufferBytes += b.size();
    // A position stored as floats takes 12 bytes and an index at least 1, hence the two caps: with
    // 1200 bytes of buffers no more than 100 vertices are reserved, whatever count the file
    // states. The vectors can still grow beyond that.
    mesh->Vertices.reserve(std::min(vertexGuess, bufferBytes / 12));
    mesh->Triangles.reserve(std::min(indexGuess, bufferBytes));
    for (const auto& prim : src.primitives) {
        // Points, lines, strips and fans are passed over without an error. No material is recorded
        // for them either, so the materials stay in step with the submeshes.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
        const auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end()) continue;
        auto& p = scratch.positions;
        auto& n = scratch.normals;
        auto& uv = scratch.uvs;
        auto& idx = scratch.indices;
        // Values left from the previous primitive, or from another mesh converted on this thread,
        // would otherwise be taken for this one's. Positions need no clearing because they are
        // always read anew.
        n.clear();
        uv.clear();
        if (!ReadFloats(file, pos->second, 3, p, error)) return false;
        const size_t count = p.size() / 3;
        const auto nrm = prim.attributes.find("NORMAL");
        if (nrm != prim.attributes.end()) {
            if (!ReadFloats(file, nrm->second, 3, n, error)) return false;
            // The loop over the vertices indexes normals by position number, so the lengths have
            // to agree before it starts.
            if (n.size() != p.size()) return error = "normal count differs from position count", false;
        }
        const auto tex = prim.attributes.find("TEXCOORD_0");
        if (tex != prim.attributes.end()) {
            if (!ReadFloats(file, tex->second, 2, uv, error)) return false;
            if (uv.size() / 2 != count)
                return error = "texture coordinate count differs from position count", false;
        }
        if (prim.indices >= 0) {
            if (!ReadIndices(file, prim.indices, idx, error)) return false;
        } else {
            // Without an index list the vertices are used in stored order, three to a triangle;
            // writing out 0, 1, 2 and so on lets the rest treat both kinds alike.
            idx.resize(count);
            for (size_t i = 0; i < count; ++i)
                idx[i] = static_cast<uint32_t>(i);
        }
        if (idx.size() % 3 != 0) return error = "triangle list length is not a multiple of three", false;
        // Indices are relative to their own primitive and are checked before `base` is added.
        // Afterwards a value that is too large could land unnoticed on a vertex of another
        // primitive.
        for (uint32_t i : idx)
            if (i >= count) return error = "index beyond the vertices", false;

        // The primitives share one vertex array, so each one's indices are shifted by the vertices
        // already there: after a first primitive of 4 vertices, index 0 of the second becomes 4.
        const auto base = static_cast<uint32_t>(mesh->Vertices.size());
        if (mesh->Vertices.size() + count > UINT32_MAX) return error = "mesh too large", false;
        // Normals stay one per vertex across primitives: fill gaps with zero.
        if (!n.empty() && !anyNormals) {
            // The first primitive with normals arrives here; earlier vertices get zero normals, so
            // that normal i still belongs to vertex i.
            mesh->Normals.reserve(mesh->Vertices.capacity());
            mesh->Normals.assign(mesh->Vertices.size(), glm::vec3(0));
            anyNormals = true;
        }
        for (size_t i = 0; i < count; ++i) {
            mesh->Vertices.emplace_back(-p[3 * i], p[3 * i + 1], p[3 * i + 2]);
            if (anyNormals)
                mesh->Normals.push_back(n.empty() ? glm::vec3(0)
                                                  : glm::vec3(-n[3 * i], n[3 * i + 1], n[3 * i + 2]));
            if (!uv.empty() || !mesh->Uvs[0].empty()) {
                // Pads for earlier primitives without coordinates. If 4 vertices came before, the
                // first pass resizes to 4 and appends the fifth entry; from then on the size
                // already matches and the resize changes nothing.
                mesh->Uvs[0].resize(base + i);
                mesh->Uvs[0].emplace_back(uv.empty() ? 0 : uv[2 * i], uv.empty() ? 0 : uv[2 * i + 1], 0, 0);
            }
        }
        // Has to be taken before this primitive's triangles are appended, as it records where they
        // start.
        SubMesh sub{static_cast<uint32_t>(mesh->Triangles.size()), static_cast<uint32_t>(idx.size())};
        // Mirroring one axis reverses the winding, and swapping the last two corners turns it
        // back: with base 4, the triangle 0, 1, 2 is stored as 4, 6, 5.
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            mesh->Triangles.push_back(base + idx[t]);
            mesh->Triangles.push_back(base + idx[t + 2]);
            mesh->Triangles.push_back(base + idx[t + 1]);
        }
        mesh->SubMeshes.push_back(sub);
        // A material index outside the file's list becomes -1, which Instantiate replaces with the
        // default material.
        out.Materials.push_back(prim.material >= 0 && static_cast<size_t>(prim.material) < m.materials.size()
                                    ? prim.material
                                    : -1);
    }
    if (!mesh->Uvs[0].empty()) mesh->Uvs[0].resize(mesh->Vertices.size());
    // A mesh without vertices is not an error. Its entry stays in place with a null mesh, so that
    // the mesh indices of the nodes remain valid.
    if (mesh->Vertices.empty()) {
        out.Mesh = nullptr;
        out.Materials.clear();
        return true;
    }
    mesh->RecalculateBounds();
    out.Mesh = std::move(mesh);
    return true;
}

// Converts one node and checks its links. A bad mesh index only leaves the node without a mesh,
// but a bad child index fails the whole file, because Instantiate follows children without testing
// their range.
bool ConvertNode(const tinygltf::Node& src, size_t nodeCount, size_t meshCount, GltfContent::Node& out,
                 std::string& error) {
    out.Name = src.name;
    out.MeshIndex = src.mesh >= 0 && static_cast<size_t>(src.mesh) < meshCount ? src.mesh : -1;
    for (int c : src.children) {
        if (c < 0 || static_cast<size_t>(c) >= nodeCount) return error = "child node out of range", false;
        out.Children.push_back(c);
    }
    // Identity values, which stand wherever the file gives no translation, rotation or scale.
    glm::vec3 t(0), s(1);
    glm::quat r(1, 0, 0, 0);
    // A full matrix takes precedence; the separate fields are then not looked at.
    if (src.matrix.size() == 16) {
        glm::mat4 mtx;
        // Both glTF and glm store matrices by column, so i / 4 is the column and i % 4 the row:
        // elements 12 to 14 land in column 3, the translation.
        for (int i = 0; i < 16; ++i)
            mtx[i / 4][i % 4] = static_cast<float>(src.matrix[static_cast<size_t>(i)]);
        glm::vec3 skew;
        glm::vec4 persp;
        // Skew and perspective are computed but dropped, as a scene node holds only translation,
        // rotation and scale.
        if (!glm::decompose(mtx, s, r, t, skew, persp))
            return error = "node matrix cannot be decomposed", false;
    } else {
        if (src.translation.size() == 3)
            t = {static_cast<float>(src.translation[0]), static_cast<float>(src.translation[1]),
                 static_cast<float>(src.translation[2])};
        if (src.rotation.size() == 4)  // file order x, y, z, w
            r = glm::quat(static_cast<float>(src.rotation[3]), static_cast<float>(src.rotation[0]),
                          static_cast<float>(src.rotation[1]), static_cast<float>(src.rotation[2]));
        if (src.scale.size() == 3)
            s = {static_cast<float>(src.scale[0]), static_cast<float>(src.scale[1]),
                 static_cast<float>(src.scale[2])};
    }
    // Mirroring x turns a rotation (w, x, y, z) into (w, x, −y, −z).
    out.Translation = {-t.x, t.y, t.z};
    // A quarter turn about y, about (0.707, 0, 0.707, 0), becomes (0.707, 0, -0.707, 0), while a
    // turn about x is unchanged. This must match the negated x of the vertices, or parts would be
    // turned the wrong way.
    out.Rotation = glm::quat(r.w, r.x, -r.y, -r.z);
    // Scaling along the axes is unaffected by mirroring one of them.
    out.Scale = s;
    return true;
}

// Takes over the name, the base colour and the choice between lit and unlit shader; a colour that
// does not have four parts leaves the material's own default.
std::shared_ptr<Material> ConvertMaterial(const tinygltf::Material& src) {
    const bool unlit = src.extensions.count("KHR_materials_unlit") > 0;
    auto mat = std::make_shared<Material>(src.name, unlit ? shaders::Unlit : shaders::Lit);
    const auto& f = src.pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4)
        mat->Color = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                      static_cast<float>(f[3])};
    return mat;
}

}  // namespace

GltfImporter::GltfImporter(TaskRunner& tasks) : _tasks(tasks) {}

// The parse owns its bytes and its result, so an importer dropped before it ends need not wait.
GltfImporter::~GltfImporter() = default;

// Parses on the calling thread without an owner, so there is nothing to release early; `data` has
// to stay valid until the call returns.
std::unique_ptr<GltfContent> GltfImporter::ParseNow(const uint8_t* data, size_t size, std::string& error,
                                                    TaskRunner* tasks) {
    return Parse(data, size, nullptr, error, tasks);
}

std::unique_ptr<GltfContent> GltfImporter::Parse(const uint8_t* data, size_t size, Bytes* owner,
                                                 std::string& error, TaskRunner* tasks) {
    if (size > UINT32_MAX) {
        error = "file too large";
        return nullptr;
    }
    auto model = std::make_unique<tinygltf::Model>();
    // The parser's own records (thousands of small ones) are let go in the background, not on the way to the
    // content.
    struct HandOff {
        std::unique_ptr<tinygltf::Model>& model;
        TaskRunner* tasks;
        ~HandOff() {
            if (tasks && model)
                tasks->Run([m = std::shared_ptr<tinygltf::Model>(std::move(model))]() mutable {
                    m.reset();
                    // The buffers' copies and the meshes' scratch went on the workers too.
                    ReturnFreedMemory();
                });
        }
    } handOff{model, tasks};
    GlbBufferZero bin;
    {
        tinygltf::TinyGLTF loader;
        loader.SetImageLoader(SkipImage, nullptr);
        std::string warn;
        if (bin.Prepare(data, size, owner, tasks)) {
            loader.SetFsCallbacks({GlbBufferZero::Exists, NoExpand, GlbBufferZero::Read, NoWrite, &bin});
            if (!loader.LoadASCIIFromString(model.get(), &error, &warn, bin.Json().data(),
                                            static_cast<unsigned int>(bin.Json().size()), "")) {
                if (error.empty()) error = "not a glTF binary";
                return nullptr;
            }
            if (!model->buffers.empty()) model->buffers[0].uri.clear();
        } else {
            loader.SetFsCallbacks({NoFileExists, NoExpand, NoRead, NoWrite, nullptr});
            if (!loader.LoadBinaryFromMemory(model.get(), &error, &warn, data,
                                             static_cast<unsigned int>(size))) {
                if (error.empty()) error = "not a glTF binary";
                return nullptr;
            }
        }
        error.clear();
    }
    Source file(*model);
    std::optional<GlbBlockRelease> release;
    if (bin.Borrowed() && !file.Buffers.empty()) {
        file.Buffers[0] = bin.InContainer();
        release.emplace(*model, owner, bin.Offset(), bin.InContainer().size());
    } else if (owner) {
        // The parser copied the buffers; the file bytes can go before the meshes are made.
        owner->Release();
    }
    auto content = std::make_unique<GltfContent>();
    for (const auto& mat : model->materials)
        content->Materials.push_back(ConvertMaterial(mat));
    content->Meshes.resize(model->meshes.size());
    // Meshes are independent of each other: they are converted side by side, each worker with its own
    // scratch buffers; the first broken mesh in file order names the error.
    std::vector<std::string> meshErrors(model->meshes.size());
    auto convert = [&](size_t i) {
        thread_local Scratch scratch;
        ConvertMesh(file, model->meshes[i], scratch, content->Meshes[i], meshErrors[i]);
        if (release) release->Done(model->meshes[i]);
    };
    // A few dozen meshes are done before helpers would have woken.
    if (tasks && model->meshes.size() >= 256)
        tasks->ParallelFor(model->meshes.size(), convert);
    else
        for (size_t i = 0; i < model->meshes.size(); ++i)
            convert(i);
    for (const std::string& e : meshErrors)
        if (!e.empty()) {
            error = e;
            return nullptr;
        }
    // The buffers are no longer needed once the meshes are ours.
    release.reset();
    if (owner) owner->Release();
    model->buffers.clear();
    model->buffers.shrink_to_fit();
    content->Nodes.resize(model->nodes.size());
    for (size_t i = 0; i < model->nodes.size(); ++i)
        if (!ConvertNode(model->nodes[i], model->nodes.size(), content->Meshes.size(), content->Nodes[i],
                         error))
            return nullptr;
    const int sceneIndex = model->defaultScene >= 0 ? model->defaultScene : 0;
    if (static_cast<size_t>(sceneIndex) < model->scenes.size()) {
        content->HasScene = true;
        for (int n : model->scenes[static_cast<size_t>(sceneIndex)].nodes) {
            if (n < 0 || static_cast<size_t>(n) >= content->Nodes.size()) {
                error = "scene node out of range";
                return nullptr;
            }
            content->SceneRoots.push_back(n);
        }
    }
    return content;
}

// The job owns the bytes and captures the runner but not the importer, so it can finish after the
// importer is gone; the runner must still exist. The future is shared because a shelf may hold the
// same result as the importer.
std::shared_future<GltfParse> GltfImporter::Start(Bytes bytes) {
    TaskRunner* tasks = &_tasks;
    return _tasks
        .Run([b = std::move(bytes), tasks]() mutable {
            GltfParse r;
            r.Content = Parse(b.data(), b.size(), &b, r.Error, tasks);
            return r;
        })
        .Share();
}

void GltfImporter::LoadBinary(Bytes bytes) {
    _pending = Start(std::move(bytes));
}

void GltfImporter::LoadBinary(Bytes bytes, ModelShelf& shelf, const std::string& file) {
    // A parse found on the shelf is taken over, finished or not, and `bytes` goes unused.
    if (auto left = shelf.Take(file)) {
        _pending = std::move(*left);
        return;
    }
    _pending = Start(std::move(bytes));
    // Shelved at once, while the parse may still be running.
    shelf.Put(file, _pending);
}

void GltfImporter::LoadFile(const std::string& file, ModelShelf& shelf) {
    if (auto left = shelf.Take(file)) {
        _pending = std::move(*left);
        return;
    }
    TaskRunner* tasks = &_tasks;
    // Mapping the file happens inside the job too, so the caller does not wait for the disk. A
    // failed mapping comes back as the result's error text, like a failed parse.
    _pending = _tasks
                   .Run([path = ModelShelf::KeyOf(file), tasks] {
                       GltfParse r;
                       Bytes bytes;
                       std::string why;
                       if (!Bytes::MapFile(path, bytes, why)) {
                           r.Error = why;
                           return r;
                       }
                       // The parser reads the JSON text from start to end: its pages are brought in side by
                       // side first, not one fault at a time as it goes. The binary payload is copied side by
                       // side anyway.
                       constexpr size_t Block = 4 << 20;
                       const uint8_t* base = bytes.data();
                       const auto layout = GlbLayout::Read(base, bytes.size());
                       // With a binary chunk only the part before its payload is touched; without
                       // one, or when the layout cannot be read, the whole file is.
                       const size_t size = layout && layout->BinSize > 0 ? layout->BinOffset : bytes.size();
                       // The division rounds up: 10 MiB in blocks of 4 MiB gives 3 tasks, the last
                       // covering only 8 to 10 MiB.
                       tasks->ParallelFor((size + Block - 1) / Block, [base, size](size_t b) {
                           // Volatile, so that the compiler cannot drop reads whose values are not
                           // used.
                           volatile uint8_t sink = 0;
                           for (size_t at = b * Block; at < std::min(size, (b + 1) * Block); at += 4096)
                               sink = sink + base[at];
                       });
                       r.Content = Parse(bytes.data(), bytes.size(), &bytes, r.Error, tasks);
                       return r;
                   })
                   .Share();
    shelf.Put(file, _pending);
}

// Meant to be polled: the wait of zero seconds only asks for the state and does not block. After
// the first true it stays true, and content and error are settled.
bool GltfImporter::LoadDone() {
    if (_loaded) return true;
    if (!_pending.valid() || _pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    // get() rethrows what the job threw, so an exception during the parse ends up as an error text
    // instead of escaping to the polling code.
    try {
        const GltfParse& r = _pending.get();
        _content = r.Content;
        _error = r.Error;
    } catch (const std::exception& e) {
        _content = nullptr;
        _error = e.what();
    }
    // Only now may the future go, since `r` above refers into its shared state.
    _pending = {};
    // Ensures that a load without content has a message to show.
    if (!_content && _error.empty()) _error = "the model could not be read";
    _loaded = true;
    return true;
}

// Call it after LoadDone has returned true, because that is where the content is set. The start is
// recorded even when nothing can be built.
void GltfImporter::InstantiateMainScene(Transform& parent) {
    _instantiateStarted = true;
    _instantiated = _content && Instantiate(*_content, parent);
}

// Builds the tree depth first under `parent`. It returns false, having created nothing, when the
// content has no scene.
bool GltfImporter::Instantiate(const GltfContent& c, Transform& parent) {
    if (!c.HasScene) return false;
    // One default material, shared by all submeshes of this call that have none of their own.
    std::vector<std::shared_ptr<Material>> fallback{std::make_shared<Material>("Default", shaders::Lit)};
    std::vector<int> onPath;  // guards against node cycles in a broken file
    std::function<void(int, GameObject&)> build = [&](int index, GameObject& under) {
        // Only the ancestors of the current node are compared: with 3 -> 5 -> 3 the second 3 is
        // dropped, while a node listed under two separate parents is built twice. The length limit
        // also bounds the recursion on very deep trees.
        if (onPath.size() > 256 || std::find(onPath.begin(), onPath.end(), index) != onPath.end()) return;
        const auto& n = c.Nodes[static_cast<size_t>(index)];
        GameObject* o = under.CreateChild(n.Name.empty() ? "Node-" + std::to_string(index) : n.Name);
        Transform& t = o->GetTransform();
        t.SetLocalPositionAndRotation(n.Translation, n.Rotation);
        t.SetLocalScale(n.Scale);
        if (n.MeshIndex >= 0) {
            const auto& entry = c.Meshes[static_cast<size_t>(n.MeshIndex)];
            // The filter is added even when the mesh is null; the renderer is added only when
            // there is something to draw.
            o->AddComponent<MeshFilter>()->Mesh = entry.Mesh;
            if (entry.Mesh) {
                auto* r = o->AddComponent<MeshRenderer>();
                // Kept in submesh order, as the renderer's materials are matched to the submeshes
                // by position.
                for (int mi : entry.Materials)
                    r->SharedMaterials.push_back(mi >= 0 ? c.Materials[static_cast<size_t>(mi)]
                                                         : fallback[0]);
            }
        }
        onPath.push_back(index);
        for (int ch : n.Children)
            build(ch, *o);
        // Taken off again so that siblings may use the same node; the path holds only the
        // ancestors of the node being built.
        onPath.pop_back();
    };
    for (int root : c.SceneRoots)
        build(root, parent.Object());
    return true;
}

// Counts the file's meshes, including entries without usable triangles; 0 while there is no
// content.
size_t GltfImporter::MeshCount() const {
    return _content ? _content->Meshes.size() : 0;
}
// Counts the nodes in the file, whether or not the chosen scene reaches them.
size_t GltfImporter::NodeCount() const {
    return _content ? _content->Nodes.size() : 0;
}

}  // namespace tommerly::engine
