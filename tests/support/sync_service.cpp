#include "support/sync_service.h"

#include <signal.h>

#include <fstream>
#include <sstream>

namespace tommerly::testing {

SyncService::SyncService(std::string program, std::string dataDir, std::string db)
    : _program(std::move(program)), _dataDir(std::move(dataDir)), _db(std::move(db)) {}

SyncService::~SyncService() {
    Kill();
}

bool SyncService::Start(std::string& error, const std::vector<std::string>& extra) {
    Kill();
    std::vector<std::string> args = {"serve", "--port", std::to_string(_port), "--data-dir", _dataDir};
    if (!_db.empty()) args.insert(args.end(), {"--db", _db});
    if (Demo) args.push_back("--demo");
    args.insert(args.end(), extra.begin(), extra.end());
    _process = std::make_unique<ChildProcess>(_program, args, _dataDir + "/service.log");
    if (!_process->Started()) {
        error = "cannot start " + _program;
        return false;
    }
    // A restart may find the port still held for a moment by the one that was killed.
    const auto line = _process->WaitForLine("listening on", 20000);
    if (!line) {
        error = "the service did not start listening: " + ErrorLog();
        _process.reset();
        return false;
    }
    const size_t colon = line->rfind(':');
    _port = std::stoi(line->substr(colon + 1));
    return true;
}

void SyncService::Kill() {
    if (!_process) return;
    _process->Signal(SIGCONT);
    _process->Signal(SIGKILL);
    _process->Wait();
    _process.reset();
}

void SyncService::Stop() {
    if (!_process) return;
    // A process held by Pause() does not act on SIGTERM until it is continued, and Wait() would go
    // on waiting.
    _process->Signal(SIGCONT);
    _process->Signal(SIGTERM);
    _process->Wait();
    _process.reset();
}

bool SyncService::Running() {
    return _process && _process->Running();
}

void SyncService::Pause() {
    if (_process) _process->Signal(SIGSTOP);
}

void SyncService::Resume() {
    if (_process) _process->Signal(SIGCONT);
}

std::string SyncService::Token(const std::string& account) const {
    std::vector<std::string> args = {"token", account, "--data-dir", _dataDir};
    if (!_db.empty()) args.insert(args.end(), {"--db", _db});
    if (Demo) args.push_back("--demo");
    std::string out;
    if (ChildProcess::Run(_program, args, out) != 0) return {};
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

int SyncService::Admin(const std::vector<std::string>& args, std::string& out) const {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--data-dir", _dataDir});
    if (!_db.empty()) all.insert(all.end(), {"--db", _db});
    return ChildProcess::Run(_program, all, out);
}

std::string SyncService::ErrorLog() const {
    std::ifstream in(_dataDir + "/service.log");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tommerly::testing
