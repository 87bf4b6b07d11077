/*
 * Collects named nodes with boxes and turns them into a binary glTF file in memory. Nodes are
 * added first and linked by the indices the add methods return; Build then writes each node's
 * geometry into one shared buffer and describes it with views and accessors. Build leaves the
 * collected nodes unchanged, so it can be called again after more are added.
 */
#include "support/glb_builder.h"

#include <tiny_gltf.h>

#include <cstring>
#include <sstream>

namespace tommerly::testing {

int GlbBuilder::AddMeshNode(std::string name, std::vector<Box> boxes, std::array<float, 3> translation,
                            std::array<float, 3> scale) {
    _nodes.push_back({std::move(name), std::move(boxes), true, translation, scale, {}});
    // The index is also the node's index in the finished file, as Build writes nodes in the order
    // they were added.
    return static_cast<int>(_nodes.size()) - 1;
}

int GlbBuilder::AddEmptyNode(std::string name) {
    _nodes.push_back({std::move(name), {}, false, {0, 0, 0}, {1, 1, 1}, {}});
    return static_cast<int>(_nodes.size()) - 1;
}

// Both arguments must be indices returned earlier; they are not checked. The mark on the child
// keeps it out of the scene's roots, where it would otherwise appear a second time.
void GlbBuilder::AddChild(int parent, int child) {
    _nodes[static_cast<size_t>(parent)].children.push_back(child);
    _nodes[static_cast<size_t>(child)].isChild = true;
}

namespace {
// No padding is added. Positions, normals and indices are all four bytes wide, so every block
// starts at the multiple of four that glTF requires.
void Append(std::vector<unsigned char>& buf, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    buf.insert(buf.end(), b, b + n);
}
// Each accessor gets a view of its own that starts where its data starts, so the accessor itself
// needs no offset.
int AddAccessor(tinygltf::Model& m, size_t offset, size_t bytes, int componentType, int type, size_t count,
                int target) {
    tinygltf::BufferView v;
    v.buffer = 0;
    v.byteOffset = offset;
    v.byteLength = bytes;
    v.target = target;
    m.bufferViews.push_back(v);
    tinygltf::Accessor a;
    a.bufferView = static_cast<int>(m.bufferViews.size()) - 1;
    a.componentType = componentType;
    a.type = type;
    a.count = count;
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size()) - 1;
}
}  // namespace

std::vector<uint8_t> GlbBuilder::Build() const {
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.buffers.emplace_back();
    // A reference into the first buffer, which stays valid because no second buffer is added.
    auto& data = m.buffers[0].data;
    tinygltf::Material mat;
    mat.name = "WoodSoft2";
    mat.pbrMetallicRoughness.baseColorFactor = {0.8, 0.7, 0.5, 1};
    m.materials.push_back(mat);

    tinygltf::Scene scene;
    for (size_t i = 0; i < _nodes.size(); ++i) {
        const Node& n = _nodes[i];
        tinygltf::Node node;
        node.name = n.name;
        node.children = n.children;
        // Left out when zero, as is a scale of one below, since glTF takes those as the defaults.
        if (n.translation != std::array<float, 3>{0, 0, 0})
            node.translation = {n.translation[0], n.translation[1], n.translation[2]};
        if (n.scale != std::array<float, 3>{1, 1, 1}) node.scale = {n.scale[0], n.scale[1], n.scale[2]};
        if (n.hasMesh) {
            std::vector<float> pos, nrm;
            std::vector<uint32_t> idx;
            for (const Box& b : n.boxes) {
                // Six faces, four vertices each, outward normals.
                for (int axis = 0; axis < 3; ++axis)
                    for (int side = 0; side < 2; ++side) {
                        // The other two axes in cyclic order, so that u, w and the face's axis
                        // form a right-handed set. For axis 1 they are 2 and 0.
                        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
                        // The number of vertices so far. A box has 6 × 4 = 24, so the second box's
                        // first face starts at 24.
                        const auto base = static_cast<uint32_t>(pos.size() / 3);
                        // The corners go round the face as (lo, lo), (hi, lo), (hi, hi), (lo, hi)
                        // in u and w. That is counter-clockwise seen from the positive side of the
                        // axis, so the low side has to reverse its triangles.
                        for (int k = 0; k < 4; ++k) {
                            std::array<float, 3> p{};
                            p[static_cast<size_t>(axis)] =
                                side ? b.hi[static_cast<size_t>(axis)] : b.lo[static_cast<size_t>(axis)];
                            p[static_cast<size_t>(u)] = (k == 1 || k == 2) ? b.hi[static_cast<size_t>(u)]
                                                                           : b.lo[static_cast<size_t>(u)];
                            p[static_cast<size_t>(w)] =
                                (k >= 2) ? b.hi[static_cast<size_t>(w)] : b.lo[static_cast<size_t>(w)];
                            pos.insert(pos.end(), p.begin(), p.end());
                            // Corners are not shared between faces, because each face needs its
                            // own normal there.
                            std::array<float, 3> nn{};
                            nn[static_cast<size_t>(axis)] = side ? 1.0f : -1.0f;
                            nrm.insert(nrm.end(), nn.begin(), nn.end());
                        }
                        // Counter-clockwise seen from outside, as glTF wants.
                        if (side)
                            idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
                        else
                            idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
                    }
            }
            tinygltf::Primitive prim;
            prim.mode = TINYGLTF_MODE_TRIANGLES;
            prim.material = 0;
            // A mesh node without boxes gets no accessors, which may not have a count of zero.
            if (!pos.empty()) {
                const size_t posOff = data.size();
                // Four bytes per float. One box has 72 position floats, or 288 bytes, so as the
                // first mesh its normals start at 288 and its 36 indices at 576, ending at 720.
                Append(data, pos.data(), pos.size() * 4);
                const int pa = AddAccessor(m, posOff, pos.size() * 4, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                           TINYGLTF_TYPE_VEC3, pos.size() / 3, TINYGLTF_TARGET_ARRAY_BUFFER);
                // glTF requires bounds on the position accessor. Starting from reversed extremes
                // lets the first vertex set both, and k % 3 picks the axis.
                float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
                for (size_t k = 0; k < pos.size(); ++k) {
                    lo[k % 3] = std::min(lo[k % 3], pos[k]);
                    hi[k % 3] = std::max(hi[k % 3], pos[k]);
                }
                // Reached by index because later calls to AddAccessor may move the accessors in
                // memory.
                m.accessors[static_cast<size_t>(pa)].minValues = {lo[0], lo[1], lo[2]};
                m.accessors[static_cast<size_t>(pa)].maxValues = {hi[0], hi[1], hi[2]};
                const size_t nOff = data.size();
                Append(data, nrm.data(), nrm.size() * 4);
                const int na = AddAccessor(m, nOff, nrm.size() * 4, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                           TINYGLTF_TYPE_VEC3, nrm.size() / 3, TINYGLTF_TARGET_ARRAY_BUFFER);
                const size_t iOff = data.size();
                Append(data, idx.data(), idx.size() * 4);
                const int ia =
                    AddAccessor(m, iOff, idx.size() * 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                TINYGLTF_TYPE_SCALAR, idx.size(), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
                prim.attributes["POSITION"] = pa;
                prim.attributes["NORMAL"] = na;
                prim.indices = ia;
            }
            tinygltf::Mesh mesh;
            mesh.name = n.name;
            // Without boxes the mesh is still written, with no primitives, and the node still
            // refers to it.
            if (!pos.empty()) mesh.primitives.push_back(prim);
            m.meshes.push_back(mesh);
            node.mesh = static_cast<int>(m.meshes.size()) - 1;
        }
        m.nodes.push_back(node);
        // Only nodes without a parent are listed; the others are reached through their parents.
        if (!n.isChild) scene.nodes.push_back(static_cast<int>(i));
    }
    m.scenes.push_back(scene);
    m.defaultScene = 0;

    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    // The two flags turn indented text off and the binary container on.
    writer.WriteGltfSceneToStream(&m, out, false, true);
    const std::string s = out.str();
    return {s.begin(), s.end()};
}

}  // namespace tommerly::testing
