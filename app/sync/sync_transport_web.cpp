// The sync service's two requests from the browser, over the page's fetch (emscripten's Fetch API, which
// answers on the main thread between frames).
#include <emscripten/fetch.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/sync/path_segment.h"
#include "app/sync/sync_transport.h"

namespace tommerly::app {
namespace {

// What one request keeps alive until its answer: the body sent and the header texts point into it.
struct Request {
    std::string body;
    std::string authorization;
    std::string contentType;
    std::vector<const char*> headers;
    std::function<void(SyncAnswer)> done;
};

void Finish(emscripten_fetch_t* fetch, bool answered) {
    std::unique_ptr<Request> request(static_cast<Request*>(fetch->userData));
    SyncAnswer answer;
    // A status of 0 is no answer at all: refused, cut off, or blocked by the browser (CORS, mixed content).
    answer.Status = fetch->status;
    if (fetch->status != 0 && fetch->data) answer.Body.assign(fetch->data, size_t(fetch->numBytes));
    if (fetch->status == 0 || !answered)
        answer.Error =
            fetch->status == 0 ? "no answer from the sync service" : std::string(fetch->statusText);
    emscripten_fetch_close(fetch);
    request->done(std::move(answer));
}

void Start(const SyncSettings& settings, const char* method, const std::string& path, std::string body,
           const char* contentType, std::function<void(SyncAnswer)> done) {
    auto request = std::make_unique<Request>();
    request->body = std::move(body);
    request->authorization = "Bearer " + settings.Token;
    request->contentType = contentType ? contentType : "";
    if (!settings.Token.empty()) request->headers = {"Authorization", request->authorization.c_str()};
    if (contentType) {
        request->headers.push_back("Content-Type");
        request->headers.push_back(request->contentType.c_str());
    }
    request->headers.push_back(nullptr);
    request->done = std::move(done);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", method);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = request->headers.data();
    if (!request->body.empty()) {
        attr.requestData = request->body.data();
        attr.requestDataSize = request->body.size();
    }
    // As the desktop's read timeout.
    attr.timeoutMSecs = 10000;
    attr.onsuccess = [](emscripten_fetch_t* f) { Finish(f, true); };
    attr.onerror = [](emscripten_fetch_t* f) { Finish(f, false); };
    attr.userData = request.release();
    emscripten_fetch(&attr, (settings.Url + path).c_str());
}

}  // namespace

void SyncTransport::SendAsync(const std::string& projectId, const std::string& ndjson,
                              std::function<void(SyncAnswer)> done) const {
    Start(_settings, "POST", "/v1/projects/" + PathSegment(projectId) + "/observations", ndjson,
          "application/x-ndjson", std::move(done));
}

void SyncTransport::PullAsync(const std::string& projectId, const std::string& after, int limit,
                              std::function<void(SyncAnswer)> done) const {
    Start(_settings, "GET",
          "/v1/projects/" + PathSegment(projectId) + "/observations?after=" + PathSegment(after) +
              "&limit=" + std::to_string(limit),
          {}, nullptr, std::move(done));
}

void SyncTransport::CallAsync(const std::string& method, const std::string& path, const std::string& body,
                              const char* contentType, std::function<void(SyncAnswer)> done) const {
    Start(_settings, method.c_str(), path, body, contentType, std::move(done));
}

SyncAnswer SyncTransport::Call(const std::string&, const std::string&, const std::string&,
                               const char*) const {
    return {0, {}, "a blocking request is not possible in the browser"};
}

// The blocking forms have no place on the page's only thread: they say so as an answer that never came.
SyncAnswer SyncTransport::Send(const std::string&, const std::string&) const {
    return {0, {}, "a blocking request is not possible in the browser"};
}

SyncAnswer SyncTransport::Pull(const std::string&, const std::string&, int) const {
    return {0, {}, "a blocking request is not possible in the browser"};
}

}  // namespace tommerly::app
