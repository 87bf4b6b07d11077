#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// What this device has taken from the sync service for one project: the ids of the entries already added
// to the project's log, and the cursor to ask from next. Each pulled line of the log file carries its own
// entry id (LocalStore::AppendPulled), so an observation and the fact that it was taken reach the disk in
// one write. Beside the log, vezaraz/prosjekt/<safe id>/pulled.ndjson holds one line per applied chunk,
// {"ids":"a,b,…","cursor":"N"}, appended and flushed after the chunk's lines are in the log file. A crash
// between the two only makes the next pull ask from the older cursor and pass over what the log already
// holds: never an observation lost, none written twice.
class PullState {
  public:
    PullState(engine::Platform& platform, std::string projectId);

    // Reads the file and the entry ids of the log file's pulled lines; a missing file is a fresh start,
    // broken lines are skipped.
    void Load();
    bool Has(const std::string& id) const { return _ids.contains(id); }
    const std::string& Cursor() const { return _cursor; }
    // Appends one line; a failed write is one error line in the log, and the state in memory moves on.
    void Record(const std::vector<std::string>& ids, const std::string& cursor);

    std::string Path() const;

  private:
    engine::Platform& _platform;
    std::string _projectId;
    std::unordered_set<std::string> _ids;
    std::string _cursor = "0";
};

}  // namespace tommerly::app
