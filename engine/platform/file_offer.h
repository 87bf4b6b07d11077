#pragma once

#include <string>

namespace tommerly::engine {

// Hands a file the app has written to the user. On the desktop the file stays where it was written (the
// app's note says where). In the browser the data folder is not the user's to open, so the file is offered:
// the phone's share sheet when the browser has one that takes files, else a download.
class FileOffer {
  public:
#if defined(__EMSCRIPTEN__)
    static void Offer(const std::string& path, const std::string& mimeType);
#else
    static void Offer(const std::string&, const std::string&) {}
#endif
};

}  // namespace tommerly::engine
