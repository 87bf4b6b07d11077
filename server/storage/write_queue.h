#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage/store.h"

namespace tommerly::server {

// Batches that arrive while another is being written wait and are then written together, in the order they
// came, in one transaction: one commit (and one flush to the disk) for all of them instead of one each,
// while every batch is still stored whole or not at all and answered on its own. Batches of one lane go
// together; a lane has at most `writers` groups written at a time (one unless asked), and different lanes
// are written at the same time.
//
// The thread whose batch is first in a lane when fewer than `writers` groups of it are being written
// writes the group (its own batch and those behind it); the others wait for their answers.
class WriteQueue {
  public:
    struct Batch {
        const std::vector<ObservationRow>* Rows = nullptr;
        std::vector<InsertAnswer> Answers;
        std::exception_ptr Error;  // set instead of the answers when this batch was not stored
    };
    // Writes a group: for each batch either its answers, once they are committed, or its error. An
    // exception out of it (a failed commit, a lost connection) is the error of every batch that has neither.
    using Writer = std::function<void(const std::vector<Batch*>& group)>;

    // A group holds at most `maxRows` rows, or one batch when that one is larger.
    explicit WriteQueue(size_t maxRows, int writers = 1)
        : _maxRows(maxRows), _writers(writers < 1 ? 1 : writers) {}

    // Waits until `rows` are written, by this thread or by another with its group. Throws the batch's error.
    std::vector<InsertAnswer> Submit(const std::string& lane, const std::vector<ObservationRow>& rows,
                                     const Writer& write);

  private:
    struct Waiting {
        Batch Work;
        bool Done = false;
        std::condition_variable Wake;
    };
    struct Lane {
        std::vector<Waiting*> Queue;
        int Writing = 0;  // groups being written
    };

    const size_t _maxRows;
    const int _writers;
    std::mutex _lock;
    std::map<std::string, Lane> _lanes;
};

}  // namespace tommerly::server
