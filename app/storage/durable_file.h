#pragma once

#include <string>
#include <string_view>

namespace tommerly::app {

// What a file operation came to. Nothing here throws: the caller reads the result and logs one line.
struct [[nodiscard]] IoResult {
    std::string Error;      // empty on success; otherwise the operation, the path and the system's reason
    bool NotFound = false;  // the file, or a folder on its way, does not exist
    bool Ok() const { return Error.empty(); }
};

// File writes that survive a crash or a power cut at any moment: what was reported as written is on the
// disk, and a file being replaced is either the old or the new whole content, never neither. No file is
// opened through a symbolic link in its own place: such a link is refused (or, for the temporary file,
// removed), so nothing outside the data folder is read or written through one.
class DurableFile {
  public:
    // The whole file, as bytes.
    static IoResult Read(const std::string& path, std::string& content);

    // Writes `content` to `path` + ".tmp", made exclusively (whatever had that name is removed first),
    // flushes it to the disk, renames it over `path` in one step and flushes the folder. On failure the old
    // file is untouched and the temporary file is removed. `mode` is the new file's permission bits (less
    // the process's umask); 0600 for a file only this user may read, such as one holding a secret.
    static IoResult Replace(const std::string& path, std::string_view content, unsigned mode = 0644);

    // Appends `line` and a line feed, creating the file when needed, and flushes it to the disk before
    // returning. A file that does not end with a line feed (a torn last write) first gets one, so the new
    // line never joins a broken fragment.
    static IoResult AppendLine(const std::string& path, std::string_view line);

    // Removes the file `path` (a link in its place is removed, not followed) and flushes its folder, so
    // that a file removed is not back after a power cut. A file that is not there is no failure.
    static IoResult Remove(const std::string& path);

    // Creates `path` and its missing parents, flushing each parent that gained an entry.
    static IoResult EnsureFolder(const std::string& path);
};

}  // namespace tommerly::app
