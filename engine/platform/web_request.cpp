#include "engine/platform/web_request.h"

#include <sys/stat.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <algorithm>

namespace tommerly::engine {

WebRequest::WebRequest(std::string url) : _url(std::move(url)) {}

WebRequest::~WebRequest() {
    if (_pending.valid()) _pending.wait();
}

void WebRequest::Send() {
    if (_sent) return;
    _sent = true;
    _pending = std::async(std::launch::async, [url = _url] { return Read(url); });
}

bool WebRequest::IsDone() {
    if (_done) return true;
    if (!_sent || !_pending.valid()) return false;
    if (_pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    Result r = _pending.get();
    _data = std::move(r.data);
    _error = std::move(r.error);
    _done = true;
    return true;
}

WebRequest::Result WebRequest::Read(const std::string& url) {
    constexpr std::string_view scheme = "file://";
    if (url.rfind(scheme, 0) != 0) return {{}, "unsupported address: " + url};
    const std::string path = url.substr(scheme.size());
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {{}, "cannot open " + path + ": " + std::strerror(errno)};
    Result r;
    // Read into a buffer of the file's size: growing it step by step would briefly hold the file twice over.
    struct stat st {};
    size_t expected = 0;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) expected = static_cast<size_t>(st.st_size);
    r.data.resize(expected);
    size_t used = 0;
    while (used < r.data.size()) {
        const size_t n = std::fread(r.data.data() + used, 1, r.data.size() - used, f);
        if (n == 0) break;
        used += n;
    }
    r.data.resize(used);
    // Whatever is beyond the size seen at opening (a growing file, a pipe) follows in chunks.
    char chunk[1 << 16];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        r.data.insert(r.data.end(), chunk, chunk + n);
    if (std::ferror(f)) {
        r.error = "cannot read " + path + ": " + std::strerror(errno);
        r.data.clear();
    }
    std::fclose(f);
    return r;
}

}  // namespace tommerly::engine
