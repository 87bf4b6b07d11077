/*
 * Reads picture files into RGBA pixel arrays and writes them back through stb, reporting failure
 * by the return value plus an error text. FromResource only checks and builds a path, then hands
 * over to Load. Ids come from one atomic counter shared by the whole process.
 */
#include "engine/render/texture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <atomic>

namespace tommerly::engine {

uint64_t Texture::NextUid() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

std::shared_ptr<Texture> Texture::Load(const std::string& path, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The final 4 forces RGBA whatever the file holds, so `channels` plays no part in the size: 2
    // by 3 pixels give 24 bytes.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = "cannot read picture " + path + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->Width = w;
    t->Height = h;
    t->Pixels.assign(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    return t;
}

std::shared_ptr<Texture> Texture::FromResource(const std::string& packageFolder, const std::string& path) {
    // Two dots anywhere refuse the path, even inside a name such as "a..b".
    if (path.empty() || path.find("..") != std::string::npos || path.front() == '/' ||
        packageFolder.find("://") != std::string::npos)
        return nullptr;
    // The reason stays in this local; callers see only null.
    std::string error;
    return Load(packageFolder + "/" + path + ".png", error);
}

bool Texture::WritePng(const std::string& path, std::string& error) const {
    if (Width <= 0 || Height <= 0 || Pixels.size() < size_t(Width) * Height * 4) {
        error = "cannot write " + path + ": the picture is empty";
        return false;
    }
    if (!stbi_write_png(path.c_str(), Width, Height, 4, Pixels.data(), Width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace tommerly::engine
