/*
 * Forks the test process, runs the given work in the child and leaves the parent with the read end
 * of a pipe. Kill and Wait share one recorded status, so the child is reaped once however they are
 * combined.
 */
#include "support/forked_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tommerly::testing {

ForkedChild::ForkedChild(const std::function<void(int writeFd)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid == 0) {
        ::close(fds[0]);
        body(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    _pid = pid;
    _read = fds[0];
}

ForkedChild::~ForkedChild() {
    if (_pid > 0 && !_reaped) Kill();
    if (_read >= 0) ::close(_read);
}

bool ForkedChild::Kill() {
    if (_pid <= 0) return false;
    if (!_reaped) ::kill(_pid, SIGKILL);
    Wait();
    // A child that ended by itself but was not yet reaped still takes the signal, yet keeps its
    // own status, so this is false.
    return WIFSIGNALED(_status) && WTERMSIG(_status) == SIGKILL;
}

int ForkedChild::Wait() {
    if (_pid <= 0) return -1;
    if (!_reaped) {
        while (::waitpid(_pid, &_status, 0) < 0 && errno == EINTR) {
        }
        _reaped = true;
    }
    return WIFSIGNALED(_status) ? 128 + WTERMSIG(_status) : WEXITSTATUS(_status);
}

}  // namespace tommerly::testing
