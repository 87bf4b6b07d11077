#include "app/account/service_calls.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace tommerly::app {

struct ServiceCalls::Job {
    std::string Method;
    std::string Path;
    std::string Body;
    const char* ContentType = nullptr;
    std::function<void(const SyncAnswer&)> Done;
    std::atomic<bool> Answered{false};
    SyncAnswer Answer;
};

ServiceCalls::~ServiceCalls() = default;

void ServiceCalls::Run(std::string method, std::string path, std::string body, const char* contentType,
                       std::function<void(const SyncAnswer&)> done) {
    auto job = std::make_shared<Job>();
    job->Method = std::move(method);
    job->Path = std::move(path);
    job->Body = std::move(body);
    job->ContentType = contentType;
    job->Done = std::move(done);
    _jobs.push_back(job);
#if defined(__EMSCRIPTEN__)
    _transport.CallAsync(job->Method, job->Path, job->Body, job->ContentType, [job](SyncAnswer answer) {
        job->Answer = std::move(answer);
        job->Answered.store(true, std::memory_order_release);
    });
#else
    try {
        std::thread([job, transport = _transport] {
            job->Answer = transport.Call(job->Method, job->Path, job->Body, job->ContentType);
            job->Answered.store(true, std::memory_order_release);
        }).detach();
    } catch (const std::system_error& e) {
        job->Answer = {0, {}, std::string("cannot start a thread: ") + e.what()};
        job->Answered.store(true, std::memory_order_release);
    }
#endif
}

void ServiceCalls::Poll() {
    std::vector<std::shared_ptr<Job>> answered;
    for (auto it = _jobs.begin(); it != _jobs.end();) {
        if ((*it)->Answered.load(std::memory_order_acquire)) {
            answered.push_back(std::move(*it));
            it = _jobs.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& job : answered)
        if (job->Done) job->Done(job->Answer);
}

}  // namespace tommerly::app
