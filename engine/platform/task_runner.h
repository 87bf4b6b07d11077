#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace tommerly::engine {

// A task posted to a `TaskRunner`: polled on the main thread, taken once. Its result (or the exception it
// threw) is only ever seen by the thread that polls it, so nothing calls back on another thread.
template <class T>
class Task {
  public:
    Task() = default;
    explicit Task(std::future<T> f) : _future(std::move(f)) {}

    bool Valid() const { return _future.valid(); }
    // Whether the work has ended; never blocks.
    bool IsDone() const {
        return _future.valid() && _future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // Waits for the work if it is still running, then gives its result or rethrows what it threw.
    T Get() { return _future.get(); }
    void Wait() const {
        if (_future.valid()) _future.wait();
    }
    // The result for more than one reader.
    std::shared_future<T> Share() { return _future.share(); }

  private:
    std::future<T> _future;
};

// Where background work runs. On a device: worker threads, one fewer than the cores (the main thread keeps
// one). In tests: `Inline` runs every task at once on the posting thread, `Stepped` keeps them queued until
// the test calls `RunPending`, so a test decides in which frame work ends and never waits for a clock.
class TaskRunner {
  public:
    enum class Mode { Workers, Inline, Stepped };

    explicit TaskRunner(Mode mode = Mode::Workers, unsigned workers = 0);
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    Mode GetMode() const { return _mode; }
    // Changes the mode; waits for running work first. Tasks still queued for stepping run now.
    void SetMode(Mode mode, unsigned workers = 0);

    // Posts `f` and gives back its task.
    template <class F>
    auto Run(F&& f) -> Task<std::invoke_result_t<std::decay_t<F>&>> {
        using R = std::invoke_result_t<std::decay_t<F>&>;
        auto job = std::make_shared<std::packaged_task<R()>>(std::forward<F>(f));
        Task<R> task(job->get_future());
        Post([job] { (*job)(); });
        return task;
    }

    // Runs `f` at once on this thread and gives back its task, already done: for work too small to be worth a
    // hand-over, where the caller expects a task.
    template <class F>
    static auto RunHere(F&& f) -> Task<std::invoke_result_t<std::decay_t<F>&>> {
        using R = std::invoke_result_t<std::decay_t<F>&>;
        std::packaged_task<R()> job(std::forward<F>(f));
        Task<R> task(job.get_future());
        job();
        return task;
    }

    // Runs f(0) … f(n − 1), spread over the workers and the calling thread, and returns once all have run.
    // Without workers they run in order on the calling thread. The first exception is rethrown after all
    // have ended. May be called from a task.
    void ParallelFor(size_t n, const std::function<void(size_t)>& f);

    // Stepped mode: runs what is queued, including what those tasks queue; returns how many ran.
    int RunPending();
    size_t Pending() const;
    // How many threads work at once in ParallelFor (the caller included).
    unsigned Concurrency() const { return _mode == Mode::Workers ? _planned + 1 : 1; }

  private:
    void Post(std::function<void()> job);
    void Plan(unsigned workers);
    void EnsureStarted();
    void Start();
    void Stop();
    void Work();

    Mode _mode;
    unsigned _planned = 1;
    std::mutex _startMutex;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _queue;
    std::vector<std::thread> _threads;
    bool _stopping = false;
};

}  // namespace tommerly::engine
