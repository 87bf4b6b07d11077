#include "server/storage/write_queue.h"

#include <algorithm>

namespace tommerly::server {

std::vector<InsertAnswer> WriteQueue::Submit(const std::string& lane, const std::vector<ObservationRow>& rows,
                                             const Writer& write) {
    Waiting mine;
    mine.Work.Rows = &rows;
    std::unique_lock guard(_lock);
    Lane& l = _lanes[lane];
    l.Queue.push_back(&mine);
    for (;;) {
        _changed.wait(guard, [&] { return mine.Done || !l.Writing; });
        if (mine.Done) break;
        // Nobody writes in the lane: this thread writes what waits in it, oldest first.
        l.Writing = true;
        std::vector<Waiting*> taken;
        size_t count = 0;
        auto end = l.Queue.begin();
        while (end != l.Queue.end() && (taken.empty() || count + (*end)->Work.Rows->size() <= _maxRows)) {
            count += (*end)->Work.Rows->size();
            taken.push_back(*end++);
        }
        l.Queue.erase(l.Queue.begin(), end);
        guard.unlock();

        std::vector<Batch*> group;
        for (Waiting* w : taken)
            group.push_back(&w->Work);
        try {
            write(group);
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            for (Batch* b : group)
                if (!b->Error && b->Answers.empty()) b->Error = failure;
        }

        guard.lock();
        for (Waiting* w : taken)
            w->Done = true;
        l.Writing = false;
        _changed.notify_all();
    }
    // The last one out of an idle lane takes the lane away, so that lanes of projects long quiet do not pile
    // up.
    // (Looked up again: the lane may have gone and come back while this thread slept.)
    if (auto it = _lanes.find(lane); it != _lanes.end() && !it->second.Writing && it->second.Queue.empty())
        _lanes.erase(it);
    guard.unlock();
    if (mine.Work.Error) std::rethrow_exception(mine.Work.Error);
    return std::move(mine.Work.Answers);
}

}  // namespace tommerly::server
