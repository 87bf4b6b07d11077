#include "app/storage/local_store.h"

#include <fmt/format.h>
#include <nettle/sha2.h>

#include <exception>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "app/storage/durable_file.h"
#include "app/storage/exception_text.h"
#include "core/common/unicode.h"
#include "engine/platform/platform.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;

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

// A character kept in a folder name: a letter or digit of the first plane (judged as one UTF-16 code unit,
// so that the names of existing folders stay as they were), "-" or "_". `c` is absent for ill-formed bytes.
bool Kept(std::optional<char32_t> c) {
    return c && (*c == U'-' || *c == U'_' || (*c < 0x10000 && core::Unicode::IsLetterOrDigit(*c)));
}

bool IsSafeAsItIs(std::string_view id) {
    for (size_t i = 0; i < id.size();)
        if (!Kept(core::Unicode::TryNext(id, i))) return false;
    return true;
}

// Kept characters as they are; every byte of anything else, an ill-formed byte included, as "%" and two
// upper-case hexadecimal digits. The name reads back to the id byte for byte, so no two ids share one, and
// it holds a "%" (the empty id is "%" alone), which no safe id does.
std::string Escaped(std::string_view id) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    if (id.empty()) return "%";
    std::string out;
    out.reserve(id.size() * 3);
    for (size_t i = 0; i < id.size();) {
        const size_t start = i;
        const bool kept = Kept(core::Unicode::TryNext(id, i));
        for (size_t j = start; j < i; ++j) {
            if (kept) {
                out.push_back(id[j]);
                continue;
            }
            const auto b = static_cast<unsigned char>(id[j]);
            out.push_back('%');
            out.push_back(Hex[b >> 4]);
            out.push_back(Hex[b & 0xF]);
        }
    }
    return out;
}

// A name too long for the file system: as much of it as leaves room, then "%%" and 128 bits of the id's
// SHA-256. "%%" occurs in no other name, and the hash tells the long ids apart.
std::string Shortened(std::string_view name, std::string_view id) {
    static constexpr char Hex[] = "0123456789abcdef";
    constexpr size_t HashHexDigits = 32;
    constexpr size_t Room = LocalStore::MaxNameBytes - 2 - HashHexDigits;
    // Cut between whole characters and whole escapes.
    size_t cut = 0;
    for (size_t i = 0; i < name.size();) {
        size_t next = i;
        if (name[i] == '%') {
            next = i + 3;
        } else {
            core::Unicode::Next(name, next);
        }
        if (next > Room) break;
        cut = i = next;
    }
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, id.size(), reinterpret_cast<const uint8_t*>(id.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    std::string out(name.substr(0, cut));
    out += "%%";
    for (size_t k = 0; k < HashHexDigits / 2; ++k) {
        out.push_back(Hex[digest[k] >> 4]);
        out.push_back(Hex[digest[k] & 0xF]);
    }
    return out;
}

// The entry id a pulled line carries, or absent for a line of this device's own (the cheap look first: most
// lines have none).
std::optional<std::string> EntryIdOf(std::string_view line) {
    if (line.find("\"entryId\"") == std::string_view::npos) return std::nullopt;
    const auto flat = core::Ndjson::ReadFlat(line);
    if (!flat) return std::nullopt;
    auto id = core::Ndjson::Get(*flat, LocalStore::EntryIdKey);
    if (!id || id->empty()) return std::nullopt;
    return id;
}

bool AppendLine(engine::Platform& platform, const std::string& projectId, const std::string& line) {
    // On failure the observation stays in the in-memory log; nothing is retried.
    const std::string failed = "[Tommerly] kunne ikke lagre registreringen: ";
    try {
        const std::string path = LocalStore::LogPath(platform, projectId);
        IoResult r = DurableFile::EnsureFolder(fs::path(path).parent_path().string());
        if (r.Ok()) r = DurableFile::AppendLine(path, line);
        if (r.Ok()) return true;
        platform.Log.Error(failed + r.Error);
    } catch (...) {
        platform.Log.Error(failed + ExceptionText(std::current_exception()));
    }
    return false;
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
    if (!id->empty() && id->size() <= MaxNameBytes && IsSafeAsItIs(*id)) return *id;
    std::string name = Escaped(*id);
    if (name.size() > MaxNameBytes) name = Shortened(name, *id);
    return name;
}

core::Ndjson::LoadCount LocalStore::LoadLog(engine::Platform& platform, core::Project* project) {
    if (!project) return {};
    // The log never carries bytes that are not UTF-8, whatever the id holds.
    const std::string shownId = core::Unicode::ToWellFormed(project->Id);
    const std::string failed = "[Tommerly] kunne ikke lese loggen for " + shownId + ": ";
    try {
        std::string text;
        const IoResult read = DurableFile::Read(LogPath(platform, project->Id), text);
        if (read.NotFound) return {};
        if (!read.Ok()) {
            platform.Log.Error(failed + read.Error);
            return {};
        }
        // A pulled line written again (by a pull that was cut off between the line and its record) is the
        // same observation: only its first line counts.
        std::vector<std::string_view> lines = SplitLines(text);
        std::unordered_set<std::string> seen;
        int doubles = 0;
        std::erase_if(lines, [&](std::string_view line) {
            const auto id = EntryIdOf(line);
            if (!id || seen.insert(*id).second) return false;
            ++doubles;
            return true;
        });
        const core::Ndjson::LoadCount count = core::Ndjson::Load(lines, project->Log());
        std::string line = fmt::format("[Tommerly] logg {}: {} lest", shownId, count.Loaded);
        if (count.Broken > 0) line += fmt::format(", {} ødelagte linjer hoppet over", count.Broken);
        if (doubles > 0) line += fmt::format(", {} doble linjer hoppet over", doubles);
        platform.Log.Info(line);
        return count;
    } catch (...) {
        platform.Log.Error(failed + ExceptionText(std::current_exception()));
        return {};
    }
}

bool LocalStore::Append(engine::Platform& platform, const std::optional<std::string>& projectId,
                        const core::Observation* o) {
    if (!o || !projectId || projectId->empty()) return true;
    return AppendLine(platform, *projectId, core::Ndjson::Line(*o));
}

bool LocalStore::AppendPulled(engine::Platform& platform, const std::string& projectId,
                              const core::Observation& o, std::string_view entryId) {
    if (projectId.empty()) return true;
    // The observation line with one key more; the id needs no escaping, being letters and digits.
    std::string line = core::Ndjson::Line(o);
    line.pop_back();
    line += fmt::format(",\"{}\":\"{}\"}}", EntryIdKey, entryId);
    return AppendLine(platform, projectId, line);
}

std::vector<std::string> LocalStore::PulledIds(engine::Platform& platform, const std::string& projectId) {
    std::vector<std::string> ids;
    try {
        std::string text;
        const IoResult read = DurableFile::Read(LogPath(platform, projectId), text);
        if (read.NotFound) return ids;
        if (!read.Ok()) {
            platform.Log.Error("[Tommerly] sync: " + read.Error);
            return ids;
        }
        for (std::string_view line : SplitLines(text))
            if (auto id = EntryIdOf(line)) ids.push_back(std::move(*id));
    } catch (...) {
        platform.Log.Error("[Tommerly] sync: " + ExceptionText(std::current_exception()));
    }
    return ids;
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
        platform.Log.Error(failed + ExceptionText(std::current_exception()));
    }
}

bool LocalStore::SaveOutbox(engine::Platform& platform, const core::Outbox* box) {
    if (!box) return true;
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
        if (r.Ok()) return true;
        platform.Log.Error(failed + r.Error);
    } catch (...) {
        platform.Log.Error(failed + ExceptionText(std::current_exception()));
    }
    return false;
}

}  // namespace tommerly::app
