#include "server/cli/service_command.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace tommerly::server {
namespace {

// The number must take up the whole text: "80a" parses as 80 but stops at the 'a' and fails. On
// failure out keeps its old value.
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
           "                           [--demo [--demo-package DIR]]\n"
           "       tommerly-sync token ACCOUNT [--data-dir DIR] [--db URL] [--demo]\n"
           "       tommerly-sync [--data-dir DIR] [--db URL] [--as ACCOUNT] COMMAND, COMMAND one of:\n"
           "         firm add --id ORGNR --name NAME\n"
           "         account invite --firm ORGNR --name NAME --role leader|worker [--email E] [--id ID]\n"
           "         project add --firm ORGNR --id ID --name NAME [--address A] --leader ACCOUNT\n"
           "         project member add --project ID --account ACCOUNT [--bas]\n"
           "         project import --project ID --version V --package DIR\n"
           "         project publish --project ID [--reviewed]\n"
           "         showhouse add --firm ORGNR --project ID --id HOUSEID --name NAME\n"
           "  --demo                                seed the demo organisation into an empty database\n"
           "  --as ACCOUNT                          act as that account under its rights (default: the\n"
           "                                        firm's main account)\n"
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
    // A variable that is set but empty counts as unset. With neither variable, the folder is
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tommerly-sync";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tommerly-sync";
    return "tommerly-sync-data";
}

bool ServiceCommand::IsLoopback(const std::string& host) {
    // Goes by the text alone and looks nothing up, so this machine's own network name does not
    // count as loopback.
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

std::optional<ServiceCommand> ServiceCommand::Parse(const std::vector<std::string>& args,
                                                    std::string& error) {
    ServiceCommand c;
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") return c;
    // The admin commands take the database options and --as before the command words too.
    std::vector<std::string> words;
    std::vector<std::string> rest;
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k].starts_with("--")) {
            rest.push_back(args[k]);
            const bool flag = args[k] == "--bas" || args[k] == "--reviewed" || args[k] == "--demo" ||
                              args[k] == "--plain-http";
            if (!flag && k + 1 < args.size()) rest.push_back(args[++k]);
            continue;
        }
        words.push_back(args[k]);
    }
    const auto admin = [&]() -> std::optional<Verb> {
        const auto is = [&](std::initializer_list<const char*> w) {
            if (words.size() != w.size()) return false;
            size_t n = 0;
            for (const char* x : w)
                if (words[n++] != x) return false;
            return true;
        };
        if (is({"firm", "add"})) return Verb::FirmAdd;
        if (is({"account", "invite"})) return Verb::AccountInvite;
        if (is({"project", "add"})) return Verb::ProjectAdd;
        if (is({"project", "member", "add"})) return Verb::MemberAdd;
        if (is({"project", "import"})) return Verb::ProjectImport;
        if (is({"project", "publish"})) return Verb::ProjectPublish;
        if (is({"showhouse", "add"})) return Verb::ShowhouseAdd;
        return std::nullopt;
    }();
    if (admin) return ParseAdmin(*admin, rest, error);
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
        } else if (a == "--demo") {
            c.Demo = true;
        } else if (a == "--demo-package") {
            if (!value(c.DemoPackage)) return std::nullopt;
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

std::optional<ServiceCommand> ServiceCommand::ParseAdmin(Verb verb, const std::vector<std::string>& args,
                                                         std::string& error) {
    ServiceCommand c;
    c.What = verb;
    // Which options each command takes, and which of them it needs.
    struct Option {
        const char* Name;
        std::string ServiceCommand::*Into;
    };
    static const Option Options[] = {
        {"--data-dir", &ServiceCommand::DataDir},
        {"--db", &ServiceCommand::Db},
        {"--as", &ServiceCommand::As},
        {"--firm", &ServiceCommand::Firm},
        {"--id", &ServiceCommand::Id},
        {"--name", &ServiceCommand::Name},
        {"--address", &ServiceCommand::Address},
        {"--leader", &ServiceCommand::Leader},
        {"--email", &ServiceCommand::Email},
        {"--role", &ServiceCommand::Role},
        {"--project", &ServiceCommand::Project},
        {"--account", &ServiceCommand::Account},
        {"--version", &ServiceCommand::Version},
        {"--package", &ServiceCommand::Package},
    };
    std::vector<std::string> allowed{"--data-dir", "--db", "--as"}, needed;
    switch (verb) {
        case Verb::FirmAdd:
            needed = {"--id", "--name"};
            break;
        case Verb::AccountInvite:
            needed = {"--firm", "--name", "--role"};
            allowed.insert(allowed.end(), {"--email", "--id"});
            break;
        case Verb::ProjectAdd:
            needed = {"--firm", "--id", "--name", "--leader"};
            allowed.push_back("--address");
            break;
        case Verb::MemberAdd:
            needed = {"--project", "--account"};
            allowed.push_back("--bas");
            break;
        case Verb::ProjectImport:
            needed = {"--project", "--version", "--package"};
            break;
        case Verb::ProjectPublish:
            needed = {"--project"};
            allowed.push_back("--reviewed");
            break;
        case Verb::ShowhouseAdd:
            needed = {"--firm", "--project", "--id", "--name"};
            break;
        default:
            break;
    }
    allowed.insert(allowed.end(), needed.begin(), needed.end());
    std::vector<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (std::find(allowed.begin(), allowed.end(), a) == allowed.end()) {
            error = "unknown argument \"" + a + "\"";
            return std::nullopt;
        }
        given.push_back(a);
        if (a == "--bas") {
            c.Bas = true;
            continue;
        }
        if (a == "--reviewed") {
            c.Reviewed = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        for (const Option& o : Options)
            if (a == o.Name) c.*o.Into = args[++i];
    }
    for (const std::string& n : needed)
        if (std::find(given.begin(), given.end(), n) == given.end()) {
            error = "the command needs " + n;
            return std::nullopt;
        }
    if (verb == Verb::AccountInvite && c.Role != "leader" && c.Role != "worker") {
        error = "--role takes leader or worker";
        return std::nullopt;
    }
    if (c.DataDir.empty()) c.DataDir = DefaultDataDir();
    return c;
}

}  // namespace tommerly::server
