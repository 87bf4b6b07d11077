#include <emscripten.h>

#include "engine/platform/file_offer.h"

namespace tommerly::engine {

namespace {

// clang-format off
EM_JS(void, OfferFile, (const char* pathText, const char* typeText), {
    const path = UTF8ToString(pathText), type = UTF8ToString(typeText);
    const name = path.split("/").pop();
    const file = new File([FS.readFile(path)], name, {type: type});
    const download = function() {
        const url = URL.createObjectURL(file);
        const a = document.createElement("a");
        a.href = url;
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
        console.log("[web] offered " + name + " as a download");
    };
    if (navigator.canShare && navigator.canShare({files: [file]})) {
        navigator.share({files: [file], title: name}).then(function() {
            console.log("[web] shared " + name);
        }, function(e) {
            // Closing the sheet is the user's answer; anything else falls back to a download.
            if (e && e.name === "AbortError") return;
            download();
        });
    } else {
        download();
    }
});
// clang-format on

}  // namespace

void FileOffer::Offer(const std::string& path, const std::string& mimeType) {
    OfferFile(path.c_str(), mimeType.c_str());
}

}  // namespace tommerly::engine
