#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tommerly::testing {

// A program run by a test: its standard output comes through a pipe the test reads line by line, its
// standard error goes to a file, into the same pipe, or stays the test's own. Killed and reaped when this
// goes away.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& stderrPath = "", bool stderrToPipe = false);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    bool Started() const { return _pid > 0; }
    pid_t Pid() const { return _pid; }
    // The first output line containing `text` within `timeoutMs`; absent when the output ends or time runs
    // out first.
    std::optional<std::string> WaitForLine(std::string_view text, int timeoutMs);
    void Signal(int sig);
    // Waits for the end; the exit code, or 128 + the signal that ended it.
    int Wait();
    bool Running();

    // Runs a program to its end; its exit code, with its standard output and error in `out`.
    static int Run(const std::string& program, const std::vector<std::string>& args, std::string& out);

  private:
    pid_t _pid = -1;
    int _out = -1;
    std::string _buffer;
    std::optional<int> _status;
};

}  // namespace tommerly::testing
