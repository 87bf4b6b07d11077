#pragma once

#include <memory>
#include <string>

#include "server/api/sync_api.h"

namespace httplib {
class Server;
}

namespace tommerly::server {

// Carries the API over HTTP/1.1 (or HTTPS with a certificate): routes, the body limit (a longer body is
// answered 413 before it is read), timeouts that drop a client who stops sending halfway, and a pool of
// handler threads. It can also serve the phone build's page.
class HttpServer {
  public:
    struct Options {
        std::string Host = "127.0.0.1";
        int Port = 8750;  // 0: any free port
        int Threads = 16;
        std::string TlsCert;  // both set: HTTPS
        std::string TlsKey;
        // The phone build's page and app package, served as static files at / (the API keeps /v1/); the
        // page then talks to the service from its own origin, so no CORS is needed. Empty: no page.
        std::string WebDir;
    };

    HttpServer(SyncApi& api, Options options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Takes the address; false with the reason in `error`.
    bool Bind(std::string& error);
    int Port() const { return _port; }
    // Serves until Stop; returns at once when Bind failed.
    void Run();
    // From any thread.
    void Stop();

  private:
    SyncApi& _api;
    Options _options;
    std::unique_ptr<httplib::Server> _server;
    int _port = 0;
    int _socket = -1;
};

}  // namespace tommerly::server
