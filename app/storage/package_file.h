#pragma once

#include <string>

#include "app/storage/durable_file.h"

namespace tommerly::app {

// Reads a file of the app package: an input the app never writes. Unlike the data folder's files (see
// `DurableFile`), a package may be put together from links (a generated package links the app's own shaders,
// fonts and prices in), so a symbolic link here is followed to what it names. Never throws.
class PackageFile {
  public:
    // The whole file, as bytes.
    static IoResult Read(const std::string& path, std::string& content);
};

}  // namespace tommerly::app
