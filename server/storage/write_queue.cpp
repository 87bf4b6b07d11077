#include "server/storage/write_queue.h"

namespace tommerly::server {

std::vector<InsertAnswer> WriteQueue::Submit(const std::string& lane, const std::vector<ObservationRow>& rows,
                                             const Writer& write) {
    Waiting mine;
    mine.Work.Rows = &rows;
    std::unique_lock guard(_lock);
    Lane& l = _lanes[lane];
    l.Queue.push_back(&mine);
    // Woken only when answered, or when first in a lane with a writer free: a group's end wakes its own
    // batches and the next writer, not everyone waiting.
    mine.Wake.wait(guard, [&] { return mine.Done || (l.Writing < _writers && l.Queue.front() == &mine); });
    if (!mine.Done) {
        // This thread writes what waits in the lane, oldest (its own batch) first.
        ++l.Writing;
        std::vector<Waiting*> taken;
        size_t count = 0;
        auto end = l.Queue.begin();
        while (end != l.Queue.end() && (taken.empty() || count + (*end)->Work.Rows->size() <= _maxRows)) {
            count += (*end)->Work.Rows->size();
            taken.push_back(*end++);
        }
        l.Queue.erase(l.Queue.begin(), end);
        // Another writer may start on what is left behind this group.
        if (l.Writing < _writers && !l.Queue.empty()) l.Queue.front()->Wake.notify_one();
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
        // Under the lock: a waiter answered may return (and its Waiting go) as soon as the lock is free.
        for (Waiting* w : taken) {
            w->Done = true;
            w->Wake.notify_one();
        }
        --l.Writing;
        if (!l.Queue.empty()) l.Queue.front()->Wake.notify_one();
    }
    // The last one out of an idle lane takes the lane away, so that lanes of projects long quiet do not pile
    // up. (Looked up again: a waiter answered by another may find its lane gone, or a new one in its place.)
    if (auto it = _lanes.find(lane);
        it != _lanes.end() && it->second.Writing == 0 && it->second.Queue.empty())
        _lanes.erase(it);
    guard.unlock();
    if (mine.Work.Error) std::rethrow_exception(mine.Work.Error);
    return std::move(mine.Work.Answers);
}

}  // namespace tommerly::server
