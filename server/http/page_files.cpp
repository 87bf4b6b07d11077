#include "server/http/page_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tommerly::server {

namespace fs = std::filesystem;

PageFiles::PageFiles(std::string folder) {
    if (folder.empty()) return;
    std::error_code ec;
    const fs::path canonical = fs::canonical(folder, ec);
    _folder = ec ? fs::absolute(folder).lexically_normal().string() : canonical.string();
}

std::string PageFiles::TypeOf(std::string_view name) {
    const size_t dot = name.rfind('.');
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    struct Type {
        std::string_view Ext, Mime;
    };
    static constexpr Type types[] = {
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"wasm", "application/wasm"},
        {"json", "application/json; charset=utf-8"},
        {"webmanifest", "application/manifest+json"},
        {"glb", "model/gltf-binary"},
        {"png", "image/png"},
        {"svg", "image/svg+xml"},
        {"woff2", "font/woff2"},
        {"css", "text/css; charset=utf-8"},
        {"txt", "text/plain; charset=utf-8"},
        {"script", "text/plain; charset=utf-8"},
        {"vert", "text/plain; charset=utf-8"},
        {"frag", "text/plain; charset=utf-8"},
    };
    for (const Type& t : types)
        if (t.Ext == ext) return std::string(t.Mime);
    return "application/octet-stream";
}

PageFiles::Answer PageFiles::Get(std::string_view path) const {
    Answer missing;
    missing.ContentType = "text/plain; charset=utf-8";
    missing.Body = "not found";
    if (_folder.empty() || path.empty() || path.front() != '/') return missing;
    if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos)
        return missing;
    std::string relative(path.substr(1));
    if (relative.empty() || relative.back() == '/') relative += "index.html";
    for (const auto& part : fs::path(relative))
        if (part == "..") return missing;
    std::error_code ec;
    const fs::path file = fs::canonical(fs::path(_folder) / relative, ec);
    if (ec) return missing;
    // Inside the folder, also after links are followed.
    const std::string inside = file.string();
    if (inside.size() <= _folder.size() || inside.compare(0, _folder.size(), _folder) != 0 ||
        inside[_folder.size()] != '/')
        return missing;
    if (!fs::is_regular_file(file, ec)) return missing;
    std::ifstream in(file, std::ios::binary);
    if (!in) return missing;
    Answer found;
    found.Status = 200;
    found.ContentType = TypeOf(file.filename().string());
    found.Body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return found;
}

}  // namespace tommerly::server
