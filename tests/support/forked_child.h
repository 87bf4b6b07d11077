#pragma once

#include <sys/types.h>

#include <functional>

namespace tommerly::testing {

// A forked copy of the test that runs `body` with the write end of a pipe, for work that must happen in a
// process of its own (to be killed mid-write, or to run as another user); the test reads the other end.
// `body` ends the child itself (`_exit`); if it returns, the child exits 0. Reaped, killed first if need be,
// when this goes away.
class ForkedChild {
  public:
    explicit ForkedChild(const std::function<void(int writeFd)>& body);
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;
    ~ForkedChild();

    bool Started() const { return _pid > 0; }
    // The read end; it stays open until this goes away, so what was written before a kill can still be read.
    int ReadFd() const { return _read; }
    // Kills it and reaps it; whether the kill is what ended it (not an end of its own before).
    bool Kill();
    // Waits for its end; the exit code, or 128 + the signal that ended it.
    int Wait();

  private:
    pid_t _pid = -1;
    int _read = -1;
    bool _reaped = false;
    int _status = 0;
};

}  // namespace tommerly::testing
