#include "engine/platform/task_runner.h"

#include <algorithm>
#include <exception>

namespace tommerly::engine {

TaskRunner::TaskRunner(Mode mode, unsigned workers) : _mode(mode) {
    Plan(workers);
}

void TaskRunner::Plan(unsigned workers) {
    _planned = workers ? workers : std::max(1u, std::thread::hardware_concurrency()) - 1;
    if (_planned == 0) _planned = 1;
}

void TaskRunner::EnsureStarted() {
    // Threads start with the first work, so a platform that never posts any costs none.
    std::lock_guard lock(_startMutex);
    if (_mode == Mode::Workers && _threads.empty()) Start();
}

TaskRunner::~TaskRunner() {
    Stop();
    // Stepped work that was never stepped is dropped: its tasks report a broken promise if polled.
}

void TaskRunner::Start() {
    _stopping = false;
    for (unsigned i = 0; i < _planned; ++i)
        _threads.emplace_back([this] { Work(); });
}

void TaskRunner::Stop() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& t : _threads)
        t.join();
    _threads.clear();
}

void TaskRunner::SetMode(Mode mode, unsigned workers) {
    Stop();
    RunPending();
    _mode = mode;
    Plan(workers);
}

void TaskRunner::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            // Queued work is finished before the workers go, so no posted task is left hanging.
            if (_queue.empty()) return;
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        job();
    }
}

void TaskRunner::Post(std::function<void()> job) {
    if (_mode == Mode::Inline) {
        job();
        return;
    }
    if (_mode == Mode::Workers) EnsureStarted();
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(job));
    }
    if (_mode == Mode::Workers) _wake.notify_one();
}

int TaskRunner::RunPending() {
    if (_mode == Mode::Workers) return 0;
    int ran = 0;
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(_mutex);
            if (_queue.empty()) return ran;
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        job();
        ++ran;
    }
}

size_t TaskRunner::Pending() const {
    std::lock_guard lock(_mutex);
    return _queue.size();
}

void TaskRunner::ParallelFor(size_t n, const std::function<void(size_t)>& f) {
    if (n == 0) return;
    const size_t helpers = _mode == Mode::Workers ? std::min<size_t>(_planned, n - 1) : 0;
    if (helpers == 0) {
        std::exception_ptr error;
        for (size_t i = 0; i < n; ++i) {
            try {
                f(i);
            } catch (...) {
                if (!error) error = std::current_exception();
            }
        }
        if (error) std::rethrow_exception(error);
        return;
    }
    // Indices are claimed one at a time, so uneven items balance themselves. A helper that starts after every
    // index is claimed does nothing; the caller waits only for indices already being worked on.
    struct Shared {
        std::atomic<size_t> next{0};
        std::atomic<size_t> done{0};
        size_t n = 0;
        const std::function<void(size_t)>* f = nullptr;
        std::mutex m;
        std::condition_variable finished;
        std::exception_ptr error;
    };
    auto s = std::make_shared<Shared>();
    s->n = n;
    s->f = &f;
    auto drain = [](Shared& sh) {
        for (size_t i; (i = sh.next.fetch_add(1)) < sh.n;) {
            try {
                (*sh.f)(i);
            } catch (...) {
                std::lock_guard lock(sh.m);
                if (!sh.error) sh.error = std::current_exception();
            }
            if (sh.done.fetch_add(1) + 1 == sh.n) {
                std::lock_guard lock(sh.m);
                sh.finished.notify_all();
            }
        }
    };
    for (size_t h = 0; h < helpers; ++h)
        Post([s, drain] { drain(*s); });
    drain(*s);
    std::unique_lock lock(s->m);
    s->finished.wait(lock, [&] { return s->done.load() == s->n; });
    if (s->error) std::rethrow_exception(s->error);
}

}  // namespace tommerly::engine
