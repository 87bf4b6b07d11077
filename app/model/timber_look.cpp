#include "app/model/timber_look.h"

#include "core/model/package_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "app/model/element_bundle.h"
#include "engine/platform/platform.h"
#include "engine/render/half_float.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace tommerly::app {

// The median of the three lengths, without sorting: for 4800, 45 and 145 it is max(45, min(4800,
// 145)) = 145.
float TimberLook::Frame::MiddleMm() const {
    return std::max(std::min(LenA, LenU), std::min(std::max(LenA, LenU), LenV));
}

std::optional<TimberLook::Kind> TimberLook::KindFor(const core::Element& e) {
    // The service's import check asks the same question of every element.
    const auto kind = core::PackageCheck::TimberKind(e);
    if (!kind) return std::nullopt;
    return *kind == "Timber" ? Kind::Timber : Kind::Hardboard;
}

float TimberLook::MmPerUnit(const engine::Mesh& mesh, const core::Element& e) {
    if (!e.DimsMm || e.DimsMm->size() < 3) return 1;
    const auto& d = *e.DimsMm;
    const float largest = std::max({float(d[0]), float(d[1]), float(d[2])});
    const glm::vec3 ext = mesh.LocalBounds.Extents;
    // Extents are half sizes, hence the doubling: a largest extent of 1.2 and a largest dimension
    // of 2400 mm give 2400 / 2.4 = 1000 mm per unit. Missing or near-zero sizes fall back to 1,
    // which treats mesh units as millimetres.
    const float side = 2 * std::max({ext.x, ext.y, ext.z});
    if (side < 1e-5f || largest < 1e-5f) return 1;
    return largest / side;
}

// Rounding down rather than toward zero keeps negative input positive: -0.25 gives 0.75. A tiny
// negative value can round up to exactly 1 in single precision.
float TimberLook::Frac(float f) {
    return f - std::floor(f);
}

// A repeatable pseudo-random number: the large factor leaves only the fast-changing digits of the
// sine, and equal input gives equal output, so a piece looks the same on each bake.
float TimberLook::Hash(float n) {
    return Frac(std::sin(n * 127.1f) * 43758.547f);
}

// Masking keeps the low 21 bits, so negative grid numbers wrap: -1 becomes 2097151. On one axis,
// grid points stay distinct across 2097152 steps, about 419 m at 0.2 mm.
uint64_t TimberLook::Key(int64_t i, int64_t j, int64_t k) {
    constexpr uint64_t mask = 2097151;
    return (uint64_t(i) & mask) | ((uint64_t(j) & mask) << 21) | ((uint64_t(k) & mask) << 42);
}

// A root is its own parent, so `parent` must start with each entry pointing to itself, as Pieces
// sets it up. The lookup also shortens the chain it walks, which is why `parent` is not const.
int TimberLook::Find(std::vector<int>& parent, int i) {
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];  // path halving
        i = parent[size_t(i)];
    }
    return i;
}

void TimberLook::Union(std::vector<int>& parent, int a, int b) {
    const int ra = Find(parent, a), rb = Find(parent, b);
    if (ra != rb) parent[size_t(rb)] = ra;
}

namespace {

// Welded numbers by weld-grid key: open addressing in a table reused from mesh to mesh (per thread), so that
// splitting thousands of small meshes allocates almost nothing.
class WeldTable {
  public:
    // `n` is the most distinct keys that may follow. A capacity of at least 2n leaves half the
    // slots empty, so the probing in Number always ends; a power of two makes the mask work. For n
    // = 100 the capacity is 256.
    void Reset(size_t n) {
        size_t cap = 16;
        while (cap < 2 * n)
            cap <<= 1;
        _keys.assign(cap, 0);
        _values.assign(cap, -1);
        _mask = cap - 1;
        _count = 0;
    }
    // The number of `key`, given the next free number when it is new.
    int Number(uint64_t key) {
        // The lowest bits of the product depend on x alone, because x fills the lowest bits of the
        // key; the shift picks bits that y also influences.
        size_t i = size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & _mask;
        // A value of -1 marks a free slot, so key 0 is as valid as any other. A taken slot with
        // another key moves the search one slot on, wrapping at the end.
        while (_values[i] >= 0) {
            if (_keys[i] == key) return _values[i];
            i = (i + 1) & _mask;
        }
        _keys[i] = key;
        _values[i] = _count;
        return _count++;
    }
    int Count() const { return _count; }

  private:
    std::vector<uint64_t> _keys;
    std::vector<int> _values;
    size_t _mask = 0;
    int _count = 0;
};

}  // namespace

std::vector<int> TimberLook::Pieces(const std::vector<glm::vec3>& vertices,
                                    const std::vector<uint32_t>& triangles, float mmPerUnit, int& count) {
    const size_t n = vertices.size();
    const float s = mmPerUnit / WeldMm;
    // Rounded in double precision, halves to even (the default rounding mode).
    auto grid = [s](float x) {
        const double g = std::nearbyint(double(s * x));
        // Far-out or broken coordinates still get a key (converting them as they are would be undefined).
        return g == g ? int64_t(std::clamp(g, -4.0e18, 4.0e18)) : int64_t(0);
    };
    // One table per thread, since Apply runs bakes in parallel. Reset must come before the first
    // Number, or keys of the previous mesh would still be found.
    thread_local WeldTable welds;
    welds.Reset(n);
    std::vector<int> weld(n);
    for (size_t v = 0; v < n; ++v) {
        const glm::vec3 p = vertices[v];
        weld[v] = welds.Number(Key(grid(p.x), grid(p.y), grid(p.z)));
    }
    // Indexed by welded number, not by vertex.
    std::vector<int> parent(size_t(welds.Count()));
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = int(i);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a >= n || b >= n || c >= n) continue;  // a broken index joins nothing
        Union(parent, weld[a], weld[b]);
        Union(parent, weld[a], weld[c]);
    }
    // Pieces numbered in the order their roots first appear.
    std::vector<int> pieceOfRoot(parent.size(), -1);
    std::vector<int> piece(n);
    int pieces = 0;
    // A vertex that no triangle uses still gets a piece, its own unless it is welded to a used
    // one, so `count` is 0 only when there are no vertices.
    for (size_t v = 0; v < n; ++v) {
        int& p = pieceOfRoot[size_t(Find(parent, weld[v]))];
        if (p < 0) p = pieces++;
        piece[v] = p;
    }
    count = pieces;
    return piece;
}

// With no members, `lo` stays above `hi`.
void TimberLook::Span3(const std::vector<glm::vec3>& vertices, std::span<const int> members, glm::vec3 axis,
                       float& lo, float& hi) {
    lo = 3.4028235e38f;
    hi = -3.4028235e38f;
    for (int m : members) {
        const float d = glm::dot(vertices[size_t(m)], axis);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

int TimberLook::Farthest(const std::vector<glm::vec3>& vertices, std::span<const int> members,
                         glm::vec3 from) {
    int best = members.empty() ? -1 : members[0];
    // Starting below zero lets a member at distance 0 win; the strict comparison below keeps the
    // first of equals.
    float bestD = -1;
    for (int m : members) {
        const glm::vec3 d = vertices[size_t(m)] - from;
        const float d2 = glm::dot(d, d);
        if (d2 > bestD) {
            bestD = d2;
            best = m;
        }
    }
    return best;
}

void TimberLook::Across(glm::vec3 p, float lp, glm::vec3 q, float lq, Frame& frame) {
    if (lp <= lq) {
        frame.U = p;
        frame.V = q;
    } else {
        frame.U = q;
        frame.V = p;
    }
}

TimberLook::Frame TimberLook::FrameFor(const std::vector<glm::vec3>& vertices,
                                       const std::vector<glm::vec3>& normals, const std::vector<int>& members,
                                       float mmPerUnit) {
    return FrameOf(vertices, normals, std::span<const int>(members), mmPerUnit);
}

// Finds three perpendicular axes, from the normals if possible and otherwise from the points, then
// names them by extent. `members` must not be empty: the route without normals uses the result of
// Farthest as an index, and that is -1 for no members.
TimberLook::Frame TimberLook::FrameOf(const std::vector<glm::vec3>& vertices,
                                      const std::vector<glm::vec3>& normals, std::span<const int> members,
                                      float mmPerUnit) {
    glm::vec3 c(0);
    for (int m : members)
        c += vertices[size_t(m)];
    if (!members.empty()) c /= float(members.size());

    glm::vec3 ax1(1, 0, 0), ax2(0, 1, 0), ax3(0, 0, 1);
    bool fromNormals = false;
    if (!normals.empty() && normals.size() == vertices.size()) {
        // Group the faces' directions; a box-like piece has three groups at right angles.
        struct Group {
            glm::vec3 dir;
            int count;
        };
        thread_local std::vector<Group> groups;
        groups.clear();
        for (int m : members) {
            glm::vec3 nrm = normals[size_t(m)];
            // Normals shorter than 0.5 carry no reliable direction, and a zero one cannot be
            // normalized.
            if (glm::dot(nrm, nrm) < 0.25f) continue;
            nrm = glm::normalize(nrm);
            // The absolute value puts opposite faces in one group; 0.995 allows about 5.7 degrees
            // of spread. A group keeps the direction of its first normal and counts vertices, not
            // area.
            auto g = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& x) { return std::abs(glm::dot(x.dir, nrm)) > 0.995f; });
            if (g == groups.end())
                groups.push_back({nrm, 1});
            else
                ++g->count;
        }
        // d1 is the largest group, and d2 the largest of those within about 5.7 degrees of a right
        // angle to it. The third axis comes from a cross product, so two groups are enough.
        int d1 = -1, d2 = -1;
        for (size_t i = 0; i < groups.size(); ++i)
            if (d1 < 0 || groups[i].count > groups[size_t(d1)].count) d1 = int(i);
        if (d1 >= 0)
            for (size_t i = 0; i < groups.size(); ++i)
                if (std::abs(glm::dot(groups[i].dir, groups[size_t(d1)].dir)) <= 0.1f &&
                    (d2 < 0 || groups[i].count > groups[size_t(d2)].count))
                    d2 = int(i);
        if (d1 >= 0 && d2 >= 0) {
            ax1 = groups[size_t(d1)].dir;
            const glm::vec3 b = groups[size_t(d2)].dir;
            // Removes what is left of ax1 in b, so that the axes are exactly perpendicular.
            ax2 = glm::normalize(b - glm::dot(b, ax1) * ax1);
            ax3 = glm::normalize(glm::cross(ax1, ax2));
            fromNormals = true;
        }
    }
    if (!fromNormals) {
        // Without usable normals: the longest chord is the first axis.
        const int p = Farthest(vertices, members, c);
        // Two sweeps stand in for testing all pairs: the point farthest from the centre, then the
        // point farthest from that one. If all points coincide, the x axis is used.
        const int q = Farthest(vertices, members, vertices[size_t(p)]);
        const glm::vec3 d = vertices[size_t(q)] - vertices[size_t(p)];
        ax1 = d == glm::vec3(0) ? glm::vec3(1, 0, 0) : glm::normalize(d);
        // The helper must not be nearly parallel to ax1, or almost nothing would remain after the
        // projection below.
        const glm::vec3 h = std::abs(ax1.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        ax2 = glm::normalize(h - glm::dot(h, ax1) * ax1);
        ax3 = glm::normalize(glm::cross(ax1, ax2));
    }

    float lo1, hi1, lo2, hi2, lo3, hi3;
    Span3(vertices, members, ax1, lo1, hi1);
    Span3(vertices, members, ax2, lo2, hi2);
    Span3(vertices, members, ax3, lo3, hi3);
    const float e1 = hi1 - lo1, e2 = hi2 - lo2, e3 = hi3 - lo3;
    Frame f;
    // The longest extent becomes the grain axis and Across sorts the other two: extents of 4.8,
    // 0.145 and 0.045 give A, V and U. On ties the earlier axis is favoured for A.
    if (e1 >= e2 && e1 >= e3) {
        f.A = ax1;
        Across(ax2, e2, ax3, e3, f);
    } else if (e2 >= e3) {
        f.A = ax2;
        Across(ax3, e3, ax1, e1, f);
    } else {
        f.A = ax3;
        Across(ax1, e1, ax2, e2, f);
    }
    float hi;
    // A0, U0 and V0 stay in mesh units while the lengths are in mm; Bake therefore subtracts the
    // offset before it scales.
    Span3(vertices, members, f.A, f.A0, hi);
    f.LenA = (hi - f.A0) * mmPerUnit;
    Span3(vertices, members, f.U, f.U0, hi);
    f.LenU = (hi - f.U0) * mmPerUnit;
    Span3(vertices, members, f.V, f.V0, hi);
    f.LenV = (hi - f.V0) * mmPerUnit;
    f.Seed = Frac((0.7391f * c.x + 1.3271f * c.y + 2.1137f * c.z) * 0.618034f);
    return f;
}

int TimberLook::Bake(engine::Mesh& mesh, float mmPerUnit, Kind kind, glm::vec3 up) {
    const auto& vs = mesh.Vertices;
    if (vs.empty() || mesh.Triangles.empty()) return 0;
    int count = 0;
    const std::vector<int> piece = Pieces(vs, mesh.Triangles, mmPerUnit, count);
    if (count == 0) return 0;

    // 1: the vertices of each piece (in vertex order), and its frame.
    std::vector<int> members;
    members.reserve(vs.size());
    std::vector<Frame> frames(static_cast<size_t>(count));
    const bool hasNormals = mesh.Normals.size() == vs.size();
    std::vector<uint32_t> start(size_t(count) + 1, 0);
    for (int p : piece)
        ++start[size_t(p) + 1];
    for (size_t f = 0; f < size_t(count); ++f)
        start[f + 1] += start[f];
    {
        std::vector<uint32_t> at(start.begin(), start.end() - 1);
        members.resize(vs.size());
        for (size_t v = 0; v < vs.size(); ++v)
            members[at[size_t(piece[v])]++] = int(v);
    }
    for (size_t f = 0; f < frames.size(); ++f) {
        Frame& fr = frames[f];
        fr = FrameOf(vs, mesh.Normals,
                     std::span<const int>(members.data() + start[f], start[f + 1] - start[f]), mmPerUnit);
        // 2: the grain runs along the piece, never up a board that stands: a standing stud's length is
        // its second cross axis, so the rings show on its ends and the figure runs up its faces.
        if (std::abs(glm::dot(up, fr.A)) > std::abs(glm::dot(up, fr.V))) {
            std::swap(fr.A, fr.V);
            std::swap(fr.A0, fr.V0);
            std::swap(fr.LenA, fr.LenV);
        }
    }

    // Wood coordinates need well under a millimetre across a section and a few along a length: half
    // precision holds both, at half the memory of full floats here and on the GPU.
    std::vector<glm::u16vec4> ch1(vs.size()), ch2(vs.size());
    const float kindNumber = kind == Kind::Timber ? 0.0f : 1.0f;
    // 4: the pith of each piece, 15 to 130 mm outside the thin face, within 50 mm of the middle of the wide
    // one.
    std::vector<glm::vec2> pith(frames.size(), glm::vec2(0));
    if (kind == Kind::Timber)
        for (size_t f = 0; f < frames.size(); ++f) {
            const float h1 = std::clamp(Hash(frames[f].Seed + 3), 0.0f, 1.0f);
            const float h2 = std::clamp(Hash(frames[f].Seed + 7), 0.0f, 1.0f);
            pith[f] = {-(115 * h1 + 15), frames[f].LenV / 2 + (100 * h2 - 50)};
        }
    for (size_t v = 0; v < vs.size(); ++v) {
        const Frame& f = frames[size_t(piece[v])];
        const glm::vec2 pu = pith[size_t(piece[v])];
        const glm::vec3 p = vs[v];
        // 3: position in the piece, mm.
        const float a = (glm::dot(p, f.A) - f.A0) * mmPerUnit;
        const float u = (glm::dot(p, f.U) - f.U0) * mmPerUnit;
        const float w = (glm::dot(p, f.V) - f.V0) * mmPerUnit;
        // 5: rings from the pith, along the grain, kind and seed.
        ch1[v] = engine::ToHalf(glm::vec4(u - pu.x, w - pu.y, a, std::min(f.Seed, 0.999f) + kindNumber));
        // 6: distances to the nearest end and faces, and how end-on the surface is.
        float endOn = 0;
        if (hasNormals) {
            glm::vec3 n = mesh.Normals[v];
            const float len = glm::length(n);
            n = len > 1e-5f ? n / len : glm::vec3(0);
            endOn = std::abs(glm::dot(n, f.A));
        }
        ch2[v] = engine::ToHalf(
            glm::vec4(std::min(a, f.LenA - a), std::min(u, f.LenU - u), std::min(w, f.LenV - w), endOn));
    }
    // 7.
    mesh.HalfUvs[1] = std::move(ch1);
    mesh.HalfUvs[2] = std::move(ch2);
    // Only the Timber shader reads them: the GPU's copy is enough once the model is up.
    mesh.DrawnOnly[1] = mesh.DrawnOnly[2] = true;
    std::vector<glm::vec4>().swap(mesh.Uvs[1]);
    std::vector<glm::vec4>().swap(mesh.Uvs[2]);
    mesh.MarkChanged();
    return count;
}

int TimberLook::Apply(ElementBundle* bundle) {
    if (!bundle || !bundle->Index()) return 0;
    engine::Platform& platform = GetPlatform();
    auto shader = platform.Shaders.Find("Timber");
    if (!shader) {
        platform.Log.Warning("[Tommerly] no Timber shader — timber stays as delivered");
        return 0;
    }
    _material = std::make_shared<engine::Material>("Timber", shader->Name);
    // The pieces are the model's solid boards and studs, each closed, so their far faces never show.
    _material->Closed = true;

    // 1: what to bake, in element order; each mesh once, with the scale and the up of its first element.
    struct Job {
        engine::Mesh* mesh;
        float mm;
        Kind kind;
        glm::vec3 up;
        int pieces = 0;
    };
    struct Use {
        engine::MeshRenderer* renderer;
        Kind kind;
        size_t job;
    };
    std::vector<Job> jobs;
    std::vector<Use> uses;
    int asDelivered = 0, unreadable = 0;
    std::unordered_map<const engine::Mesh*, size_t> jobOf;
    for (const core::ElementPtr& e : bundle->Index()->All()) {
        const auto kind = KindFor(*e);
        engine::Transform* t = bundle->TransformFor(e->Id);
        auto* filter = t ? t->Object().GetComponent<engine::MeshFilter>() : nullptr;
        auto* renderer = t ? t->Object().GetComponent<engine::MeshRenderer>() : nullptr;
        if (!kind || !t || !filter || !filter->Mesh || !renderer) {
            ++asDelivered;
            continue;
        }
        engine::Mesh& mesh = *filter->Mesh;
        if (!mesh.IsReadable) {
            ++unreadable;
            continue;
        }
        auto it = jobOf.find(&mesh);
        if (it == jobOf.end()) {
            glm::vec3 up = t->InverseTransformDirection(glm::vec3(0, 1, 0));
            const float len = glm::length(up);
            up = len > 1e-5f ? up / len : glm::vec3(0);
            it = jobOf.emplace(&mesh, jobs.size()).first;
            jobs.push_back({&mesh, MmPerUnit(mesh, *e), *kind, up});
        }
        uses.push_back({renderer, *kind, it->second});
    }

    // 2: the meshes are baked side by side; each bake touches its own mesh only.
    platform.Tasks.ParallelFor(jobs.size(), [&jobs](size_t i) {
        Job& j = jobs[i];
        j.pieces = Bake(*j.mesh, j.mm, j.kind, j.up);
    });

    // 3: materials, on this thread.
    int pieces = 0, bakedMeshes = 0;
    int perKind[2] = {0, 0};
    for (const Job& j : jobs)
        if (j.pieces > 0) {
            pieces += j.pieces;
            ++bakedMeshes;
        }
    for (const Use& u : uses) {
        if (jobs[u.job].pieces == 0) {
            ++asDelivered;
            continue;
        }
        ++perKind[int(u.kind)];
        u.renderer->SetSharedMaterial(_material);
    }
    if (unreadable > 0)
        platform.Log.Warning(fmt::format(
            "[Tommerly] timber: {} meshes are not readable — those pieces stay flat", unreadable));
    std::string kinds;
    for (Kind k : {Kind::Timber, Kind::Hardboard}) {
        if (perKind[int(k)] == 0) continue;
        if (!kinds.empty()) kinds += ", ";
        kinds += fmt::format("{} {}", perKind[int(k)], KindName(k));
    }
    platform.Log.Info(
        fmt::format("[Tommerly] timber: {} pieces across {} meshes ({}); {} left exactly as delivered",
                    pieces, bakedMeshes, kinds, asDelivered));
    return pieces;
}

}  // namespace tommerly::app
