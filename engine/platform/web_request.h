#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/bytes.h"
#include "engine/platform/task_runner.h"

namespace tommerly::engine {

// One GET request. Reading happens on the platform's task runner; the result becomes visible only when the
// main thread polls `IsDone`, so nothing ever calls back on another thread. Supports file:// addresses (the
// app package on this platform); any other scheme fails with an error text.
class WebRequest {
  public:
    WebRequest(TaskRunner& tasks, std::string url);
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& Url() const { return _url; }
    void Send();
    bool IsDone();
    bool Succeeded() const { return _done && _error.empty(); }
    const std::string& Error() const { return _error; }
    const engine::Bytes& Body() const { return _body; }
    engine::Bytes TakeBody() { return std::move(_body); }
    std::vector<uint8_t> TakeData() { return _body.TakeVector(); }

  private:
    struct Result {
        engine::Bytes body;
        std::string error;
    };
    static Result Read(const std::string& url);

    TaskRunner& _tasks;
    std::string _url;
    Task<Result> _pending;
    bool _sent = false;
    bool _done = false;
    engine::Bytes _body;
    std::string _error;
};

}  // namespace tommerly::engine
