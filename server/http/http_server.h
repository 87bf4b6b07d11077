#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "server/api/org_api.h"
#include "server/api/sync_api.h"

namespace tommerly::server {

// Carries the API over HTTP/1.1 (or HTTPS with a certificate): routes, the body limit (a longer body is
// answered 413 before it is read), and deadlines that drop a client who stops sending halfway.
//
// Connections wait without a thread of their own (asio on a few threads), so a crowd of slow or idle
// clients cannot starve the health check or anyone else: a request's head must arrive whole within
// HeadSeconds of the connection becoming ready for it, however slowly it trickles, and may hold at most
// MaxHeadBytes (past that 431, and what was read is let go); one client address holds at most
// MaxConnectionsPerAddress connections at once, and a connection past that is answered 503 and closed.
// The sockets are served by a few threads; the handlers, which wait for the database, run on Threads
// threads of their own, so Threads requests are worked on at once and the health check is answered
// meanwhile.
class HttpServer {
  public:
    struct Options {
        std::string Host = "127.0.0.1";
        int Port = 8750;  // 0: any free port
        int Threads = 16;
        std::string TlsCert;  // both set: HTTPS
        std::string TlsKey;
        // For the request line and the header fields together, also the wait for a next request on a kept
        // connection and the TLS handshake.
        int HeadSeconds = 10;
        size_t MaxHeadBytes = 16 * 1024;
        // For the body once the head is in; a 1 MB body over a poor mobile link needs its time.
        int BodySeconds = 60;
        int WriteSeconds = 10;
        int MaxConnectionsPerAddress = 64;
        // All connections together; the process's open-file limit is the other bound (see main).
        int MaxConnections = 10000;
        // The phone build's page and app package, served as files at / (the API keeps /v1/); the page then
        // talks to the service from its own origin, so no CORS is needed. Empty: no page.
        std::string WebDir;
    };

    HttpServer(SyncApi& api, Options options);
    // Also the organisation's addresses (sign-in, projects, files, drafts, guest links).
    HttpServer(SyncApi& api, OrgApi& org, Options options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Takes the address; false with the reason in `error`.
    bool Bind(std::string& error);
    int Port() const { return _port; }
    // Serves until Stop, on Threads threads (this one among them); returns at once when Bind failed.
    void Run();
    // From any thread, also before Run; connections still open are dropped.
    void Stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    int _port = 0;
};

}  // namespace tommerly::server
