#include "app/sync/sync_transport.h"

#include <httplib.h>

#include "app/sync/path_segment.h"

namespace tommerly::app {
namespace {

httplib::Client Client(const SyncSettings& s) {
    httplib::Client c(s.Url);
    c.set_connection_timeout(3, 0);
    c.set_read_timeout(10, 0);
    c.set_write_timeout(10, 0);
    if (!s.Token.empty()) c.set_bearer_token_auth(s.Token.c_str());
    return c;
}

SyncAnswer From(const httplib::Result& r) {
    // Status 0 marks a request that got no HTTP response, which OutboxSender tells apart from a
    // refusal by the service.
    if (!r) return {0, {}, httplib::to_string(r.error())};
    return {r->status, r->body, {}};
}

}  // namespace

SyncAnswer SyncTransport::Send(const std::string& projectId, const std::string& ndjson) const {
    httplib::Client c = Client(_settings);
    return From(c.Post(("/v1/projects/" + PathSegment(projectId) + "/observations").c_str(), ndjson,
                       "application/x-ndjson"));
}

SyncAnswer SyncTransport::Pull(const std::string& projectId, const std::string& after, int limit) const {
    httplib::Client c = Client(_settings);
    return From(c.Get(("/v1/projects/" + PathSegment(projectId) +
                       "/observations?after=" + PathSegment(after) + "&limit=" + std::to_string(limit))
                          .c_str()));
}

SyncAnswer SyncTransport::Call(const std::string& method, const std::string& path, const std::string& body,
                               const char* contentType) const {
    httplib::Client c = Client(_settings);
    if (method == "GET") return From(c.Get(path.c_str()));
    if (method == "POST")
        return From(c.Post(path.c_str(), body, contentType ? contentType : "application/json"));
    return {0, {}, "unsupported method " + method};
}

}  // namespace tommerly::app
