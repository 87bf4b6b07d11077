/*
 * Turns a send or a pull into one blocking HTTP request and its outcome into a SyncAnswer. Each
 * call builds its own client from the settings, so no connection is shared between calls.
 */
#include "app/sync/sync_transport.h"

#include <httplib.h>

namespace tommerly::app {
namespace {

// A project id as one path segment: anything but letters, digits and "-._~" is percent-encoded.
std::string Segment(const std::string& s) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes above 127 index Hex correctly: a UTF-8 "ø" is the bytes C3 B8 and
    // becomes "%C3%B8".
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

httplib::Client Client(const SyncSettings& s) {
    httplib::Client c(s.Url);
    // Timeouts are in seconds; they keep a silent service from holding the sender's single request
    // slot for good.
    c.set_connection_timeout(3, 0);
    c.set_read_timeout(10, 0);
    c.set_write_timeout(10, 0);
    c.set_bearer_token_auth(s.Token.c_str());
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
    return From(c.Post(("/v1/projects/" + Segment(projectId) + "/observations").c_str(), ndjson,
                       "application/x-ndjson"));
}

SyncAnswer SyncTransport::Pull(const std::string& projectId, const std::string& after, int limit) const {
    // The cursor is encoded like the project id, so a "&" in it cannot start another query
    // parameter.
    httplib::Client c = Client(_settings);
    return From(c.Get(("/v1/projects/" + Segment(projectId) + "/observations?after=" + Segment(after) +
                       "&limit=" + std::to_string(limit))
                          .c_str()));
}

}  // namespace tommerly::app
