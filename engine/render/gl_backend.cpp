#include "engine/render/gl_backend.h"

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/freed_memory.h"
#include "engine/platform/platform.h"
#include "engine/platform/task_runner.h"
#include "engine/render/camera.h"
#include "engine/render/detail_level.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/packed_normal.h"
#include "engine/render/shader_registry.h"
#include "engine/render/static_batch.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/ui_pass.h"

namespace tommerly::engine {

namespace {

// A linked program with the locations of its uniforms. A location of -1 means the shader lacks
// that input, and GL ignores a value set there, so callers need not ask first. A failed entry
// stays in the cache, which keeps a broken shader from being compiled and logged anew at the next
// draw.
struct Program {
    GLuint id = 0;
    bool failed = false;
    GLint model = -1, viewProj = -1, normalMatrix = -1, color = -1, lightDir = -1, lightColor = -1,
          ambient = -1, screen = -1, texture = -1;
    std::unordered_map<std::string, GLint> extra;  // material inputs by name
};

// Indices go up in 16 bits when every vertex they name fits, else in 32.
struct IndexFormat {
    GLenum type = GL_UNSIGNED_INT;
    size_t bytes = sizeof(uint32_t);
    static IndexFormat For(size_t vertices) {
        if (vertices <= 65536) return {GL_UNSIGNED_SHORT, sizeof(uint16_t)};
        return {};
    }
};

struct GpuMesh {
    std::weak_ptr<Mesh> source;
    GLuint vao = 0, ebo = 0;
    GLuint vbo[2 + Mesh::UvSets] = {};
    uint64_t version = ~0ull;
    size_t indices = 0;
    IndexFormat format;
};

// One chunk of a merged drawing on the GPU: its vertices, all its indices, and the indices of the members
// visible now when some are not.
struct GpuChunk {
    GLuint vao = 0, ebo = 0, visibleEbo = 0;
    GLuint vbo[2 + Mesh::UvSets] = {};
    IndexFormat format;
    bool uploaded = false;
    uint64_t compactedAt = ~0ull;  // the chunk's visibility version the visible indices were made for
    int compactedDetail = -1;      // and its level
    // Where each facing group begins among the visible indices.
    std::array<uint32_t, ChunkLayout::Groups + 1> visibleStarts{};
    // Where the chunk's indices lie by facing and level (see `ChunkLayout`).
    ChunkLayout layout;
};
struct GpuBatch {
    std::weak_ptr<StaticBatch> source;
    uint64_t generation = 0;
    std::vector<GpuChunk> chunks;
    // Per mesh whose drawn-only sets (see `Mesh::DrawnOnly`) a chunk not yet up still reads, how many such
    // chunk members it has.
    std::unordered_map<const Mesh*, int> waiting;
    bool counted = false;
};

// A picture on the GPU. The uid tells apart two pictures that had the same address at different
// times, the version shows when the pixels changed, and usedAt lets Sweep drop what has not been
// drawn lately.
struct GpuTexture {
    GLuint id = 0;
    uint64_t uid = 0;
    uint64_t version = ~0ull;
    int w = 0, h = 0;
    int usedAt = 0;  // frame
};

// Compiles one stage and gives its GL name, or 0 with the driver's message in `log`. The log is
// left alone on success, so one string can serve both stages.
GLuint Compile(GLenum kind, const std::string& source, bool gles, std::string& log) {
    std::string text = source;
    // The files are GLSL ES 3.00; desktop GL 3.3 core takes the same text under its own version line.
    if (!gles) {
        const auto at = text.find("#version 300 es");
        // The searched text is 15 characters long, hence the count. GL wants the version line
        // ahead of any other code, and swapping it in place keeps it where it was.
        if (at != std::string::npos) text.replace(at, 15, "#version 330 core");
    }
    GLuint s = glCreateShader(kind);
    const char* p = text.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        GLsizei n = 0;
        glGetShaderInfoLog(s, sizeof buf, &n, buf);
        log.assign(buf, size_t(n));
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Vertex data as it goes to the GPU: normals packed into 32 bits each (merged drawings pack theirs as they
// merge), indices in the narrowest type that holds them. On a software rasteriser the GPU's buffers are this
// process's memory.
struct Packing {
    std::vector<uint32_t> normals;
    std::vector<uint16_t> shortIndices;

    const void* Normals(const std::vector<glm::vec3>& from) {
        normals.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i)
            normals[i] = PackNormal(from[i]);
        return normals.data();
    }
    // The indices in `format` (all below 65536 when it is 16 bits).
    const void* Indices(const uint32_t* from, size_t count, IndexFormat format) {
        if (format.type == GL_UNSIGNED_INT) return from;
        shortIndices.resize(count);
        for (size_t i = 0; i < count; ++i)
            shortIndices[i] = static_cast<uint16_t>(from[i]);
        return shortIndices.data();
    }
    void Release() {
        std::vector<uint32_t>().swap(normals);
        std::vector<uint16_t>().swap(shortIndices);
    }
};

// One vertex input from `data` (`count` values of `components` each, as `type`), or the input switched off
// when the array does not hold one value per vertex.
void Attribute(GLuint at, GLuint buffer, const void* data, size_t count, size_t vertices, int components,
               GLenum type) {
    if (count != vertices || vertices == 0) {
        glDisableVertexAttribArray(at);
        return;
    }
    size_t bytes = 0;
    switch (type) {
        case GL_HALF_FLOAT:
            bytes = sizeof(uint16_t) * size_t(components);
            break;
        case GL_INT_2_10_10_10_REV:
            bytes = sizeof(uint32_t);
            break;
        default:
            bytes = sizeof(float) * size_t(components);
            break;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices * bytes), data, GL_STATIC_DRAW);
    glVertexAttribPointer(at, components, type, type == GL_INT_2_10_10_10_REV ? GL_TRUE : GL_FALSE, 0,
                          nullptr);
    glEnableVertexAttribArray(at);
}

}  // namespace

struct GlBackend::Impl {
    Platform& platform;
    bool gles;
    bool offscreen;
    std::unordered_map<std::string, Program> programs;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const StaticBatch*, GpuBatch> batches;
    DrawList drawList;
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    std::vector<GLsizei> drawCounts;
    std::vector<const void*> drawOffsets;
    StaticBatch::Geometry merged;
    Packing packing;
    std::unordered_map<const Texture*, GpuTexture> pictures;
    // The glyph atlas has its own slot outside the pictures that Sweep ages, so text that
    // disappears for a while needs no new upload.
    GpuTexture atlas;
    uint64_t atlasGeneration = 0;
    GLuint uiVao = 0, uiVbo = 0;
    size_t uiCapacity = 0;
    GLuint fbo = 0, colorRb = 0, depthRb = 0;
    int fbW = 0, fbH = 0;
    // Counts finished frames and is the clock for usedAt, Sweep and the start of warming. It is
    // still 0 during the first frame.
    int frames = 0;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    UiPass ui;

    Impl(Platform& p, bool es, bool off) : platform(p), gles(es), offscreen(off) {}

    // The structs hold bare GL names and have no destructors of their own, so whatever is not
    // deleted here would stay allocated in the context.
    ~Impl() {
        for (auto& [_, prog] : programs)
            if (prog.id) glDeleteProgram(prog.id);
        for (auto& [_, m] : meshes)
            Free(m);
        for (auto& [_, b] : batches)
            Free(b);
        for (auto& [_, t] : pictures)
            glDeleteTextures(1, &t.id);
        if (atlas.id) glDeleteTextures(1, &atlas.id);
        if (uiVbo) glDeleteBuffers(1, &uiVbo);
        if (uiVao) glDeleteVertexArrays(1, &uiVao);
        if (warmVbo) glDeleteBuffers(1, &warmVbo);
        if (warmVao) glDeleteVertexArrays(1, &warmVao);
        FreeFramebuffer();
    }

    static void Free(GpuMesh& m) {
        // GL skips the name 0, so this also works for an entry whose buffers were never made.
        glDeleteBuffers(GLsizei(std::size(m.vbo)), m.vbo);
        if (m.ebo) glDeleteBuffers(1, &m.ebo);
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
    }

    static void Free(GpuBatch& b) {
        for (GpuChunk& c : b.chunks) {
            glDeleteBuffers(GLsizei(std::size(c.vbo)), c.vbo);
            if (c.ebo) glDeleteBuffers(1, &c.ebo);
            if (c.visibleEbo) glDeleteBuffers(1, &c.visibleEbo);
            if (c.vao) glDeleteVertexArrays(1, &c.vao);
        }
        // Emptying the list is what resets the uploaded flags: BatchFor then sizes it anew with
        // blank chunks.
        b.chunks.clear();
    }

    GpuBatch& BatchFor(const std::shared_ptr<StaticBatch>& batch) {
        GpuBatch& g = batches[batch.get()];
        if (g.source.lock() != batch || g.generation != batch->Generation()) {
            Free(g);
            g.source = batch;
            g.generation = batch->Generation();
            g.waiting.clear();
            g.counted = false;
        }
        g.chunks.resize(batch->Chunks().size());
        return g;
    }

    // Merges a chunk's members into root space and hands the arrays to GL; the merged copy goes at once.
    void UploadChunk(const std::shared_ptr<StaticBatch>& batch, size_t index, GpuChunk& c) {
        // In the order of every piece showing, which needs no search (what the search needs is gathered
        // when its turn comes, so that chunks waiting for it hold nothing).
        const bool searchable = batch->FillUnsearched(index, merged);
        glGenVertexArrays(1, &c.vao);
        glGenBuffers(GLsizei(std::size(c.vbo)), c.vbo);
        glGenBuffers(1, &c.ebo);
        glBindVertexArray(c.vao);
        const size_t n = merged.Vertices.size();
        Attribute(0, c.vbo[0], merged.Vertices.data(), n, n, 3, GL_FLOAT);
        Attribute(1, c.vbo[1], merged.Normals.data(), merged.Normals.size(), n, 4, GL_INT_2_10_10_10_REV);
        for (int s = 0; s < Mesh::UvSets; ++s) {
            const auto& half = merged.HalfUvs[size_t(s)];
            if (half.size() == n)
                Attribute(GLuint(2 + s), c.vbo[2 + s], half.data(), n, n, 4, GL_HALF_FLOAT);
            else
                Attribute(GLuint(2 + s), c.vbo[2 + s], merged.Uvs[size_t(s)].data(),
                          merged.Uvs[size_t(s)].size(), n, 4, GL_FLOAT);
        }
        c.format = IndexFormat::For(n);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(merged.Indices.size() * c.format.bytes),
                     packing.Indices(merged.Indices.data(), merged.Indices.size(), c.format), GL_STATIC_DRAW);
        glBindVertexArray(0);
        packing.Release();
        c.layout = std::move(merged.Layout);
        merged = {};
        c.uploaded = true;
        c.compactedAt = ~0ull;
        uploadedAt = frames;
        settled = false;
        // Without worker threads (the browser build) the search would hold up the frames it ran in: the chunk
        // then keeps the order of every piece showing.
        if (searchable && platform.Tasks.GetMode() != TaskRunner::Mode::Inline)
            refinements.push_back({batch, batch->Generation(), index});
        LetGoDrawnOnly(*batch, index);
    }

    // The sets only the drawing reads go from a mesh's arrays once every chunk of the batch whose shader
    // reads them and that holds the mesh is up (the search after upload reads positions only). Counted per
    // mesh when the batch's first chunk goes up.
    void LetGoDrawnOnly(const StaticBatch& batch, size_t uploaded) {
        const auto it = batches.find(&batch);
        if (it == batches.end()) return;
        GpuBatch& g = it->second;
        auto reads = [&](const StaticBatch::Chunk& c, const Mesh& mesh) {
            for (size_t s = 0; s < size_t(Mesh::UvSets); ++s)
                if (c.Uvs[s] && mesh.DrawnOnly[s]) return true;
            return false;
        };
        if (!g.counted) {
            g.counted = true;
            for (size_t k = 0; k < batch.Chunks().size(); ++k) {
                const StaticBatch::Chunk& c = batch.Chunks()[k];
                if (g.chunks[k].uploaded && k != uploaded) continue;
                for (uint32_t id : c.Members)
                    if (const Mesh* mesh = batch.Members()[id].MeshData.get(); reads(c, *mesh))
                        ++g.waiting[mesh];
            }
        }
        const StaticBatch::Chunk& c = batch.Chunks()[uploaded];
        for (uint32_t id : c.Members) {
            Mesh& mesh = *batch.Members()[id].MeshData;
            if (!reads(c, mesh)) continue;
            const auto w = g.waiting.find(&mesh);
            if (w == g.waiting.end() || --w->second > 0) continue;
            g.waiting.erase(w);
            for (size_t s = 0; s < size_t(Mesh::UvSets); ++s)
                if (mesh.DrawnOnly[s]) {
                    std::vector<glm::vec4>().swap(mesh.Uvs[s]);
                    std::vector<glm::u16vec4>().swap(mesh.HalfUvs[s]);
                }
        }
    }

    // Chunks go up in the order of every piece showing; which pieces show from outside is found after, off
    // the main thread (one chunk at a time), and the chunk's indices are put in their final order then.
    struct Refinement {
        std::weak_ptr<StaticBatch> batch;
        uint64_t generation = 0;
        size_t chunk = 0;
    };
    struct Refined {
        std::vector<uint32_t> indices;
        ChunkLayout layout;
    };
    std::deque<Refinement> refinements;
    Refinement refiningFor;
    Task<Refined> refining;

    void Refine() {
        if (refining.Valid()) {
            if (!refining.IsDone()) return;
            Refined done = refining.Get();
            Apply(refiningFor, done);
            refiningFor = {};
        }
        while (!refinements.empty()) {
            refiningFor = std::move(refinements.front());
            refinements.pop_front();
            const auto batch = refiningFor.batch.lock();
            if (!batch || batch->Generation() != refiningFor.generation) continue;
            // Gathered here, on the main thread that owns the meshes; searched on a worker.
            auto outside = std::make_shared<StaticBatch::Outside>();
            batch->Fill(refiningFor.chunk, merged, outside.get());
            merged = {};
            if (outside->Empty()) continue;  // beyond the search's reach: it keeps every piece showing
            TaskRunner* tasks = &platform.Tasks;
            refining = tasks->Run([outside, tasks] {
                std::vector<uint8_t> seen;
                StaticBatch::FindShowing(
                    *outside, seen,
                    [tasks](size_t n, const std::function<void(size_t)>& f) { tasks->ParallelFor(n, f); });
                Refined r;
                r.indices = outside->Indices;
                StaticBatch::Order(*outside, seen, r.indices, r.layout);
                return r;
            });
            return;
        }
    }

    void Apply(const Refinement& job, Refined& r) {
        const auto batch = job.batch.lock();
        if (!batch || batch->Generation() != job.generation) return;
        const auto it = batches.find(batch.get());
        if (it == batches.end() || it->second.generation != job.generation ||
            job.chunk >= it->second.chunks.size())
            return;
        GpuChunk& c = it->second.chunks[job.chunk];
        if (!c.uploaded) return;
        glBindBuffer(GL_COPY_WRITE_BUFFER, c.ebo);
        glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(r.indices.size() * c.format.bytes),
                        packing.Indices(r.indices.data(), r.indices.size(), c.format));
        packing.Release();
        c.layout = std::move(r.layout);
        c.compactedAt = ~0ull;
        c.compactedDetail = -1;
        settled = false;
    }

    // Once every chunk is up and ordered, the merged copies and the searches' gatherings, freed chunk by
    // chunk, go back to the system in one call (a frame after the last upload, so a model going up a chunk
    // a frame is not walked every frame).
    int uploadedAt = 0;
    bool settled = true;
    void ReturnWhenSettled() {
        if (settled || uploadedAt >= frames || refining.Valid() || !refinements.empty()) return;
        settled = true;
        ReturnFreedMemory();
    }

    // Uploads chunks not yet on the GPU, a chunk a frame, and compiles their shaders, so that a model is up
    // before it is first shown and no frame takes the whole upload.
    void UploadAhead(const std::vector<std::shared_ptr<StaticBatch>>& list) {
        for (const auto& batch : list) {
            if (!batch->Built()) continue;
            GpuBatch& g = BatchFor(batch);
            for (size_t i = 0; i < g.chunks.size(); ++i) {
                if (g.chunks[i].uploaded) continue;
                const auto& mat = batch->Chunks()[i].Material;
                AskWarm(mat ? mat->Shader : shaders::Lit);
                UploadChunk(batch, i, g.chunks[i]);
                return;
            }
        }
    }

    // Shaders are made ready ahead of their first real use, one a frame from the second frame on: the first
    // draw with a program compiles its code for the driver (on a software rasteriser a good part of a
    // second), which would otherwise land in the frame that first shows a marker or the model.
    std::vector<std::string> toWarm{shaders::Lit, shaders::Unlit};
    // Names already taken off the queue, whether they compiled or not. AskWarm consults it so that
    // a shader is warmed at most once.
    std::vector<std::string> warmed;
    GLuint warmVao = 0, warmVbo = 0;

    void AskWarm(const std::string& shader) {
        if (std::find(warmed.begin(), warmed.end(), shader) == warmed.end() &&
            std::find(toWarm.begin(), toWarm.end(), shader) == toWarm.end())
            toWarm.push_back(shader);
    }

    void WarmNext() {
        // The counter rises at the end of DrawFrame, so the first frame passes without warming.
        if (toWarm.empty() || frames < 1) return;
        const std::string name = toWarm.front();
        toWarm.erase(toWarm.begin());
        // Recorded before the compile, so a shader that fails is not queued again.
        warmed.push_back(name);
        Program* prog = ProgramFor(name);
        if (!prog) return;
        if (!warmVao) {
            glGenVertexArrays(1, &warmVao);
            glGenBuffers(1, &warmVbo);
            glBindVertexArray(warmVao);
            glBindBuffer(GL_ARRAY_BUFFER, warmVbo);
            // A sliver in the lower left corner in clip coordinates. Its legs are 0.01 long in a
            // range 2 wide, which on 1170 pixels comes to about 6.
            const float tri[9] = {-1, -1, 0, -0.99f, -1, 0, -1, -0.99f, 0};
            glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(0);
        }
        // In the state of the opaque pass, into a corner the frame's clear then wipes.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(prog->id);
        // Identity matrices leave the corners where they are for a shader that multiplies by them.
        // Colour and light are not set, since the pixels do not matter.
        const glm::mat4 one(1);
        const glm::mat3 oneN(1);
        glUniformMatrix4fv(prog->model, 1, GL_FALSE, glm::value_ptr(one));
        glUniformMatrix4fv(prog->viewProj, 1, GL_FALSE, glm::value_ptr(one));
        glUniformMatrix3fv(prog->normalMatrix, 1, GL_FALSE, glm::value_ptr(oneN));
        glBindVertexArray(warmVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
    }

    void FreeFramebuffer() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colorRb) glDeleteRenderbuffers(1, &colorRb);
        if (depthRb) glDeleteRenderbuffers(1, &depthRb);
        fbo = colorRb = depthRb = 0;
    }

    // Binds the frame's target: the window's framebuffer, or an own one of w by h when offscreen.
    // The own one is kept while the size stays the same and replaced together with both
    // renderbuffers when it changes.
    void EnsureFramebuffer(int w, int h) {
        if (!offscreen) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
        if (fbo && w == fbW && h == fbH) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            return;
        }
        FreeFramebuffer();
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &colorRb);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
        glGenRenderbuffers(1, &depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            platform.Log.Error("[render] the offscreen framebuffer is incomplete");
        // Recorded for an incomplete framebuffer as well, so the error is logged once for a size
        // and not again in the next frame.
        fbW = w;
        fbH = h;
    }

    // `quiet`: nothing is logged and nothing kept of a failure, which the first real use then reports.
    Program* ProgramFor(const std::string& name, bool quiet = false) {
        auto it = programs.find(name);
        if (it != programs.end()) return it->second.failed ? nullptr : &it->second;
        Program& prog = programs[name];
        auto shader = platform.Shaders.Find(name);
        auto forget = [&] {
            programs.erase(name);
            return nullptr;
        };
        if (!shader) {
            if (quiet) return forget();
            prog.failed = true;
            platform.Log.Warning("[render] no shader \"" + name + "\"; drawn with the lit default");
            return nullptr;
        }
        std::string log;
        GLuint vs = Compile(GL_VERTEX_SHADER, shader->Vertex, gles, log);
        GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, shader->Fragment, gles, log) : 0;
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (quiet) return forget();
            prog.failed = true;
            platform.Log.Error("[render] shader \"" + name + "\" does not compile: " + log);
            return nullptr;
        }
        prog.id = glCreateProgram();
        glAttachShader(prog.id, vs);
        glAttachShader(prog.id, fs);
        glLinkProgram(prog.id);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(prog.id, GL_LINK_STATUS, &ok);
        if (!ok && quiet) {
            glDeleteProgram(prog.id);
            return forget();
        }
        if (!ok) {
            char buf[2048];
            GLsizei n = 0;
            glGetProgramInfoLog(prog.id, sizeof buf, &n, buf);
            platform.Log.Error("[render] shader \"" + name +
                               "\" does not link: " + std::string(buf, size_t(n)));
            glDeleteProgram(prog.id);
            prog.id = 0;
            prog.failed = true;
            return nullptr;
        }
        auto loc = [&](const char* u) { return glGetUniformLocation(prog.id, u); };
        prog.model = loc("u_Model");
        prog.viewProj = loc("u_ViewProj");
        prog.normalMatrix = loc("u_NormalMatrix");
        prog.color = loc("u_Color");
        prog.lightDir = loc("u_LightDir");
        prog.lightColor = loc("u_LightColor");
        prog.ambient = loc("u_Ambient");
        prog.screen = loc("u_Screen");
        prog.texture = loc("u_Texture");
        return &prog;
    }

    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh) {
        GpuMesh& g = meshes[mesh.get()];
        if (g.source.lock() != mesh) {
            Free(g);
            g = GpuMesh{};
            g.source = mesh;
        }
        if (g.version == mesh->Version() && g.vao) return &g;
        if (!mesh->IsReadable && mesh->Vertices.empty()) return g.vao ? &g : nullptr;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(GLsizei(std::size(g.vbo)), g.vbo);
            glGenBuffers(1, &g.ebo);
        }
        glBindVertexArray(g.vao);
        const size_t n = mesh->Vertices.size();
        Attribute(0, g.vbo[0], mesh->Vertices.data(), n, n, 3, GL_FLOAT);
        Attribute(1, g.vbo[1], packing.Normals(mesh->Normals), mesh->Normals.size(), n, 4,
                  GL_INT_2_10_10_10_REV);
        for (int s = 0; s < Mesh::UvSets; ++s) {
            if (mesh->UvSetIsHalf(s))
                Attribute(GLuint(2 + s), g.vbo[2 + s], mesh->HalfUvs[size_t(s)].data(), n, n, 4,
                          GL_HALF_FLOAT);
            else
                Attribute(GLuint(2 + s), g.vbo[2 + s], mesh->Uvs[size_t(s)].data(),
                          mesh->Uvs[size_t(s)].size(), n, 4, GL_FLOAT);
        }
        g.format = IndexFormat::For(n);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->Triangles.size() * g.format.bytes),
                     packing.Indices(mesh->Triangles.data(), mesh->Triangles.size(), g.format),
                     GL_STATIC_DRAW);
        packing.Release();
        g.indices = mesh->Triangles.size();
        g.version = mesh->Version();
        glBindVertexArray(0);
        return &g;
    }

    // Brings a GL texture up to the picture's pixels. The rows are not uploaded on their own: a
    // range with rowHi above rowLo just says that something changed, and the whole picture goes
    // up. With an empty range and an unchanged size the pixels stay and the version is noted.
    void UploadTexture(GpuTexture& t, const Texture& src, int rowLo, int rowHi) {
        bool fresh = !t.id || t.w != src.Width || t.h != src.Height;
        if (!fresh && rowHi > rowLo) {
            // A changed picture goes into a new texture and the old one is let go: writing into a texture
            // that frames still in flight read makes the driver wait for them (on a software rasteriser,
            // frames' worth of time); letting go of it does not.
            glDeleteTextures(1, &t.id);
            t.id = 0;
            fresh = true;
        }
        if (!t.id) glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (fresh) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, src.Width, src.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         src.Pixels.data());
            // GL's default minifying filter expects mipmaps; with none uploaded the texture would
            // be incomplete and sample as black.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            t.w = src.Width;
            t.h = src.Height;
        }
        t.version = src.Version();
    }

    // Gives the texture for a UI command and uploads it first if it is out of date; null stands
    // for the glyph atlas. An upload changes the bound texture, so the caller binds the result
    // itself.
    GLuint PictureFor(const Texture* tex) {
        if (!tex) {
            GlyphAtlas& a = GlyphAtlas::Shared();
            if (a.Picture().Version() != atlas.version) {
                // When the generation has moved, the full height is passed in place of the dirty
                // rows, so the range is not empty whatever the atlas noted.
                const bool regrown = a.Generation() != atlasGeneration;
                UploadTexture(atlas, a.Picture(), regrown ? 0 : a.DirtyLo(),
                              regrown ? a.Picture().Height : a.DirtyHi());
                atlasGeneration = a.Generation();
                // Cleared after the upload has read the range; the other way round the change
                // would be missed.
                a.ClearDirty();
            }
            return atlas.id;
        }
        GpuTexture& t = pictures[tex];
        if (t.uid != tex->Uid()) {
            // Another picture at the address of one that is gone.
            if (t.id) glDeleteTextures(1, &t.id);
            t = GpuTexture{};
            t.uid = tex->Uid();
        }
        // The full height makes the range non-empty, which sends a changed picture of the same
        // size into a new texture.
        if (t.version != tex->Version() || !t.id) UploadTexture(t, *tex, 0, tex->Height);
        t.usedAt = frames;
        return t.id;
    }

    // Sets the program and its inputs for one draw; false when there is nothing to draw with.
    bool Use(const Material* mat, const glm::mat4& model, const glm::mat4& viewProj, glm::vec3 lightDir,
             glm::vec3 lightColor) {
        Program* prog = ProgramFor(mat ? mat->Shader : shaders::Lit);
        if (!prog) prog = ProgramFor(shaders::Lit);
        if (!prog) return false;
        glUseProgram(prog->id);
        // Closed solids: the faces turned away lie behind the near ones of the same solid. Seen from
        // outside, the engine's meshes wind clockwise on the screen (its left-handed camera).
        if (mat && mat->Closed) {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
            glCullFace(GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix4fv(prog->model, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix4fv(prog->viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix3fv(prog->normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
        const glm::vec4 color = mat ? mat->Color : glm::vec4(0.8f, 0.8f, 0.8f, 1);
        glUniform4fv(prog->color, 1, glm::value_ptr(color));
        glUniform3fv(prog->lightDir, 1, glm::value_ptr(lightDir));
        glUniform3fv(prog->lightColor, 1, glm::value_ptr(lightColor));
        const glm::vec3 ambient(0.42f);
        glUniform3fv(prog->ambient, 1, glm::value_ptr(ambient));
        if (mat) {
            for (const auto& [name, value] : mat->Floats)
                if (GLint l = Extra(*prog, name); l >= 0) glUniform1f(l, value);
            for (const auto& [name, value] : mat->Vectors)
                if (GLint l = Extra(*prog, name); l >= 0) glUniform4fv(l, 1, glm::value_ptr(value));
        }
        return true;
    }

    // Gives the item's material, or null for the defaults in Use. A renderer with fewer materials
    // than submeshes shares its last one: with 2 materials, submesh 3 takes index 1.
    static const Material* MaterialOf(const DrawItem& item) {
        if (item.Batch) return item.Batch->Chunks()[item.Chunk].Material.get();
        const auto& mats = item.Renderer->SharedMaterials;
        return mats.empty() ? nullptr : mats[std::min(item.Sub, mats.size() - 1)].get();
    }

    // One renderer's submesh from its own buffers.
    bool DrawSingle(const DrawItem& item, const glm::mat4& viewProj, glm::vec3 lightDir, glm::vec3 lightColor,
                    FrameStats& stats) {
        MeshRenderer* r = item.Renderer;
        const auto& mesh = r->Object().GetComponent<MeshFilter>()->Mesh;
        GpuMesh* g = Upload(mesh);
        if (!g || g->indices == 0) return false;
        if (!Use(MaterialOf(item), r->Object().GetTransform().LocalToWorld(), viewProj, lightDir, lightColor))
            return false;
        glBindVertexArray(g->vao);
        size_t start = 0, count = g->indices;
        if (item.Sub < mesh->SubMeshes.size()) {
            start = mesh->SubMeshes[item.Sub].Start;
            count =
                std::min<size_t>(mesh->SubMeshes[item.Sub].Count, g->indices - std::min(start, g->indices));
        }
        glDrawElements(GL_TRIANGLES, GLsizei(count), g->format.type,
                       reinterpret_cast<const void*>(start * g->format.bytes));
        stats.Triangles += int(count / 3);
        return true;
    }

    // A chunk of a merged drawing: the faces that may turn to the eye, at the chunk's level; with some
    // members hidden, from the visible members' indices, gathered on the GPU whenever the members shown or
    // the level have changed.
    bool DrawChunk(const DrawItem& item, const glm::mat4& viewProj, glm::vec3 lightDir, glm::vec3 lightColor,
                   FrameStats& stats) {
        const StaticBatch& batch = *item.Batch;
        const StaticBatch::Chunk& chunk = batch.Chunks()[item.Chunk];
        std::shared_ptr<StaticBatch> owner;
        GpuChunk* c = nullptr;
        for (const auto& b : drawList.Batches)
            if (b.get() == &batch) owner = b;
        if (!owner) return false;
        GpuBatch& g = BatchFor(owner);
        c = &g.chunks[item.Chunk];
        if (!c->uploaded) UploadChunk(owner, item.Chunk, *c);
        const int detail = std::clamp(item.Detail, 0, DetailLevel::Count - 1);
        uint8_t groups = uint8_t((1u << ChunkLayout::Groups) - 1);
        glm::vec3 eye;
        float front = 1;
        if (EyeOf(viewProj * item.Model, eye, front))
            groups = c->layout.Facing(eye, front, chunk.Material && chunk.Material->Closed);
        const bool all = chunk.VisibleMembers == int(chunk.Members.size());
        if (all) {
            c->layout.Draw(groups, detail, runs);
        } else {
            if (c->compactedAt != chunk.VisibilityVersion || c->compactedDetail != detail) {
                const auto& members = batch.Members();
                c->layout.Visible(
                    detail, [&](uint32_t j) { return members[chunk.Members[j]].Visible; }, runs,
                    c->visibleStarts);
                const size_t total = c->visibleStarts[ChunkLayout::Groups];
                if (!c->visibleEbo) glGenBuffers(1, &c->visibleEbo);
                glBindBuffer(GL_COPY_READ_BUFFER, c->ebo);
                glBindBuffer(GL_COPY_WRITE_BUFFER, c->visibleEbo);
                const size_t bytes = c->format.bytes;
                glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(std::max<size_t>(total, 1) * bytes), nullptr,
                             GL_DYNAMIC_DRAW);
                size_t at = 0;
                for (const auto& [first, count] : runs) {
                    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, GLintptr(first * bytes),
                                        GLintptr(at * bytes), GLsizeiptr(count * bytes));
                    at += count;
                }
                c->compactedAt = chunk.VisibilityVersion;
                c->compactedDetail = detail;
            }
            ChunkLayout::DrawCopied(groups, c->visibleStarts, runs);
        }
        if (runs.empty()) return false;
        if (!Use(chunk.Material.get(), item.Model, viewProj, lightDir, lightColor)) return false;
        glBindVertexArray(c->vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, all ? c->ebo : c->visibleEbo);
        const size_t bytes = c->format.bytes;
        // One call for the chunk whichever groups it draws.
        drawCounts.clear();
        drawOffsets.clear();
        for (const auto& [first, count] : runs) {
            drawCounts.push_back(GLsizei(count));
            drawOffsets.push_back(reinterpret_cast<const void*>(first * bytes));
            stats.Triangles += int(count / 3);
        }
#if defined(__EMSCRIPTEN__)
        // WebGL 2 has no multi-draw without an extension: a call a run.
        for (size_t k = 0; k < runs.size(); ++k)
            glDrawElements(GL_TRIANGLES, drawCounts[k], c->format.type, drawOffsets[k]);
#else
        if (runs.size() == 1)
            glDrawElements(GL_TRIANGLES, drawCounts[0], c->format.type, drawOffsets[0]);
        else
            glMultiDrawElements(GL_TRIANGLES, drawCounts.data(), c->format.type, drawOffsets.data(),
                                GLsizei(runs.size()));
#endif
        return true;
    }

    void DrawMeshes(World& world, const Camera& cam, const glm::mat4& viewProj, glm::vec3 lightDir,
                    glm::vec3 lightColor, FrameStats& stats, uint64_t frame) {
        RenderBackend::DrawsFor(world, cam, viewProj, frame, drawList);
        stats.Culled += drawList.Culled;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        auto draw = [&](const DrawItem& item) {
            const bool drawn = item.Batch ? DrawChunk(item, viewProj, lightDir, lightColor, stats)
                                          : DrawSingle(item, viewProj, lightDir, lightColor, stats);
            if (!drawn) return;
            ++stats.MeshDraws;
            if (item.Batch) ++stats.MergedDraws;
            if (item.Batch && item.Detail > 0) ++stats.CoarseDraws;
        };
        bool anyTransparent = false;
        for (const DrawItem& item : drawList.Items) {
            const Material* m = MaterialOf(item);
            if (m && m->Color.a < 0.999f)
                anyTransparent = true;
            else
                draw(item);
        }
        if (anyTransparent) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            for (const DrawItem& item : drawList.Items) {
                const Material* m = MaterialOf(item);
                if (m && m->Color.a < 0.999f) draw(item);
            }
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        glDisable(GL_CULL_FACE);
        glBindVertexArray(0);
        UploadAhead(drawList.Batches);
    }

    // Looks up a material input by name, so Tint is asked for as u_Tint. A missing one is cached
    // as -1, which spares the driver the same question at the next draw.
    GLint Extra(Program& prog, const std::string& name) {
        auto it = prog.extra.find(name);
        if (it != prog.extra.end()) return it->second;
        const GLint l = glGetUniformLocation(prog.id, ("u_" + name).c_str());
        prog.extra.emplace(name, l);
        return l;
    }

    void DrawUi(World& world, int w, int h, FrameStats& stats) {
        const UiDrawList& list = ui.Build(world);
        stats.UiDrawCalls = int(list.Commands.size());
        stats.UiQuads = int(list.Vertices.size() / 6);
        if (list.Commands.empty()) return;
        Program* prog = ProgramFor(ShaderRegistry::UiShader);
        if (!prog) return;
        if (!uiVao) {
            glGenVertexArrays(1, &uiVao);
            glGenBuffers(1, &uiVbo);
            glBindVertexArray(uiVao);
            glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
            UiVertexLayout();
        }
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        const size_t bytes = list.Vertices.size() * sizeof(UiVertex);
        if (bytes > uiCapacity) {
            uiCapacity = std::max(bytes, uiCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiCapacity), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), list.Vertices.data());
        BeginUiState(*prog, w, h);
        for (const UiDrawCommand& c : list.Commands) {
            glBindTexture(GL_TEXTURE_2D, PictureFor(c.Picture));
            const int x0 = std::max(0, int(std::floor(c.Clip.Min.x))),
                      y0 = std::max(0, int(std::floor(c.Clip.Min.y)));
            const int x1 = std::min(w, int(std::ceil(c.Clip.Max.x))),
                      y1 = std::min(h, int(std::ceil(c.Clip.Max.y)));
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
            glDrawArrays(GL_TRIANGLES, GLint(c.First), GLsizei(c.Count));
        }
        EndUiState();
    }

    static void UiVertexLayout() {
        const auto stride = GLsizei(sizeof(UiVertex));
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, Position)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, Uv)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, Color)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
    }

    static void BeginUiState(const Program& prog, int w, int h) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_SCISSOR_TEST);
        glUseProgram(prog.id);
        glUniform2f(prog.screen, float(w), float(h));
        glUniform1i(prog.texture, 0);
        glActiveTexture(GL_TEXTURE0);
    }

    static void EndUiState() {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
    }

    // The UI pass's program compiled and drawn with once, in the pass's state, with a picture of the
    // pass's format, into a small framebuffer of the frame's formats: a software rasteriser builds a
    // program's code for the state of its first draw, and the first frame (the launch card) draws only
    // the UI. Logs nothing.
    void PrepareUi() {
        Program* prog = ProgramFor(ShaderRegistry::UiShader, true);
        if (!prog) return;
        constexpr int Side = 4;
        GLuint fb = 0, rb[2] = {0, 0}, tex = 0, vao = 0, vbo = 0;
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glGenRenderbuffers(2, rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Side, Side);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, Side, Side);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
        glViewport(0, 0, Side, Side);
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        const uint8_t white[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const UiVertex tri[3] = {{{0, 0}, {0, 0}, {1, 1, 1, 1}},
                                 {{Side, 0}, {1, 0}, {1, 1, 1, 1}},
                                 {{0, Side}, {0, 1}, {1, 1, 1, 1}}};
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
        UiVertexLayout();
        BeginUiState(*prog, Side, Side);
        glBindTexture(GL_TEXTURE_2D, tex);
        glScissor(0, 0, Side, Side);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        EndUiState();
        glFinish();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteTextures(1, &tex);
        glDeleteRenderbuffers(2, rb);
        glDeleteFramebuffers(1, &fb);
    }

    void Sweep() {
        // Pictures not drawn for a while are let go; one shown again is simply uploaded again.
        for (auto it = pictures.begin(); it != pictures.end();) {
            // With a sweep at multiples of 120, a picture goes between 121 and 240 frames after
            // its last draw. One last drawn at 120 survives the sweep at 240 and goes at 360.
            if (frames - it->second.usedAt > 120) {
                glDeleteTextures(1, &it->second.id);
                it = pictures.erase(it);
            } else {
                ++it;
            }
        }
        // Meshes go by owner and not by age: one that is alive may have no arrays left to upload
        // again, so its buffers must stay.
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired()) {
                Free(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = batches.begin(); it != batches.end();) {
            if (it->second.source.expired()) {
                Free(it->second);
                it = batches.erase(it);
            } else {
                ++it;
            }
        }
    }
};

GlBackend::GlBackend(Platform& platform, bool gles, bool offscreen)
    : _impl(std::make_unique<Impl>(platform, gles, offscreen)) {}

GlBackend::~GlBackend() = default;

void GlBackend::Prepare() {
    _impl->PrepareUi();
}

void GlBackend::DrawFrame(World& world) {
    Impl& m = *_impl;
    _stats = {};
    const int w = std::max(1, m.platform.Screen.Width), h = std::max(1, m.platform.Screen.Height);
    m.EnsureFramebuffer(w, h);
    glViewport(0, 0, w, h);
    // Generic values for the texture sets and normals a mesh does not have.
    for (GLuint i = 1; i < 2 + Mesh::UvSets; ++i)
        glVertexAttrib4f(i, 0, 0, 0, 0);
    m.WarmNext();

    glm::vec3 lightDir = glm::normalize(glm::vec3(0.3f, -1, 0.5f));
    glm::vec3 lightColor(0.9f);
    {
        m.lights.clear();
        for (const auto& r : world.Roots())
            r->GetComponentsInChildren<Light>(m.lights);
        for (Light* l : m.lights)
            if (l->Enabled() && l->Type == LightType::Directional) {
                lightDir = l->GetTransform().Forward();
                lightColor = l->Color * l->Intensity * 0.75f;
                break;
            }
    }

    RenderBackend::CamerasOf(world, m.cameras, &_stats.Covered);
    ++_frame;
    if (m.cameras.empty() || _stats.Covered) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Under a screen that hides the view nothing 3D is drawn.
    if (_stats.Covered) m.cameras.clear();
    for (Camera* cam : m.cameras) {
        ++_stats.Cameras;
        if (cam->ClearFlags == CameraClear::SolidColor) {
            const glm::vec4 c = cam->BackgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam->ClearFlags == CameraClear::Depth) {
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        // The device camera's picture first: what it sees, from where it really is.
        if (Picture picture; PictureBehind(*cam, picture)) {
            glClearColor(picture.Sky.r, picture.Sky.g, picture.Sky.b, picture.Sky.a);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            m.DrawMeshes(*picture.Scene, *cam, picture.ViewProj, lightDir, lightColor, _stats, _frame);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        m.DrawMeshes(world, *cam, cam->ProjectionMatrix() * cam->ViewMatrix(), lightDir, lightColor, _stats,
                     _frame);
    }
    m.DrawUi(world, w, h, _stats);
    m.Refine();
    m.ReturnWhenSettled();
    if (++m.frames % 120 == 0) m.Sweep();
}

bool GlBackend::Settled() const {
    return _impl->settled;
}

// Copies the target into `out` at the screen's size. Gives false without touching `out` when
// offscreen drawing has no framebuffer yet, which DrawFrame makes, and false after replacing it
// when GL reports an error.
bool GlBackend::ReadPixels(Texture& out) {
    Impl& m = *_impl;
    const int w = std::max(1, m.platform.Screen.Width), h = std::max(1, m.platform.Screen.Height);
    if (m.offscreen && !m.fbo) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.offscreen ? m.fbo : 0);
    out = Texture(w, h);
    // Empties errors left by earlier calls, so that the check at the end speaks for this read
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL counts rows from the bottom; pictures from the top.
    const size_t stride = size_t(w) * 4;
    // With 3 rows, picture row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(rows.data() + size_t(h - 1 - y) * stride, stride, out.Pixels.data() + size_t(y) * stride);
    out.MarkChanged();
    return glGetError() == GL_NO_ERROR;
}

}  // namespace tommerly::engine
