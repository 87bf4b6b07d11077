/*
 * Starts a program with its output on a pipe and keeps track of its end. Output is read either
 * line by line against a deadline or, in Run, up to its end. Wait and Running both reap the child
 * and share the remembered status, since the system hands that out only once.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char** environ;

namespace tommerly::testing {
namespace {

int ExitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // The shell's convention: a child ended by SIGKILL, signal 9, gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& stderrPath, bool stderrToPipe) {
    int pipeFds[2];
    // Close-on-exec keeps both ends out of spawned programs, while the copies made by dup2 below
    // stay open. A stray write end in another process would keep the end of output from arriving.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (stderrToPipe)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    else if (!stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // These pointers lead into argv's strings, so argv must stay unchanged until the spawn.
    for (auto& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, raw.data(), environ) == 0) _pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a read sees the end of output once the child's copies
    // are gone.
    close(pipeFds[1]);
    _out = pipeFds[0];
}

ChildProcess::~ChildProcess() {
    // Running() also reaps a child that has already ended, so the kill goes only to one not yet
    // reaped.
    if (Running()) {
        kill(_pid, SIGKILL);
        Wait();
    }
    if (_out >= 0) close(_out);
}

std::optional<std::string> ChildProcess::WaitForLine(std::string_view text, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Lines already buffered are searched before the clock is looked at, so they are found
        // even with a timeout of 0. Lines passed over are dropped and a later call will not see
        // them.
        for (size_t nl; (nl = _buffer.find('\n')) != std::string::npos;) {
            std::string line = _buffer.substr(0, nl);
            _buffer.erase(0, nl + 1);
            if (line.find(text) != std::string::npos) return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                .count();
        if (left <= 0 || _out < 0) return std::nullopt;
        pollfd p{_out, POLLIN, 0};
        // Timeout and interruption both go round again, where the time left is worked out anew.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char chunk[4096];
        const ssize_t n = read(_out, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        _buffer.append(chunk, static_cast<size_t>(n));
    }
}

void ChildProcess::Signal(int sig) {
    // Once reaped, the process number may belong to another process, so nothing is sent.
    if (_pid > 0 && !_status) kill(_pid, sig);
}

int ChildProcess::Wait() {
    if (_status) return *_status;
    if (_pid <= 0) return -1;
    int status = 0;
    while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    _status = ExitCode(status);
    return *_status;
}

bool ChildProcess::Running() {
    if (_pid <= 0 || _status) return false;
    int status = 0;
    // Without blocking, waitpid returns 0 while the child still runs.
    if (waitpid(_pid, &status, WNOHANG) == _pid) {
        _status = ExitCode(status);
        return false;
    }
    return true;
}

int ChildProcess::Run(const std::string& program, const std::vector<std::string>& args, std::string& out) {
    ChildProcess p(program, args, "", true);
    if (!p.Started()) return -1;
    out.clear();
    char chunk[4096];
    // Everything is read before the wait. Waiting first could hang, as a child with much output
    // blocks on a full pipe.
    for (ssize_t n; (n = read(p._out, chunk, sizeof chunk)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        out.append(chunk, static_cast<size_t>(n));
    }
    return p.Wait();
}

}  // namespace tommerly::testing
