/*
 * Runs a private PostgreSQL server for a test by calling the installed command line programs. The
 * constructor finds them, makes a temporary folder, runs initdb in it and starts the server. A
 * step that fails leaves its reason in _error and _started stays false, so a caller has to ask
 * Started() before using Url() or CreateDatabase(). The destructor stops the server first and then
 * removes the folder.
 */
#include "support/postgres_cluster.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "support/child_process.h"

namespace tommerly::testing {
namespace {

namespace fs = std::filesystem;

// The newest installed server's programs.
std::string ServerBin() {
    std::string best;
    std::error_code ec;
    // With an error code, a missing folder gives an empty loop instead of an exception, and the
    // result stays empty.
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const fs::path bin = e.path() / "bin";
        // The version is the name of the folder above bin: for /usr/lib/postgresql/16/bin it is
        // "16".
        if (fs::exists(bin / "initdb") &&
            (best.empty() || e.path().filename().string() > fs::path(best).parent_path().filename().string()))
            best = bin.string();
    }
    return best;
}

// Binds to port 0, for which the kernel picks a free port, and reads back its choice. The socket
// is closed before returning, so the port is free only at that moment. Returns 0 on failure.
int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

}  // namespace

bool InCi() {
    const char* ci = std::getenv("CI");
    // Only the exact text "true" counts; an unset variable or "1" does not.
    return ci && std::string_view(ci) == "true";
}

PostgresCluster::PostgresCluster(bool flushToDisk) : _flush(flushToDisk) {
    _bin = ServerBin();
    if (_bin.empty()) {
        _error = "no PostgreSQL server programs under /usr/lib/postgresql (Debian package postgresql)";
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "tommerly-pg-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so it needs a string it may change.
    if (!mkdtemp(pattern.data())) {
        _error = "cannot make a temporary folder";
        return;
    }
    // Set only once the folder exists, since the destructor removes whatever folder is named here.
    _dir = pattern;
    // Has to come before initdb, which runs as "postgres" and must be able to write in the folder.
    if (geteuid() == 0) {
        const passwd* pg = getpwnam("postgres");
        if (!pg || chown(_dir.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
            _error = "running as root, but there is no user \"postgres\" to run the server as";
            return;
        }
    }
    std::string out;
    if (RunAsOwner(_bin + "/initdb",
                   {"-D", _dir + "/data", "-A", "trust", "-U", "tommerly", "-E", "UTF8", "--no-sync"},
                   out) != 0) {
        _error = "initdb failed: " + out;
        return;
    }
    // A port picked free can be taken by someone else before the server binds it: try a few.
    for (int attempt = 0; attempt < 3 && !_started; ++attempt)
        _started = Start();
}

PostgresCluster::~PostgresCluster() {
    std::string out;
    // Immediate mode skips the orderly shutdown, as the data is thrown away; -w waits for the end,
    // so that the folder is not removed under a running server.
    if (_started) RunAsOwner(_bin + "/pg_ctl", {"-D", _dir + "/data", "-m", "immediate", "-w", "stop"}, out);
    if (!_dir.empty()) {
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
}

bool PostgresCluster::Start() {
    // Each attempt takes a new port, which Url() and CreateDatabase() then use.
    _port = FreePort();
    std::string out;
    const std::string options = "-k " + _dir + " -p " + std::to_string(_port) +
                                " -c listen_addresses=127.0.0.1 -c max_connections=200" +
                                (_flush ? "" : " -c fsync=off");
    if (RunAsOwner(
            _bin + "/pg_ctl",
            {"-D", _dir + "/data", "-o", options, "-l", _dir + "/server.log", "-w", "-t", "30", "start"},
            out) == 0)
        return true;
    _error = "pg_ctl start failed: " + out;
    return false;
}

int PostgresCluster::RunAsOwner(const std::string& program, const std::vector<std::string>& args,
                                std::string& out) {
    // Without root the program runs directly. Under root the "--" ends runuser's own options, so
    // that those in args reach the program.
    if (geteuid() != 0) return ChildProcess::Run(program, args, out);
    std::vector<std::string> all = {"-u", "postgres", "--", program};
    all.insert(all.end(), args.begin(), args.end());
    const std::string runuser = fs::exists("/usr/sbin/runuser") ? "/usr/sbin/runuser" : "/sbin/runuser";
    return ChildProcess::Run(runuser, all, out);
}

std::string PostgresCluster::Url(const std::string& db) const {
    return "postgresql://tommerly@127.0.0.1:" + std::to_string(_port) + "/" + db;
}

bool PostgresCluster::CreateDatabase(const std::string& name) {
    std::string out;
    // Connects over TCP as "tommerly", so it need not run as the owner of the folder.
    if (ChildProcess::Run(_bin + "/createdb",
                          {"-h", "127.0.0.1", "-p", std::to_string(_port), "-U", "tommerly", name}, out) == 0)
        return true;
    _error = "createdb " + name + " failed: " + out;
    return false;
}

}  // namespace tommerly::testing
