#include "engine/render/static_batch.h"

#include "engine/render/half_float.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <span>
#include <utility>

#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_pieces.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/packed_normal.h"
#include "engine/scene/game_object.h"

namespace tommerly::engine {

namespace {

// Process-wide so that a renderer's mark from a batch that is gone never matches a new one at the same
// address. Main thread only, like all drawing.
uint64_t NextGeneration() {
    static uint64_t next = 0;
    return ++next;
}

bool Near(const glm::mat4& a, const glm::mat4& b) {
    // The tolerance grows with the value: 0.0001 for an entry of 0, about 0.01 for one of 100.
    // Rounding in the matrix products thus does not count as movement.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) > 1e-4f * (1 + std::abs(b[c][r]))) return false;
    return true;
}

// Submeshes beyond the list use its last material: with two materials, submesh 3 takes index 1.
// Build picks by the same rule, and Walk's comparison depends on the two agreeing.
const Material* MaterialOf(const MeshRenderer& r, size_t sub) {
    const auto& mats = r.SharedMaterials;
    return mats.empty() ? nullptr : mats[std::min(sub, mats.size() - 1)].get();
}

}  // namespace

bool StaticBatch::ReadsUvs(const std::string& shader) {
    // The two built-in mesh shaders have no texture-coordinate inputs; a shader of another name is
    // assumed to read them.
    return shader != shaders::Lit && shader != shaders::Unlit;
}

// Takes inactive objects and disabled renderers too, so that switching one on later changes
// visibility and needs no new merge.
void StaticBatch::Collect(GameObject& o, std::vector<MeshRenderer*>& out) const {
    if (o.IsDestroyed()) return;
    for (const auto& c : o.Components())
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && !r->IsDestroyed()) {
            const auto* f = o.GetComponent<MeshFilter>();
            if (f && f->Mesh) out.push_back(r);
        }
    for (const auto& ch : o.Children())
        Collect(*ch, out);
}

void StaticBatch::Build(GameObject& root) {
    _members.clear();
    _chunks.clear();
    _singles.clear();
    // A new number outdates the marks of the previous build, including those on renderers that are
    // not collected this time.
    _generation = NextGeneration();
    _built = true;
    std::vector<MeshRenderer*> renderers;
    Collect(root, renderers);
    const glm::mat4 rootInverse = glm::inverse(root.GetTransform().LocalToWorld());

    // Members: one per submesh with triangles, a renderer's members side by side.
    for (MeshRenderer* r : renderers) {
        const Transform& t = r->Object().GetTransform();
        const auto& mesh = r->Object().GetComponent<MeshFilter>()->Mesh;
        r->_batch = this;
        r->_batchGeneration = _generation;
        r->_firstMember = uint32_t(_members.size());
        const size_t subs = std::max<size_t>(1, mesh->SubMeshes.size());
        for (size_t s = 0; s < subs; ++s) {
            Member m;
            m.MeshData = mesh;
            const auto& mats = r->SharedMaterials;
            m.Baked = mats.empty() ? nullptr : mats[std::min(s, mats.size() - 1)];
            m.Sub = s;
            m.Layer = r->Object().Layer();
            m.MeshVersion = mesh->Version();
            // Poses are stored relative to the root, so the merged geometry stays valid when the
            // root moves with everything under it.
            m.Relative = rootInverse * t.LocalToWorld();
            m.SeenVersion = t.WorldVersion();
            // Zero for a mesh without vertices, and the full index array for one without submesh
            // entries. An empty member keeps its slot, so that _firstMember plus the submesh index
            // stays correct, but it joins no chunk.
            m.IndexCount = mesh->Vertices.empty()       ? 0
                           : s < mesh->SubMeshes.size() ? mesh->SubMeshes[s].Count
                                                        : uint32_t(mesh->Triangles.size());
            _members.push_back(std::move(m));
        }
        r->_members = uint32_t(_members.size()) - r->_firstMember;
    }

    // Groups by material and layer, in the order first met.
    std::map<std::pair<const Material*, int>, std::vector<uint32_t>> groups;
    // The map iterates by pointer value, which varies between runs; this list keeps the chunks in
    // scene order.
    std::vector<std::pair<const Material*, int>> order;
    for (uint32_t i = 0; i < _members.size(); ++i) {
        const Member& m = _members[i];
        if (m.IndexCount == 0) continue;
        const auto key = std::make_pair(m.Baked.get(), m.Layer);
        auto [it, added] = groups.try_emplace(key);
        if (added) order.push_back(key);
        it->second.push_back(i);
    }

    // Each group cut along its longest side into chunks of at most ChunkVertices vertices.
    for (const auto& key : order) {
        std::vector<uint32_t>& ids = groups[key];
        std::vector<Bounds> boxes(ids.size());
        Bounds all;
        for (size_t k = 0; k < ids.size(); ++k) {
            const Member& m = _members[ids[k]];
            boxes[k] = m.MeshData->LocalBounds.Transformed(m.Relative);
            if (k == 0)
                all = boxes[k];
            else
                all.Encapsulate(boxes[k]);
        }
        const glm::vec3 size = all.Size();
        // Cutting along the longest side keeps chunks compact, which helps the frustum test drop
        // them. Ties go to x, then y.
        const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
        std::vector<size_t> sorted(ids.size());
        for (size_t k = 0; k < sorted.size(); ++k)
            sorted[k] = k;
        // Stable, so members with equal centres stay in scene order.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](size_t a, size_t b) { return boxes[a].Center[axis] < boxes[b].Center[axis]; });
        Chunk* chunk = nullptr;
        for (size_t k : sorted) {
            Member& m = _members[ids[k]];
            const auto vertices = uint32_t(m.MeshData->Vertices.size());
            // With a limit of 100, members of 60, 30 and 20 vertices give one chunk of 90 and one
            // of 20. A mesh larger than the limit is not split; it gets a chunk to itself.
            if (!chunk || (chunk->VertexCount > 0 && chunk->VertexCount + vertices > ChunkVertices)) {
                _chunks.emplace_back();
                chunk = &_chunks.back();
                chunk->Material = m.Baked;
                chunk->Layer = m.Layer;
                chunk->RootBounds = boxes[k];
            }
            // Texture sets go up only where the shader reads them and a member has them; the others read as
            // zero, as they do for a mesh drawn alone.
            if (m.Baked && ReadsUvs(m.Baked->Shader))
                for (int u = 0; u < Mesh::UvSets; ++u)
                    if (m.MeshData->HasUvSet(u)) {
                        const bool half = m.MeshData->UvSetIsHalf(u);
                        // The set stays in half precision only while every member that has it is
                        // in half form. A single full-precision member switches the chunk to full,
                        // and later half members do not switch it back.
                        chunk->HalfUvs[size_t(u)] =
                            chunk->Uvs[size_t(u)] ? chunk->HalfUvs[size_t(u)] && half : half;
                        chunk->Uvs[size_t(u)] = true;
                    }
            m.Chunk = uint32_t(_chunks.size() - 1);
            // The offset must be taken before IndexCount grows, since it marks where this member's
            // indices begin in the chunk.
            m.FirstIndex = chunk->IndexCount;
            chunk->Members.push_back(ids[k]);
            chunk->VertexCount += vertices;
            chunk->IndexCount += m.IndexCount;
            chunk->RootBounds.Encapsulate(boxes[k]);
        }
    }
    // Starting from hidden makes the next Refresh raise the visibility version of each chunk that
    // has a visible member.
    _wasVisible.assign(_members.size(), 0);
}

void StaticBatch::Walk(GameObject& o, bool active, const glm::mat4& rootInverse) {
    // Members of an inactive branch are simply not reached and keep the Visible = false that
    // Refresh gave them.
    if (o.IsDestroyed() || !active) return;
    for (const auto& c : o.Components()) {
        auto* r = dynamic_cast<MeshRenderer*>(c.get());
        if (!r || !r->Enabled() || r->IsDestroyed()) continue;
        const auto* f = o.GetComponent<MeshFilter>();
        if (!f || !f->Mesh) continue;
        const size_t subs = std::max<size_t>(1, f->Mesh->SubMeshes.size());
        // Renderers added since the build, or whose submesh count has changed, are drawn alone.
        // This must come before _firstMember is used, as an outdated mark could index the wrong
        // member.
        if (r->_batch != this || r->_batchGeneration != _generation || r->_members != subs) {
            for (size_t s = 0; s < subs; ++s)
                _singles.push_back({r, s});
            continue;
        }
        // Whether the object still stands where it was merged: looked at only when its pose has changed.
        const Transform& t = o.GetTransform();
        Member& first = _members[r->_firstMember];
        // A renderer's members share one pose, so the first speaks for them all. An object moved
        // away and later put back becomes mergeable again, because Relative keeps the pose from
        // the build.
        if (t.WorldVersion() != first.SeenVersion) {
            const bool inPlace = Near(rootInverse * t.LocalToWorld(), first.Relative);
            for (uint32_t k = 0; k < r->_members; ++k) {
                _members[r->_firstMember + k].InPlace = inPlace;
                _members[r->_firstMember + k].SeenVersion = t.WorldVersion();
            }
        }
        for (size_t s = 0; s < subs; ++s) {
            Member& m = _members[r->_firstMember + s];
            // Materials are compared by identity. Changing a property of a shared material keeps
            // the merge, while the copy that OwnMaterial puts in slot 0 sends the submeshes using
            // it to the singles.
            const bool same = m.InPlace && m.MeshData == f->Mesh && m.MeshVersion == f->Mesh->Version() &&
                              MaterialOf(*r, s) == m.Baked.get() && o.Layer() == m.Layer;
            if (same && m.IndexCount > 0)
                m.Visible = true;
            else
                _singles.push_back({r, s});
            // A mesh changed in place (new texture sets): merge again rather than draw it alone.
            if (m.MeshData == f->Mesh && m.MeshVersion != f->Mesh->Version()) _stale = true;
        }
    }
    for (const auto& ch : o.Children())
        Walk(*ch, ch->ActiveSelf(), rootInverse);
}

void StaticBatch::Refresh(GameObject& root, uint64_t frame) {
    if (!_built) Build(root);
    if (_refreshedAt == frame) return;
    _refreshedAt = frame;
    const glm::mat4 rootInverse = glm::inverse(root.GetTransform().LocalToWorld());
    for (int pass = 0; pass < 2; ++pass) {
        _singles.clear();
        _stale = false;
        for (Member& m : _members)
            m.Visible = false;
        Walk(root, root.ActiveInHierarchy(), rootInverse);
        if (!_stale) break;
        Build(root);
    }
    _allVisible = true;
    for (Chunk& c : _chunks) {
        int visible = 0;
        bool changed = false;
        for (uint32_t id : c.Members) {
            const bool v = _members[id].Visible;
            visible += v;
            if (uint8_t(v) != _wasVisible[id]) {
                _wasVisible[id] = v;
                changed = true;
            }
        }
        c.VisibleMembers = visible;
        _allVisible = _allVisible && visible == int(c.Members.size());
        if (changed) ++c.VisibilityVersion;
    }
}

void StaticBatch::Fill(size_t chunk, Geometry& out, Outside* later, const ParallelFor& parallel) const {
    FillArrays(chunk, out, later, parallel, true);
}

bool StaticBatch::FillUnsearched(size_t chunk, Geometry& out) const {
    Outside o;
    FillArrays(chunk, out, &o, {}, false);
    return !o.Empty() && SearchFits(chunk);
}

namespace {

bool Overlaps(const Bounds& a, const Bounds& b) {
    return glm::all(glm::lessThanEqual(glm::abs(a.Center - b.Center), a.Extents + b.Extents));
}

// Where what hides a chunk's pieces is looked for: its box and a little more.
Bounds ReachOf(const Bounds& chunkBox) {
    return {chunkBox.Center, chunkBox.Extents * 1.01f + glm::vec3(1e-4f)};
}

}  // namespace

bool StaticBatch::SearchFits(size_t chunk) const {
    const Chunk& c = _chunks.at(chunk);
    const Bounds reach = ReachOf(c.RootBounds);
    size_t vertices = c.VertexCount;
    for (size_t k = 0; k < _chunks.size(); ++k) {
        if (k == chunk) continue;
        for (uint32_t id : _chunks[k].Members) {
            const Member& m = _members[id];
            if (m.IndexCount == 0 || !Overlaps(m.MeshData->LocalBounds.Transformed(m.Relative), reach))
                continue;
            vertices += m.MeshData->Vertices.size();
            if (vertices > SearchVertices) return false;
        }
    }
    return true;
}

void StaticBatch::FillArrays(size_t chunk, Geometry& out, Outside* later, const ParallelFor& parallel,
                             bool around) const {
    const Chunk& c = _chunks.at(chunk);
    out = {};
    out.Vertices.reserve(c.VertexCount);
    out.Normals.reserve(c.VertexCount);
    for (int s = 0; s < Mesh::UvSets; ++s) {
        if (!c.Uvs[size_t(s)]) continue;
        if (c.HalfUvs[size_t(s)])
            out.HalfUvs[size_t(s)].reserve(c.VertexCount);
        else
            out.Uvs[size_t(s)].reserve(c.VertexCount);
    }
    out.Indices.reserve(c.IndexCount);
    Outside o;
    o.Diagonal = glm::length(c.RootBounds.Size());
    o.Closed = c.Material && c.Material->Closed;
    // Per triangle of the chunk (whole triangles only): its piece's size, its piece, its indices.
    std::vector<float>& size = o.Size;
    std::vector<uint32_t>& piece = o.PieceOf;
    std::vector<uint32_t>& whole = o.Whole;
    uint32_t& pieces = o.Pieces;
    TrianglePieces found;
    std::vector<Outside::Span>& spans = o.Spans;
    for (uint32_t id : c.Members) {
        const Member& m = _members[id];
        const Mesh& mesh = *m.MeshData;
        const auto base = uint32_t(out.Vertices.size());
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m.Relative)));
        const size_t n = mesh.Vertices.size();
        const bool normals = mesh.Normals.size() == n;
        for (size_t v = 0; v < n; ++v) {
            out.Vertices.push_back(glm::vec3(m.Relative * glm::vec4(mesh.Vertices[v], 1)));
            // Packed here as the GPU reads them. A mesh without normals draws with the generic zero normal,
            // as it would on its own.
            out.Normals.push_back(PackNormal(normals ? normalMatrix * mesh.Normals[v] : glm::vec3(0)));
        }
        for (int s = 0; s < Mesh::UvSets; ++s) {
            if (!c.Uvs[size_t(s)]) continue;
            const auto& full = mesh.Uvs[size_t(s)];
            const auto& half = mesh.HalfUvs[size_t(s)];
            // A member without the set reads zeros, as it would drawn alone; one that holds it in the other
            // form is converted.
            if (c.HalfUvs[size_t(s)]) {
                auto& to = out.HalfUvs[size_t(s)];
                if (half.size() == n)
                    to.insert(to.end(), half.begin(), half.end());
                else if (full.size() == n)
                    for (const glm::vec4& v : full)
                        to.push_back(ToHalf(v));
                else
                    to.resize(to.size() + n, glm::u16vec4(0));
            } else {
                auto& to = out.Uvs[size_t(s)];
                if (full.size() == n)
                    to.insert(to.end(), full.begin(), full.end());
                else if (half.size() == n)
                    for (const glm::u16vec4& v : half)
                        to.push_back(FromHalf(v));
                else
                    to.resize(to.size() + n, glm::vec4(0));
            }
        }
        const uint32_t start = m.Sub < mesh.SubMeshes.size() ? mesh.SubMeshes[m.Sub].Start : 0;
        const uint32_t count = start < mesh.Triangles.size()
                                   ? std::min<uint32_t>(m.IndexCount, uint32_t(mesh.Triangles.size() - start))
                                   : 0;
        const std::span<const uint32_t> own(mesh.Triangles.data() + start, count);
        // A piece's size in the root's space: the largest scale of the member's placement, which never
        // makes a piece smaller than it shows.
        found.Find(mesh.Vertices, own);
        const glm::mat3 linear(m.Relative);
        const float scale =
            std::max({glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])});
        spans.push_back(
            {uint32_t(out.Indices.size()), uint32_t(size.size()), uint32_t(found.Size.size()), count});
        for (size_t t = 0; t < found.Size.size(); ++t) {
            size.push_back(found.Size[t] * scale);
            piece.push_back(pieces + found.Piece[t]);
            for (int k = 0; k < 3; ++k)
                whole.push_back(base + own[3 * t + size_t(k)]);
        }
        pieces += found.Count;
        for (uint32_t i = 0; i < count; ++i)
            out.Indices.push_back(base + own[i]);
        for (size_t i = 3 * found.Size.size(); i < count; ++i)
            o.Stray.push_back(base + own[i]);
    }

    // What shows from outside: what else of the drawing reaches into the chunk's box hides its pieces too
    // (the rest of a house cut into chunks, its roof), drawn or not, so that a level that leaves out what
    // does not show is used only with every member shown (see `ChooseDetail`). Past the search's reach
    // every piece counts as showing, now and later.
    if (around && !SearchFits(chunk)) {
        around = false;
        if (!later) {
            Order(o, {}, out.Indices, out.Layout);
            return;
        }
        o.Pieces = 0;
    }
    if (around) o.Around = out.Vertices;
    const Bounds reach = ReachOf(c.RootBounds);
    auto overlaps = [&](const Bounds& b) { return Overlaps(b, reach); };
    for (size_t k = 0; around && k < _chunks.size(); ++k) {
        if (k == chunk) continue;
        for (uint32_t id : _chunks[k].Members) {
            const Member& m = _members[id];
            const Mesh& mesh = *m.MeshData;
            if (m.IndexCount == 0 || !overlaps(mesh.LocalBounds.Transformed(m.Relative))) continue;
            const auto base = uint32_t(o.Around.size());
            for (const glm::vec3& v : mesh.Vertices)
                o.Around.push_back(glm::vec3(m.Relative * glm::vec4(v, 1)));
            const uint32_t start = m.Sub < mesh.SubMeshes.size() ? mesh.SubMeshes[m.Sub].Start : 0;
            const size_t end = std::min<size_t>(mesh.Triangles.size(), size_t(start) + m.IndexCount);
            for (size_t i = start; i + 3 <= end; i += 3) {
                for (int j = 0; j < 3; ++j)
                    whole.push_back(base + mesh.Triangles[i + size_t(j)]);
                piece.push_back(pieces);
            }
        }
    }
    if (later) {
        // Ordered as if every piece showed (the levels that leave out what does not show then keep it);
        // `Order` puts it right once `FindShowing` has run.
        Order(o, {}, out.Indices, out.Layout);
        if (!around) {
            later->Pieces = o.Pieces;
            return;
        }
        o.Indices = out.Indices;
        *later = std::move(o);
    } else {
        std::vector<uint8_t> seen;
        FindShowing(o, seen, parallel);
        Order(o, seen, out.Indices, out.Layout);
    }
}

void StaticBatch::FindShowing(const Outside& o, std::vector<uint8_t>& seen, const ParallelFor& parallel) {
    std::vector<uint8_t> pieces;
    PiecesSeenFromOutside(o.Around, o.Whole, o.PieceOf, o.Pieces, DetailLevel::Samples, pieces, parallel,
                          &seen);
    seen.resize(o.Size.size());
}

void StaticBatch::Order(const Outside& o, const std::vector<uint8_t>& seen, std::vector<uint32_t>& indices,
                        ChunkLayout& layout) {
    // Each triangle at the coarsest level that keeps it; the layout puts them in order.
    const size_t triangles = o.Size.size();
    std::vector<ChunkLayout::Triangle> laid(triangles);
    for (uint32_t j = 0; j < o.Spans.size(); ++j) {
        const Outside::Span& sp = o.Spans[j];
        for (uint32_t t = sp.FirstTriangle; t < sp.FirstTriangle + sp.Triangles && t < triangles; ++t)
            laid[t].Member = j;
    }
    for (size_t t = 0; t < triangles; ++t) {
        const bool shows = seen.empty() || seen[t] != 0;
        uint8_t coarsest = 0;
        while (coarsest + 1 < DetailLevel::Count &&
               DetailLevel::Keeps(coarsest + 1, o.Size[t], o.Diagonal, shows))
            ++coarsest;
        laid[t].Coarsest = coarsest;
        laid[t].Size = o.Size[t];
        std::copy_n(o.Whole.begin() + std::ptrdiff_t(3 * t), 3, laid[t].Corners.begin());
    }
    layout.Make(o.Around, laid, o.Stray, indices, o.Closed);
}

int StaticBatch::ChooseDetail(size_t chunk, float diagonalPx) {
    Chunk& c = _chunks.at(chunk);
    // With a member hidden anywhere in the drawing (a layer off, one drawn alone) what it covered may show.
    c.Detail = DetailLevel::Choose(diagonalPx, c.Detail, _allVisible);
    return c.Detail;
}

void StaticBatch::VisibleRuns(size_t chunk, std::vector<std::pair<uint32_t, uint32_t>>& out) const {
    out.clear();
    for (uint32_t id : _chunks.at(chunk).Members) {
        const Member& m = _members[id];
        if (!m.Visible || m.IndexCount == 0) continue;
        if (!out.empty() && out.back().first + out.back().second == m.FirstIndex)
            out.back().second += m.IndexCount;
        else
            out.emplace_back(m.FirstIndex, m.IndexCount);
    }
}

}  // namespace tommerly::engine
