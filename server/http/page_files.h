#pragma once

#include <string>
#include <string_view>

namespace tommerly::server {

// The phone build's page and app package, served as plain files from one folder beside the API.
class PageFiles {
  public:
    struct Answer {
        int Status = 404;
        std::string ContentType;
        std::string Body;
    };

    explicit PageFiles(std::string folder);
    bool Enabled() const { return !_folder.empty(); }

    // The file at the decoded request path ("/" is "/index.html"). Only files inside the folder are ever
    // read: a path with a ".." segment, a NUL or a backslash, or one that resolves outside the folder
    // (through a link as well), is answered 404 like a missing file; so is a folder.
    Answer Get(std::string_view path) const;
    // The type a browser needs for a file name (WebAssembly streams only as application/wasm).
    static std::string TypeOf(std::string_view name);

  private:
    std::string _folder;  // canonical; empty: no page
};

}  // namespace tommerly::server
