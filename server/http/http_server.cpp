#include "server/http/http_server.h"

#include "server/http/page_files.h"

// Before Asio: its awaitable uses std::exchange without including <utility>.
#include <utility>

#include <fmt/format.h>
#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace tommerly::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

constexpr const char* Json = "application/json; charset=utf-8";
// Requests on one kept connection before it is closed.
constexpr int RequestsPerConnection = 1000;
// The piece a package file is read from the store and written to the client in.
constexpr uint64_t FilePieceBytes = 1024 * 1024;
// What is read and dropped after a refusal, so that the client can still read the answer before the
// connection closes (closing with unread data would reset it and lose the answer).
constexpr size_t DrainBytes = 1 << 20;
constexpr auto DrainTime = std::chrono::seconds(2);
// Threads that wait for the sockets: a few. Every thread of one I/O context is woken for its events, and
// past a few they spend their time waking one another (at 16 a quarter of the requests a second of 4).
constexpr int MostIoThreads = 4;

auto Await(beast::error_code& ec) {
    return asio::redirect_error(asio::use_awaitable, ec);
}

std::string ErrorBody(std::string_view reason) {
    // The reasons are the service's own, without quotes or backslashes.
    return fmt::format(R"({{"error":"{}"}})", reason);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX as the byte it stands for (a broken escape stays as it is); in a query, "+" is a space.
std::string Decode(std::string_view s, bool query) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(query && s[i] == '+' ? ' ' : s[i]);
    }
    return out;
}

// The first value of `key` in a query text.
std::optional<std::string> Param(std::string_view query, std::string_view key) {
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const size_t eq = pair.find('=');
        if (Decode(pair.substr(0, eq), true) != key) continue;
        return eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1), true);
    }
    return std::nullopt;
}

// The project id of /v1/projects/{id}/observations (a path already decoded), or absent for any other path.
std::optional<std::string> ObservationsOf(std::string_view path) {
    constexpr std::string_view Head = "/v1/projects/", Tail = "/observations";
    if (!path.starts_with(Head) || !path.ends_with(Tail) || path.size() <= Head.size() + Tail.size())
        return std::nullopt;
    const std::string_view id = path.substr(Head.size(), path.size() - Head.size() - Tail.size());
    if (id.find('/') != std::string_view::npos) return std::nullopt;
    return std::string(id);
}

// The path's segments after "/v1/" (a path already decoded); empty for a path outside the API.
std::vector<std::string_view> Segments(std::string_view path) {
    std::vector<std::string_view> out;
    if (!path.starts_with("/v1/")) return out;
    path.remove_prefix(4);
    while (!path.empty()) {
        const size_t slash = path.find('/');
        out.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
        if (path.empty()) out.emplace_back();
    }
    return out;
}

Response Reply(int status, std::string body, unsigned version, const std::string& contentType = {}) {
    Response res{static_cast<http::status>(status), version};
    res.set(http::field::content_type, contentType.empty() ? Json : contentType.c_str());
    if (status == 401) res.set(http::field::www_authenticate, "Bearer");
    res.body() = std::move(body);
    res.prepare_payload();
    return res;
}

template <class Stream>
tcp::socket& Socket(Stream& stream) {
    return beast::get_lowest_layer(stream).socket();
}

}  // namespace

struct HttpServer::Impl {
    Impl(SyncApi& api, OrgApi* org, Options options)
        : Api(api), Org(org), Opt(std::move(options)), Page(Opt.WebDir), Workers(std::max(1, Opt.Threads)) {}

    SyncApi& Api;
    OrgApi* Org;
    Options Opt;
    PageFiles Page;

    // Declared before the I/O context: sessions still in it when it goes give their places back here, and
    // their TLS streams still use the context.
    std::mutex Lock;
    std::unordered_map<std::string, int> PerAddress;
    int Open = 0;

    std::optional<asio::ssl::context> Tls;
    asio::io_context Io;
    tcp::acceptor Acceptor{Io};
    // The API's handlers wait for the database; they run here, Threads at once, so that the I/O threads
    // keep reading and writing for everyone else meanwhile. Declared after the I/O context: it goes first,
    // and a handler that still finishes hands its answer to a context that is still there.
    asio::thread_pool Workers;

    // One connection's place, given back when the connection ends.
    class Place {
      public:
        Place(Impl& impl, std::string address) : _impl(&impl), _address(std::move(address)) {}
        Place(Place&& o) noexcept : _impl(std::exchange(o._impl, nullptr)), _address(std::move(o._address)) {}
        Place& operator=(Place&&) = delete;
        ~Place() {
            if (!_impl) return;
            std::lock_guard guard(_impl->Lock);
            --_impl->Open;
            if (--_impl->PerAddress[_address] <= 0) _impl->PerAddress.erase(_address);
        }

      private:
        Impl* _impl;
        std::string _address;
    };

    // A place for a new connection from `address`, or the reason there is none.
    std::variant<Place, const char*> Admit(const std::string& address) {
        std::lock_guard guard(Lock);
        if (Open >= Opt.MaxConnections) return "the service has too many connections open; try again later";
        int& mine = PerAddress[address];
        if (mine >= Opt.MaxConnectionsPerAddress)
            return "too many connections from this address at once; try again later";
        ++mine;
        ++Open;
        return Place(*this, address);
    }

    // Whether the request is the health check, which waits for nothing.
    static bool IsHealth(const Request& req) {
        return req.method() == http::verb::get &&
               std::string_view(req.target().data(), req.target().size()) == "/v1/health";
    }

    Response Route(const Request& req) {
        const std::string_view target(req.target().data(), req.target().size());
        const size_t q = target.find('?');
        const std::string path = Decode(target.substr(0, q), false);
        const std::string_view query =
            q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
        const std::string_view auth(req[http::field::authorization].data(),
                                    req[http::field::authorization].size());
        ApiReply reply{404, ErrorBody("no such address")};
        const bool read = req.method() == http::verb::get || req.method() == http::verb::head;
        if (Page.Enabled() && read && !path.starts_with("/v1/")) return PageReply(path, req);
        if (req.method() == http::verb::get && path == "/v1/health") {
            reply = {200, R"({"ok":true})"};
        } else if (auto project = ObservationsOf(path)) {
            if (req.method() == http::verb::post) {
                reply = Api.PostObservations(auth, *project, req.body());
            } else if (req.method() == http::verb::get) {
                const auto after = Param(query, "after");
                const auto limit = Param(query, "limit");
                reply = Api.GetObservations(auth, *project,
                                            after ? std::optional<std::string_view>(*after) : std::nullopt,
                                            limit ? std::optional<std::string_view>(*limit) : std::nullopt);
            }
        } else if (Org) {
            reply = RouteOrg(req, path, auth);
        }
        const size_t size = reply.Body.size();
        Response res = Reply(reply.Status, std::move(reply.Body), req.version(), reply.ContentType);
        if (req.method() == http::verb::head) {
            res.body().clear();
            res.content_length(size);
        }
        return res;
    }

    // The file a GET of the files URL asks for (project, version, name); absent for any other request.
    std::optional<std::array<std::string, 3>> FileAsked(const Request& req) const {
        if (!Org || req.method() != http::verb::get) return std::nullopt;
        const std::string_view target(req.target().data(), req.target().size());
        const std::string path = Decode(target.substr(0, target.find('?')), false);
        const std::vector<std::string_view> s = Segments(path);
        if (s.size() == 6 && s[0] == "projects" && !s[1].empty() && s[2] == "versions" && !s[3].empty() &&
            s[4] == "files")
            return std::array<std::string, 3>{std::string(s[1]), std::string(s[3]), std::string(s[5])};
        return std::nullopt;
    }

    // A package file answered in pieces of FilePieceBytes, each read from the store as the one before has
    // gone to the client, so that a request holds one piece and never the whole file. False when the
    // connection has to end (the client went, or the store failed after the head was sent).
    template <class Stream>
    asio::awaitable<bool> SendFile(Stream& stream, const Request& req,
                                   const std::array<std::string, 3>& asked, bool keepAlive) {
        beast::error_code ec;
        auto& lowest = beast::get_lowest_layer(stream);
        const auto auth = req[http::field::authorization];
        const std::string authorization(auth.data(), auth.size());
        const OrgApi::FileOpening file = co_await asio::co_spawn(
            Workers,
            [this, &authorization, &asked]() -> asio::awaitable<OrgApi::FileOpening> {
                co_return Org->OpenFile(authorization, asked[0], asked[1], asked[2]);
            },
            asio::use_awaitable);
        if (!file.Open) {
            Response res =
                Reply(file.Refusal.Status, file.Refusal.Body, req.version(), file.Refusal.ContentType);
            res.keep_alive(keepAlive);
            lowest.expires_after(std::chrono::seconds(Opt.WriteSeconds));
            co_await http::async_write(stream, res, Await(ec));
            co_return !ec && keepAlive;
        }
        http::response<http::buffer_body> res{http::status::ok, req.version()};
        res.set(http::field::content_type, "application/octet-stream");
        res.content_length(file.Size);
        res.keep_alive(keepAlive);
        res.body().data = nullptr;
        res.body().more = true;
        http::response_serializer<http::buffer_body> writer{res};
        lowest.expires_after(std::chrono::seconds(Opt.WriteSeconds));
        co_await http::async_write_header(stream, writer, Await(ec));
        if (ec) co_return false;
        for (uint64_t at = 0; at < file.Size;) {
            const std::optional<std::string> piece = co_await asio::co_spawn(
                Workers,
                [this, &file, at]() -> asio::awaitable<std::optional<std::string>> {
                    co_return Org->FilePiece(file, at, FilePieceBytes);
                },
                asio::use_awaitable);
            // The head promised the size: a file that cannot be read whole ends the connection, so the
            // client sees it cut off and never takes a short file for the whole one.
            if (!piece || piece->empty()) co_return false;
            at += piece->size();
            res.body().data = const_cast<char*>(piece->data());
            res.body().size = piece->size();
            res.body().more = at < file.Size;
            lowest.expires_after(std::chrono::seconds(Opt.WriteSeconds));
            co_await http::async_write(stream, writer, Await(ec));
            if (ec == http::error::need_buffer) ec = {};
            if (ec) co_return false;
        }
        if (!writer.is_done()) {
            res.body().data = nullptr;
            res.body().size = 0;
            res.body().more = false;
            co_await http::async_write(stream, writer, Await(ec));
            if (ec && ec != http::error::need_buffer) co_return false;
        }
        co_return keepAlive;
    }

    // The organisation's addresses; 404 for any other.
    ApiReply RouteOrg(const Request& req, const std::string& path, std::string_view auth) {
        const std::vector<std::string_view> s = Segments(path);
        const bool get = req.method() == http::verb::get || req.method() == http::verb::head;
        const bool post = req.method() == http::verb::post;
        const std::string_view body = req.body();
        const size_t n = s.size();
        if (n == 1 && s[0] == "signin" && post) return Org->SignIn(body);
        if (n == 1 && s[0] == "signout" && post) return Org->SignOut(auth);
        if (n == 1 && s[0] == "me" && get) return Org->Me(auth);
        if (n == 2 && s[0] == "me" && s[1] == "projects" && get) return Org->Projects(auth);
        if (n == 2 && s[0] == "me" && s[1] == "showhouses" && get) return Org->Showhouses(auth);
        if (n == 2 && s[0] == "guest" && s[1] == "redeem" && post) return Org->RedeemGuest(body);
        if (n == 3 && s[0] == "showhouses" && s[2] == "guest-invites" && post && !s[1].empty()) {
            const std::string_view host(req[http::field::host].data(), req[http::field::host].size());
            const std::string base = std::string(Tls ? "https://" : "http://") + std::string(host);
            return Org->IssueGuest(auth, s[1], base);
        }
        if (n >= 3 && s[0] == "projects" && !s[1].empty()) {
            if (n == 3 && s[2] == "draft" && get) return Org->Draft(auth, s[1]);
            if (n == 4 && s[2] == "draft" && s[3] == "publish" && post) return Org->Publish(auth, s[1], body);
            if (n == 6 && s[2] == "versions" && s[4] == "files" && get && !s[3].empty())
                return Org->File(auth, s[1], s[3], s[5]);
            if (n == 5 && s[2] == "versions" && s[4] == "migration" && get && !s[3].empty())
                return Org->Migration(auth, s[1], s[3]);
        }
        return {404, ErrorBody("no such address"), {}};
    }

    // A file of the page. It is revalidated on each load so that an update reaches the phone; the page's
    // service worker keeps the app for use offline.
    Response PageReply(const std::string& path, const Request& req) {
        PageFiles::Answer a = Page.Get(path);
        Response res{static_cast<http::status>(a.Status), req.version()};
        res.set(http::field::content_type, a.ContentType);
        res.set(http::field::cache_control, "no-cache");
        res.set("X-Content-Type-Options", "nosniff");
        const size_t size = a.Body.size();
        if (req.method() != http::verb::head) res.body() = std::move(a.Body);
        res.prepare_payload();
        if (req.method() == http::verb::head) res.content_length(size);
        return res;
    }

    // Answers a refusal and closes: the answer first, then what the client still sends is read and dropped
    // for a moment, so that the answer reaches it.
    template <class Stream>
    asio::awaitable<void> Refuse(Stream& stream, int status, std::string_view reason) {
        Response res = Reply(status, ErrorBody(reason), 11);
        res.keep_alive(false);
        beast::error_code ec;
        beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(Opt.WriteSeconds));
        co_await http::async_write(stream, res, Await(ec));
        if (ec) co_return;
        tcp::socket& socket = Socket(stream);
        socket.shutdown(tcp::socket::shutdown_send, ec);
        std::vector<char> sink(16 * 1024);
        beast::get_lowest_layer(stream).expires_after(DrainTime);
        for (size_t drained = 0; drained < DrainBytes && !ec;)
            drained +=
                co_await beast::get_lowest_layer(stream).async_read_some(asio::buffer(sink), Await(ec));
    }

    // One connection, request after request, until the client is done, a deadline passes or a request
    // is refused.
    template <class Stream>
    asio::awaitable<void> Serve(Stream stream, [[maybe_unused]] Place place) {
        beast::error_code ec;
        auto& lowest = beast::get_lowest_layer(stream);
        if constexpr (!std::is_same_v<Stream, beast::tcp_stream>) {
            lowest.expires_after(std::chrono::seconds(Opt.HeadSeconds));
            co_await stream.async_handshake(asio::ssl::stream_base::server, Await(ec));
            if (ec) co_return;
        }
        // The head is parsed from here; the body goes to its string as it comes.
        beast::flat_buffer buffer(Opt.MaxHeadBytes + 1024);
        for (int served = 0; served < RequestsPerConnection; ++served) {
            http::request_parser<http::string_body> parser;
            parser.header_limit(static_cast<std::uint32_t>(Opt.MaxHeadBytes));
            parser.body_limit(Api.Limit().MaxBodyBytes);
            // One deadline for the whole head, not per read: a client that sends a byte now and then is
            // still dropped.
            lowest.expires_after(std::chrono::seconds(Opt.HeadSeconds));
            co_await http::async_read_header(stream, buffer, parser, Await(ec));
            if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
                co_await Refuse(stream, 431,
                                fmt::format("the request's head is over {} bytes", Opt.MaxHeadBytes));
                co_return;
            }
            if (ec == http::error::body_limit) {
                co_await Refuse(stream, 413, "the body is over the service's limit");
                co_return;
            }
            if (ec) {
                // A parse error answers; a closed connection or a passed deadline ends without a word.
                if (ec.category() == http::make_error_code(http::error::end_of_stream).category() &&
                    ec != http::error::end_of_stream && ec != http::error::partial_message)
                    co_await Refuse(stream, 400, "the request was not understood");
                co_return;
            }
            if (!parser.is_done()) {
                if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
                    http::response<http::empty_body> go{http::status::continue_, parser.get().version()};
                    lowest.expires_after(std::chrono::seconds(Opt.WriteSeconds));
                    co_await http::async_write(stream, go, Await(ec));
                    if (ec) co_return;
                }
                lowest.expires_after(std::chrono::seconds(Opt.BodySeconds));
                co_await http::async_read(stream, buffer, parser, Await(ec));
                if (ec == http::error::body_limit) {
                    co_await Refuse(stream, 413, "the body is over the service's limit");
                    co_return;
                }
                // What a client that stopped halfway sent is not looked at.
                if (ec) co_return;
            }
            const Request req = parser.release();
            if (const auto asked = FileAsked(req)) {
                bool goOn = false;
                try {
                    goOn = co_await SendFile(stream, req, *asked,
                                             req.keep_alive() && served + 1 < RequestsPerConnection);
                } catch (...) {
                    goOn = false;
                }
                if (!goOn) break;
                if (buffer.size() == 0) buffer.shrink_to_fit();
                continue;
            }
            Response res;
            try {
                // The health check answers at once, also while every worker waits for the database.
                if (IsHealth(req))
                    res = Route(req);
                else
                    res = co_await asio::co_spawn(
                        Workers, [this, &req]() -> asio::awaitable<Response> { co_return Route(req); },
                        asio::use_awaitable);
            } catch (...) {
                res = Reply(500, ErrorBody("the service failed on this request"), req.version());
            }
            res.keep_alive(req.keep_alive() && served + 1 < RequestsPerConnection);
            lowest.expires_after(std::chrono::seconds(Opt.WriteSeconds));
            co_await http::async_write(stream, res, Await(ec));
            if (ec || !res.keep_alive()) break;
            // What a long head or body made the buffer grow to is let go between requests.
            if (buffer.size() == 0) buffer.shrink_to_fit();
        }
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            Socket(stream).shutdown(tcp::socket::shutdown_send, ec);
        } else {
            lowest.expires_after(std::chrono::seconds(Opt.WriteSeconds));
            co_await stream.async_shutdown(Await(ec));
        }
    }

    asio::awaitable<void> Accept() {
        asio::steady_timer pause(Io);
        for (;;) {
            beast::error_code ec;
            tcp::socket socket(asio::make_strand(Io));
            co_await Acceptor.async_accept(socket, Await(ec));
            if (ec == asio::error::operation_aborted || !Acceptor.is_open()) co_return;
            if (ec) {
                // Out of file descriptors, say: the waiting connections stay in the backlog for a moment.
                pause.expires_after(std::chrono::milliseconds(100));
                co_await pause.async_wait(Await(ec));
                continue;
            }
            const auto peer = socket.remote_endpoint(ec);
            if (ec) continue;
            auto admitted = Admit(peer.address().to_string());
            if (const char* const* reason = std::get_if<const char*>(&admitted)) {
                // A short answer fits the socket's send buffer: written without waiting, or not at all.
                const std::string body = ErrorBody(*reason);
                const std::string answer = fmt::format(
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: {}\r\nContent-Length: {}\r\n"
                    "Connection: close\r\nRetry-After: 5\r\n\r\n{}",
                    Json, body.size(), body);
                socket.non_blocking(true, ec);
                socket.write_some(asio::buffer(answer), ec);
                socket.shutdown(tcp::socket::shutdown_both, ec);
                continue;
            }
            socket.set_option(tcp::no_delay(true), ec);
            const auto executor = socket.get_executor();
            if (Tls)
                asio::co_spawn(executor,
                               Serve(beast::ssl_stream<beast::tcp_stream>(std::move(socket), *Tls),
                                     std::move(std::get<Place>(admitted))),
                               asio::detached);
            else
                asio::co_spawn(
                    executor,
                    Serve(beast::tcp_stream(std::move(socket)), std::move(std::get<Place>(admitted))),
                    asio::detached);
        }
    }
};

HttpServer::HttpServer(SyncApi& api, Options options)
    : _impl(std::make_unique<Impl>(api, nullptr, std::move(options))) {}

HttpServer::HttpServer(SyncApi& api, OrgApi& org, Options options)
    : _impl(std::make_unique<Impl>(api, &org, std::move(options))) {}

HttpServer::~HttpServer() = default;

bool HttpServer::Bind(std::string& error) {
    Impl& s = *_impl;
    beast::error_code ec;
    if (!s.Opt.TlsCert.empty() && !s.Opt.TlsKey.empty()) {
        s.Tls.emplace(asio::ssl::context::tls_server);
        s.Tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                           asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                           asio::ssl::context::no_tlsv1_1);
        s.Tls->use_certificate_chain_file(s.Opt.TlsCert, ec);
        if (!ec) s.Tls->use_private_key_file(s.Opt.TlsKey, asio::ssl::context::pem, ec);
        if (ec) {
            error = "the TLS certificate or key could not be read";
            return false;
        }
    }
    const auto cannot = [&] {
        error = "cannot listen on " + s.Opt.Host + ":" + std::to_string(s.Opt.Port);
        if (ec) error += ": " + ec.message();
        return false;
    };
    tcp::resolver resolver(s.Io);
    const auto found = resolver.resolve(s.Opt.Host, std::to_string(s.Opt.Port),
                                        tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) return cannot();
    for (const auto& entry : found) {
        s.Acceptor.open(entry.endpoint().protocol(), ec);
        if (!ec) s.Acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) s.Acceptor.bind(entry.endpoint(), ec);
        if (!ec) s.Acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (!ec) break;
        beast::error_code ignored;
        s.Acceptor.close(ignored);
    }
    if (ec || !s.Acceptor.is_open()) return cannot();
    _port = s.Acceptor.local_endpoint().port();
    return true;
}

void HttpServer::Run() {
    Impl& s = *_impl;
    if (_port <= 0) return;
    asio::co_spawn(s.Io, s.Accept(), asio::detached);
    const int threads = std::clamp(s.Opt.Threads, 1, MostIoThreads);
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i)
        pool.emplace_back([&s] { s.Io.run(); });
    s.Io.run();
    for (std::thread& t : pool)
        t.join();
}

void HttpServer::Stop() {
    _impl->Io.stop();
}

}  // namespace tommerly::server
