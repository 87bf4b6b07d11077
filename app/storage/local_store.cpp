#include "app/storage/local_store.h"

#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <vector>

#include "app/storage/durable_file.h"
#include "core/common/unicode.h"
#include "engine/platform/platform.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;

std::string MessageOf(std::exception_ptr e) {
    try {
        std::rethrow_exception(std::move(e));
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown error";
    }
}

// A line ends at a line feed, a carriage return, or both; a final line needs no ending. A leading byte-order
// mark (left by some editors) is not part of the first line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

std::string LocalStore::Root(const engine::Platform& platform) {
    return (fs::path(platform.DataFolder) / Folder).string();
}

std::string LocalStore::LogPath(const engine::Platform& platform,
                                const std::optional<std::string>& projectId) {
    return (fs::path(Root(platform)) / "prosjekt" / Safe(projectId) / "log.ndjson").string();
}

std::string LocalStore::OutboxPath(const engine::Platform& platform) {
    return (fs::path(Root(platform)) / "outbox.ndjson").string();
}

std::string LocalStore::Safe(const std::optional<std::string>& id) {
    if (!id) return "ukjent";
    std::u16string units = core::Unicode::ToUtf16(*id);
    for (char16_t& u : units)
        if (!(core::Unicode::IsLetterOrDigit(u) || u == u'-' || u == u'_')) u = u'_';
    return core::Unicode::ToUtf8(units);
}

core::Ndjson::LoadCount LocalStore::LoadLog(engine::Platform& platform, core::Project* project) {
    if (!project) return {};
    const std::string failed = "[Tommerly] kunne ikke lese loggen for " + project->Id + ": ";
    try {
        std::string text;
        const IoResult read = DurableFile::Read(LogPath(platform, project->Id), text);
        if (read.NotFound) return {};
        if (!read.Ok()) {
            platform.Log.Error(failed + read.Error);
            return {};
        }
        const core::Ndjson::LoadCount count = core::Ndjson::Load(SplitLines(text), project->Log());
        std::string line = fmt::format("[Tommerly] logg {}: {} lest", project->Id, count.Loaded);
        if (count.Broken > 0) line += fmt::format(", {} ødelagte linjer hoppet over", count.Broken);
        platform.Log.Info(line);
        return count;
    } catch (...) {
        platform.Log.Error(failed + MessageOf(std::current_exception()));
        return {};
    }
}

void LocalStore::Append(engine::Platform& platform, const std::optional<std::string>& projectId,
                        const core::Observation* o) {
    if (!o || !projectId || projectId->empty()) return;
    // On failure the observation stays in the in-memory log; nothing is retried.
    const std::string failed = "[Tommerly] kunne ikke lagre registreringen: ";
    try {
        const std::string path = LogPath(platform, projectId);
        IoResult r = DurableFile::EnsureFolder(fs::path(path).parent_path().string());
        if (r.Ok()) r = DurableFile::AppendLine(path, core::Ndjson::Line(*o));
        if (!r.Ok()) platform.Log.Error(failed + r.Error);
    } catch (...) {
        platform.Log.Error(failed + MessageOf(std::current_exception()));
    }
}

void LocalStore::LoadOutbox(engine::Platform& platform, core::Outbox* box) {
    if (!box) return;
    const std::string failed = "[Tommerly] kunne ikke lese utboksen: ";
    try {
        std::string text;
        const IoResult read = DurableFile::Read(OutboxPath(platform), text);
        if (read.NotFound) return;
        if (!read.Ok()) {
            platform.Log.Error(failed + read.Error);
            return;
        }
        int count = 0;
        for (std::string_view line : SplitLines(text)) {
            if (auto entry = core::Ndjson::ParseOutbox(line)) {
                box->Restore(std::move(*entry));
                ++count;
            }
        }
        platform.Log.Info(
            fmt::format("[Tommerly] utboks: {} lest, {} ikke sendt", count, box->PendingCount()));
    } catch (...) {
        platform.Log.Error(failed + MessageOf(std::current_exception()));
    }
}

void LocalStore::SaveOutbox(engine::Platform& platform, const core::Outbox* box) {
    if (!box) return;
    // On failure the outbox in memory is unchanged and the old file stays as it was.
    const std::string failed = "[Tommerly] kunne ikke lagre utboksen: ";
    try {
        std::string text;
        for (const core::OutboxEntry& e : box->Entries()) {
            text += core::Ndjson::Line(e);
            text += '\n';
        }
        IoResult r = DurableFile::EnsureFolder(Root(platform));
        if (r.Ok()) r = DurableFile::Replace(OutboxPath(platform), text);
        if (!r.Ok()) platform.Log.Error(failed + r.Error);
    } catch (...) {
        platform.Log.Error(failed + MessageOf(std::current_exception()));
    }
}

}  // namespace tommerly::app
