#pragma once

#include <memory>
#include <string>

#include "support/child_process.h"

namespace tommerly::testing {

// The sync service program run by a test on 127.0.0.1: started, killed, restarted on the same port. Its
// error output goes to a file in its data folder.
class SyncService {
  public:
    // `db` as the program's --db (empty: SQLite in `dataDir`).
    SyncService(std::string program, std::string dataDir, std::string db = "");
    ~SyncService();

    // Whether `serve` is given --demo: the demo organisation (seeded into an empty database only), which
    // the sync tests' accounts and projects come from.
    bool Demo = true;

    // Starts `serve` and waits until it listens; on the first start it takes a free port, later starts
    // take the same one. False with the reason in `error`.
    bool Start(std::string& error, const std::vector<std::string>& extra = {});
    // Ends it at once, as a crash would.
    void Kill();
    // Asks it to stop and waits.
    void Stop();
    bool Running();
    // Stops and starts it again; also SIGSTOP and SIGCONT for a service that hangs.
    void Pause();
    void Resume();

    int Port() const { return _port; }
    // The running program's process id; 0 when it does not run.
    pid_t Pid() const { return _process ? _process->Pid() : 0; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // A new device token for the account (runs the program's `token` command); empty on failure.
    std::string Token(const std::string& account) const;
    // Runs the program with `args` and the service's --data-dir and --db; its exit status, with what it
    // printed in `out`.
    int Admin(const std::vector<std::string>& args, std::string& out) const;
    std::string ErrorLog() const;

  private:
    std::string _program;
    std::string _dataDir;
    std::string _db;
    int _port = 0;
    std::unique_ptr<ChildProcess> _process;
};

}  // namespace tommerly::testing
