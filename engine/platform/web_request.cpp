#include "engine/platform/web_request.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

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
    char buffer[1 << 16];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, f);
        r.data.insert(r.data.end(), buffer, buffer + n);
        if (n < sizeof buffer) break;
    }
    if (std::ferror(f)) {
        r.error = "cannot read " + path + ": " + std::strerror(errno);
        r.data.clear();
    }
    std::fclose(f);
    return r;
}

}  // namespace tommerly::engine
