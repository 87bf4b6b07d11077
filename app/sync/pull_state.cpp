#include "app/sync/pull_state.h"

#include <filesystem>
#include <string_view>

#include "app/storage/durable_file.h"
#include "app/storage/local_store.h"
#include "core/storage/ndjson.h"
#include "engine/platform/platform.h"

namespace tommerly::app {

PullState::PullState(engine::Platform& platform, std::string projectId)
    : _platform(platform), _projectId(std::move(projectId)) {}

std::string PullState::Path() const {
    return (std::filesystem::path(LocalStore::LogPath(_platform, _projectId)).parent_path() / "pulled.ndjson")
        .string();
}

void PullState::Load() {
    // Older logs carry no ids; their pulls were recorded here only.
    for (std::string& id : LocalStore::PulledIds(_platform, _projectId))
        _ids.insert(std::move(id));
    std::string text;
    const IoResult read = DurableFile::Read(Path(), text);
    if (read.NotFound) return;
    if (!read.Ok()) {
        _platform.Log.Error("[Tommerly] sync: " + read.Error);
        return;
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        const auto flat = core::Ndjson::ReadFlat(line);
        if (!flat) continue;
        const auto ids = core::Ndjson::Get(*flat, "ids");
        const auto cursor = core::Ndjson::Get(*flat, "cursor");
        if (!ids || !cursor) continue;
        for (size_t start = 0; start < ids->size();) {
            size_t comma = ids->find(',', start);
            if (comma == std::string::npos) comma = ids->size();
            if (comma > start) _ids.insert(ids->substr(start, comma - start));
            start = comma + 1;
        }
        _cursor = *cursor;
    }
}

void PullState::Record(const std::vector<std::string>& ids, const std::string& cursor) {
    std::string joined;
    for (const auto& id : ids) {
        if (!joined.empty()) joined += ',';
        joined += id;
        _ids.insert(id);
    }
    // Memory is updated before the write, so Has and Cursor answer for this chunk during the run
    // even if the append fails.
    _cursor = cursor;
    const std::string path = Path();
    IoResult r = DurableFile::EnsureFolder(std::filesystem::path(path).parent_path().string());
    if (r.Ok())
        r = DurableFile::AppendLine(path,
                                    core::Ndjson::Writer().Str("ids", joined).Str("cursor", cursor).Done());
    if (!r.Ok()) _platform.Log.Error("[Tommerly] sync: " + r.Error);
}

}  // namespace tommerly::app
