#pragma once

#include <optional>
#include <string>

namespace tommerly::app {

// What checking a downloaded package against the service's list came to. A package is kept only whole:
// every listed file arrived with its size and its SHA-256.
struct DownloadCheck {
    enum class Fault {
        None,
        Missing,    // a listed file did not arrive (the download was cut off)
        WrongSize,  // it arrived with another size than listed
        WrongHash,  // its SHA-256 is not the listed one
        NotStored,  // the device could not write it
    };
    Fault Problem = Fault::None;
    std::string File;  // the file at fault

    bool Kept() const { return Problem == Fault::None; }
    // The sentence for the person: which file and why the package was kept out, and that the old one still
    // opens (`hasOld`); absent when the package was kept.
    std::optional<std::string> SentenceNo(bool hasOld) const;
};

}  // namespace tommerly::app
