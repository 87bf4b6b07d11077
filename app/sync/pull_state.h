#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// What this device has taken from the sync service for one project: the ids of the entries already added
// to the project's log, and the cursor to ask from next. Kept beside the project's log as
// vezaraz/prosjekt/<safe id>/pulled.ndjson, one line per applied chunk, {"ids":"a,b,…","cursor":"N"},
// appended and flushed after the chunk's observations are in the log file. A crash between the two only
// makes the next pull bring that chunk again; never an observation lost.
class PullState {
  public:
    PullState(engine::Platform& platform, std::string projectId);

    // Reads the file; a missing one is a fresh start, broken lines are skipped.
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
