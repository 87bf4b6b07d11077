#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/pricing/price_list.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// What saving the price list came to, for the settings tab to show.
struct [[nodiscard]] PriceSaveResult {
    bool Saved = false;
    // "Lagret. Satsene brukes nå overalt i appen." or "Kunne ikke lagre: " and the reason.
    std::string NoteNo;
    std::string Path;  // the file written, or the one that could not be
};

// The price list file "tilvalg.json": the copy edited on this device (in the data folder) wins over the one
// the app package carries. Besides the option list the file carries the base price ("basePriceExMva", after
// "version"); a file without it gives base price 0. Nothing here throws; every failure is one log line. Main
// thread only; no state is held between calls.
class PriceStore {
  public:
    static constexpr std::string_view FileName = "tilvalg.json";
    static constexpr std::string_view SavedNoteNo = "Lagret. Satsene brukes nå overalt i appen.";
    static constexpr std::string_view FailedNoteNo = "Kunne ikke lagre: ";

    // The edited copy: directly in the persistent data folder.
    static std::string EditedPath(const engine::Platform& platform);
    // The packaged copy among the app package's files.
    static std::string PackagedPath(const engine::Platform& platform);

    // The edited copy when it exists and reads, else the packaged one; absent when neither gives a list.
    // Using the edited copy logs "[Tommerly] using the edited price list"; a copy that exists but cannot be
    // read or parsed logs the warning "[Tommerly] tilvalg.json could not be read: " with the path and the
    // reason. A broken edited copy is left as it is (the next save replaces it) and the packaged list is used
    // meanwhile, so a bad edit never leaves the app without prices.
    static std::optional<core::PriceList> LoadPrices(engine::Platform& platform);
    // A downloaded project's edited copy: beside the project's log, vezaraz/prosjekt/<safe project id>/
    // tilvalg.json, outside the package folder (which a new version replaces). The device-wide copy above
    // stays the bundled project's.
    static std::string EditedPathOf(const engine::Platform& platform, const std::string& projectId);
    // A downloaded project's list: its edited copy when that exists and reads (logging as LoadPrices does),
    // else the list in its package folder; absent when neither gives one.
    static std::optional<core::PriceList> LoadProjectPrices(engine::Platform& platform,
                                                            const std::string& projectId,
                                                            const std::string& folder);

    // Replaces the edited copy with `list` whole, through the same crash-safe replace as the outbox: after a
    // crash at any moment the file holds either the old list or the new one. Logs "[Tommerly] price list
    // saved to " and the path, or "[Tommerly] " and the reason as an error. `list` is never changed, so a
    // failed save keeps the amounts as they were edited.
    static PriceSaveResult SavePrices(engine::Platform& platform, const core::PriceList& list);
    // The same for a downloaded project's edited copy, its folder made when missing.
    static PriceSaveResult SaveProjectPrices(engine::Platform& platform, const std::string& projectId,
                                             const core::PriceList& list);

    // The file text of `list`: the option list's keys in their order, with the base price after "version".
    static std::string ToJson(const core::PriceList& list);
    // A list from file text; `error` says why not when absent.
    static std::optional<core::PriceList> Parse(std::string_view text, std::string& error);
};

}  // namespace tommerly::app
