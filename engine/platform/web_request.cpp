#include "engine/platform/web_request.h"

#include <sys/stat.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <algorithm>

namespace tommerly::engine {

WebRequest::WebRequest(TaskRunner& tasks, std::string url) : _tasks(tasks), _url(std::move(url)) {}

void WebRequest::Send() {
    if (_sent) return;
    _sent = true;
    // The read owns what it touches, so a request dropped before its read ends need not wait for it.
    _pending = _tasks.Run([url = _url] { return Read(url); });
}

bool WebRequest::IsDone() {
    if (_done) return true;
    if (!_sent || !_pending.IsDone()) return false;
    Result r = _pending.Get();
    _body = std::move(r.body);
    _error = std::move(r.error);
    _done = true;
    return true;
}

WebRequest::Result WebRequest::Read(const std::string& url) {
    constexpr std::string_view scheme = "file://";
    if (url.rfind(scheme, 0) != 0) return {{}, "unsupported address: " + url};
    const std::string path = url.substr(scheme.size());
    // Big files (the model) are mapped: no zero-filled buffer, no copy.
    constexpr off_t MapFrom = 1 << 20;
    struct stat pre {};
    if (::stat(path.c_str(), &pre) == 0 && S_ISREG(pre.st_mode) && pre.st_size >= MapFrom) {
        Result mapped;
        std::string why;
        if (Bytes::MapFile(path, mapped.body, why)) return mapped;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {{}, "cannot open " + path + ": " + std::strerror(errno)};
    Result r;
    std::vector<uint8_t> data;
    // Read into a buffer of the file's size: growing it step by step would briefly hold the file twice over.
    struct stat st {};
    size_t expected = 0;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) expected = static_cast<size_t>(st.st_size);
    data.resize(expected);
    size_t used = 0;
    while (used < data.size()) {
        const size_t n = std::fread(data.data() + used, 1, data.size() - used, f);
        if (n == 0) break;
        used += n;
    }
    data.resize(used);
    // Whatever is beyond the size seen at opening (a growing file, a pipe) follows in chunks.
    char chunk[1 << 16];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        data.insert(data.end(), chunk, chunk + n);
    if (std::ferror(f)) {
        r.error = "cannot read " + path + ": " + std::strerror(errno);
        data.clear();
    }
    std::fclose(f);
    r.body = Bytes(std::move(data));
    return r;
}

}  // namespace tommerly::engine
