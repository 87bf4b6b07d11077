#include "app/storage/price_store.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "app/storage/durable_file.h"
#include "app/storage/exception_text.h"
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

std::optional<core::PriceList> PriceStore::LoadPrices(engine::Platform& platform) {
    try {
        if (auto edited = ReadCopy(platform, EditedPath(platform), Copy::Edited)) {
            platform.Log.Info("[Tommerly] using the edited price list");
            return edited;
        }
        // Without an edited copy, or with one that does not read, the packaged list serves.
        return ReadCopy(platform, PackagedPath(platform), Copy::Packaged);
    } catch (...) {
        platform.Log.Warning(std::string(Unreadable) + ExceptionText(std::current_exception()));
        return std::nullopt;
    }
}

std::optional<core::PriceList> PriceStore::LoadPackageOf(engine::Platform& platform,
                                                         const std::string& folder) {
    try {
        return ReadCopy(platform, (fs::path(folder) / FileName).string(), Copy::Edited);
    } catch (...) {
        platform.Log.Warning(std::string(Unreadable) + ExceptionText(std::current_exception()));
        return std::nullopt;
    }
}

PriceSaveResult PriceStore::SavePrices(engine::Platform& platform, const core::PriceList& list) {
    PriceSaveResult result;
    result.Path = EditedPath(platform);
    IoResult r;
    try {
        const std::string text = ToJson(list);
        r = DurableFile::EnsureFolder(platform.DataFolder);
        if (r.Ok()) r = DurableFile::Replace(result.Path, text);
    } catch (...) {
        r.Error = ExceptionText(std::current_exception());
    }
    if (r.Ok()) {
        result.Saved = true;
        result.NoteNo = SavedNoteNo;
        platform.Log.Info("[Tommerly] price list saved to " + result.Path);
    } else {
        result.NoteNo = std::string(FailedNoteNo) + r.Error;
        platform.Log.Error("[Tommerly] " + r.Error);
    }
    return result;
}

}  // namespace tommerly::app
