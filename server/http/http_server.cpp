#include "server/http/http_server.h"

#include <httplib.h>

#include <sys/socket.h>

#include <optional>

namespace tommerly::server {
namespace {

constexpr const char* Json = "application/json; charset=utf-8";

std::optional<std::string> Param(const httplib::Request& req, const char* key) {
    if (!req.has_param(key)) return std::nullopt;
    return req.get_param_value(key);
}

void Send(httplib::Response& res, const ApiReply& reply) {
    res.status = reply.Status;
    if (reply.Status == 401) res.set_header("WWW-Authenticate", "Bearer");
    res.set_content(reply.Body, Json);
}

// The page's files with the types the browser needs (WebAssembly is compiled while it streams in only when
// it comes as application/wasm). The page and its glue are revalidated on each load so an update reaches
// the phone; the service worker keeps the app for use offline.
void ServePage(httplib::Server& s, const std::string& dir) {
    s.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    s.set_file_extension_and_mimetype_mapping("js", "text/javascript; charset=utf-8");
    s.set_file_extension_and_mimetype_mapping("html", "text/html; charset=utf-8");
    s.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
    s.set_file_extension_and_mimetype_mapping("glb", "model/gltf-binary");
    s.set_file_extension_and_mimetype_mapping("woff2", "font/woff2");
    s.set_file_extension_and_mimetype_mapping("txt", "text/plain; charset=utf-8");
    s.set_file_extension_and_mimetype_mapping("script", "text/plain; charset=utf-8");
    s.set_file_extension_and_mimetype_mapping("vert", "text/plain; charset=utf-8");
    s.set_file_extension_and_mimetype_mapping("frag", "text/plain; charset=utf-8");
    s.set_mount_point("/", dir, {{"Cache-Control", "no-cache"}, {"X-Content-Type-Options", "nosniff"}});
}

}  // namespace

HttpServer::HttpServer(SyncApi& api, Options options) : _api(api), _options(std::move(options)) {
    if (!_options.TlsCert.empty() && !_options.TlsKey.empty())
        _server = std::make_unique<httplib::SSLServer>(_options.TlsCert.c_str(), _options.TlsKey.c_str());
    else
        _server = std::make_unique<httplib::Server>();
    httplib::Server& s = *_server;
    const int threads = _options.Threads < 1 ? 1 : _options.Threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    s.set_payload_max_length(_api.Limit().MaxBodyBytes);
    // A device that stops sending halfway is dropped after this long; what it sent is not stored.
    s.set_read_timeout(10, 0);
    s.set_write_timeout(10, 0);
    s.set_keep_alive_max_count(1000);
    s.set_keep_alive_timeout(5);
    s.set_tcp_nodelay(true);
    // The library listens with a backlog of 5, so a crowd of devices connecting at once would see refused
    // or retried connections; the socket is kept here to listen again with the system's maximum.
    s.set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        _socket = static_cast<int>(sock);
    });

    const std::string route = R"(/v1/projects/([^/]+)/observations)";
    s.Post(route, [this](const httplib::Request& req, httplib::Response& res) {
        Send(res,
             _api.PostObservations(req.get_header_value("Authorization"), req.matches[1].str(), req.body));
    });
    s.Get(route, [this](const httplib::Request& req, httplib::Response& res) {
        const auto after = Param(req, "after");
        const auto limit = Param(req, "limit");
        Send(res, _api.GetObservations(req.get_header_value("Authorization"), req.matches[1].str(),
                                       after ? std::optional<std::string_view>(*after) : std::nullopt,
                                       limit ? std::optional<std::string_view>(*limit) : std::nullopt));
    });
    s.Get("/v1/health",
          [](const httplib::Request&, httplib::Response& res) { res.set_content(R"({"ok":true})", Json); });
    if (!_options.WebDir.empty()) ServePage(s, _options.WebDir);
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const char* reason = res.status == 413   ? "the body is over the service's limit"
                             : res.status == 404 ? "no such address"
                                                 : "the request was not understood";
        res.set_content(std::string(R"({"error":")") + reason + "\"}", Json);
    });
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(R"({"error":"the service failed on this request"})", Json);
    });
}

HttpServer::~HttpServer() = default;

bool HttpServer::Bind(std::string& error) {
    if (!_server->is_valid()) {
        error = "the TLS certificate or key could not be read";
        return false;
    }
    if (_options.Port == 0) {
        _port = _server->bind_to_any_port(_options.Host);
    } else if (_server->bind_to_port(_options.Host, _options.Port)) {
        _port = _options.Port;
    }
    if (_port > 0) {
        if (_socket >= 0) ::listen(_socket, SOMAXCONN);
        return true;
    }
    error = "cannot listen on " + _options.Host + ":" + std::to_string(_options.Port);
    return false;
}

void HttpServer::Run() {
    if (_port > 0) _server->listen_after_bind();
}

void HttpServer::Stop() {
    _server->stop();
}

}  // namespace tommerly::server
