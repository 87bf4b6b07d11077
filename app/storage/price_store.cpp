#include "app/storage/price_store.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "app/storage/durable_file.h"
#include "app/storage/exception_text.h"
#include "app/storage/local_store.h"
#include "app/storage/package_file.h"
#include "core/pricing/price_list_json.h"
#include "engine/platform/platform.h"

namespace tommerly::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view Unreadable = "[Tommerly] tilvalg.json could not be read: ";

// Where a copy lives: the edited copy is the app's own data and is never read through a link in its place;
// the packaged copy is an input, read through links as the rest of the package is.
enum class Copy { Edited, Packaged };

// One copy of the file: its list; absent silently when there is no such file, with one warning line when it
// cannot be read or parsed.
std::optional<core::PriceList> ReadCopy(engine::Platform& platform, const std::string& path, Copy copy) {
    std::string text;
    const IoResult read =
        copy == Copy::Edited ? DurableFile::Read(path, text) : PackageFile::Read(path, text);
    if (read.NotFound) return std::nullopt;
    if (!read.Ok()) {
        platform.Log.Warning(std::string(Unreadable) + read.Error);
        return std::nullopt;
    }
    std::string error;
    std::optional<core::PriceList> list = PriceStore::Parse(text, error);
    if (!list) platform.Log.Warning(std::string(Unreadable) + path + ": " + error);
    return list;
}

// Writes `list` whole to `path` through the crash-safe replace, its folder made first.
PriceSaveResult SaveTo(engine::Platform& platform, const std::string& path, const core::PriceList& list) {
    PriceSaveResult result;
    result.Path = path;
    IoResult r;
    try {
        const std::string text = PriceStore::ToJson(list);
        r = DurableFile::EnsureFolder(fs::path(path).parent_path().string());
        if (r.Ok()) r = DurableFile::Replace(result.Path, text);
    } catch (...) {
        r.Error = ExceptionText(std::current_exception());
    }
    if (r.Ok()) {
        result.Saved = true;
        result.NoteNo = PriceStore::SavedNoteNo;
        platform.Log.Info("[Tommerly] price list saved to " + result.Path);
    } else {
        result.NoteNo = std::string(PriceStore::FailedNoteNo) + r.Error;
        platform.Log.Error("[Tommerly] " + r.Error);
    }
    return result;
}

// The edited copy at `edited` when it reads, else the other copy.
std::optional<core::PriceList> EditedOr(engine::Platform& platform, const std::string& edited,
                                        const std::string& other, Copy otherCopy) {
    try {
        if (auto list = ReadCopy(platform, edited, Copy::Edited)) {
            platform.Log.Info("[Tommerly] using the edited price list");
            return list;
        }
        // Without an edited copy, or with one that does not read, the other list serves.
        return ReadCopy(platform, other, otherCopy);
    } catch (...) {
        platform.Log.Warning(std::string(Unreadable) + ExceptionText(std::current_exception()));
        return std::nullopt;
    }
}

}  // namespace

std::string PriceStore::EditedPath(const engine::Platform& platform) {
    return (fs::path(platform.DataFolder) / FileName).string();
}

std::string PriceStore::PackagedPath(const engine::Platform& platform) {
    std::string folder = platform.PackageFolder;
    // The package folder may be given as a file address, as the web request takes it.
    if (folder.starts_with("file://")) folder.erase(0, 7);
    return (fs::path(folder) / FileName).string();
}

std::optional<core::PriceList> PriceStore::Parse(std::string_view text, std::string& error) {
    error.clear();
    core::PriceListJson::ReadResult read = core::PriceListJson::Parse(text);
    if (!read.List) error = read.Error;
    return std::move(read.List);
}

std::string PriceStore::ToJson(const core::PriceList& list) {
    return core::PriceListJson::ToJson(list);
}

std::string PriceStore::EditedPathOf(const engine::Platform& platform, const std::string& projectId) {
    return (fs::path(LocalStore::LogPath(platform, projectId)).parent_path() / FileName).string();
}

std::optional<core::PriceList> PriceStore::LoadPrices(engine::Platform& platform) {
    return EditedOr(platform, EditedPath(platform), PackagedPath(platform), Copy::Packaged);
}

std::optional<core::PriceList> PriceStore::LoadProjectPrices(engine::Platform& platform,
                                                             const std::string& projectId,
                                                             const std::string& folder) {
    // The downloaded package is the app's own data, read as the edited copy is.
    return EditedOr(platform, EditedPathOf(platform, projectId), (fs::path(folder) / FileName).string(),
                    Copy::Edited);
}

PriceSaveResult PriceStore::SavePrices(engine::Platform& platform, const core::PriceList& list) {
    return SaveTo(platform, EditedPath(platform), list);
}

PriceSaveResult PriceStore::SaveProjectPrices(engine::Platform& platform, const std::string& projectId,
                                              const core::PriceList& list) {
    return SaveTo(platform, EditedPathOf(platform, projectId), list);
}

}  // namespace tommerly::app
