#include "server/cli/service_command.h"

#include <charconv>
#include <cstdlib>

namespace tommerly::server {
namespace {

bool ReadInt(const std::string& text, long min, long max, long& out) {
    long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
    out = v;
    return true;
}

}  // namespace

std::string ServiceCommand::Usage() {
    return "usage: tommerly-sync serve [--host H] [--port P] [--data-dir DIR] [--db URL] [--threads N]\n"
           "                           [--max-body BYTES] [--max-per-address N]\n"
           "                           [--tls-cert FILE --tls-key FILE] [--plain-http] [--web DIR]\n"
           "       tommerly-sync token ACCOUNT [--data-dir DIR] [--db URL]\n"
           "  --db postgresql://USER@HOST:PORT/DB   keep the data in PostgreSQL (several services may share "
           "it)\n"
           "  --db sqlite:FILE                      a SQLite file (default: DIR/sync.sqlite)\n"
           "  --max-per-address N                   connections one client address may hold at once "
           "(64)\n"
           "  --plain-http                          serve without TLS on an address other than loopback\n"
           "  --web DIR                             also serve the phone build (the page in DIR) at /\n"
           "  token ACCOUNT                         prints a new device token for the account\n";
}

std::string ServiceCommand::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tommerly-sync";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tommerly-sync";
    return "tommerly-sync-data";
}

bool ServiceCommand::IsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

std::optional<ServiceCommand> ServiceCommand::Parse(const std::vector<std::string>& args,
                                                    std::string& error) {
    ServiceCommand c;
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") return c;
    size_t i = 1;
    if (args[0] == "serve") {
        c.What = Verb::Serve;
    } else if (args[0] == "token") {
        c.What = Verb::Token;
        if (args.size() < 2 || args[1].starts_with("--")) {
            error = "token needs an account id";
            return std::nullopt;
        }
        c.Account = args[1];
        i = 2;
    } else {
        error = "unknown command \"" + args[0] + "\"";
        return std::nullopt;
    }
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--data-dir") {
            if (!value(c.DataDir)) return std::nullopt;
        } else if (a == "--db") {
            if (!value(c.Db)) return std::nullopt;
        } else if (c.What == Verb::Serve && a == "--host") {
            if (!value(c.Host)) return std::nullopt;
        } else if (c.What == Verb::Serve && a == "--port") {
            if (!value(v)) return std::nullopt;
            if (!ReadInt(v, 0, 65535, n)) {
                error = "--port takes 0 to 65535";
                return std::nullopt;
            }
            c.Port = static_cast<int>(n);
        } else if (c.What == Verb::Serve && a == "--threads") {
            if (!value(v)) return std::nullopt;
            if (!ReadInt(v, 1, 1024, n)) {
                error = "--threads takes 1 to 1024";
                return std::nullopt;
            }
            c.Threads = static_cast<int>(n);
        } else if (c.What == Verb::Serve && a == "--max-body") {
            if (!value(v)) return std::nullopt;
            if (!ReadInt(v, 1024, 64L << 20, n)) {
                error = "--max-body takes 1024 to 67108864 bytes";
                return std::nullopt;
            }
            c.MaxBodyBytes = static_cast<size_t>(n);
        } else if (c.What == Verb::Serve && a == "--max-per-address") {
            if (!value(v)) return std::nullopt;
            if (!ReadInt(v, 1, 100000, n)) {
                error = "--max-per-address takes 1 to 100000";
                return std::nullopt;
            }
            c.MaxConnectionsPerAddress = static_cast<int>(n);
        } else if (c.What == Verb::Serve && a == "--tls-cert") {
            if (!value(c.TlsCert)) return std::nullopt;
        } else if (c.What == Verb::Serve && a == "--tls-key") {
            if (!value(c.TlsKey)) return std::nullopt;
        } else if (c.What == Verb::Serve && a == "--web") {
            if (!value(c.WebDir)) return std::nullopt;
        } else if (c.What == Verb::Serve && a == "--plain-http") {
            c.PlainHttp = true;
        } else {
            error = "unknown argument \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (c.TlsCert.empty() != c.TlsKey.empty()) {
        error = "--tls-cert and --tls-key go together";
        return std::nullopt;
    }
    // Device tokens travel in every request: off this machine they go encrypted, unless the operator says
    // that something in front of the service does that.
    if (c.What == Verb::Serve && !IsLoopback(c.Host) && c.TlsCert.empty() && !c.PlainHttp) {
        error =
            "serving on " + c.Host + " needs --tls-cert and --tls-key (or --plain-http behind a TLS proxy)";
        return std::nullopt;
    }
    if (c.DataDir.empty()) c.DataDir = DefaultDataDir();
    return c;
}

}  // namespace tommerly::server
