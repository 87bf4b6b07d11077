#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// One of the firm's show houses the signed-in seller may present, as GET /v1/me/showhouses lists it.
struct ServiceHouse {
    std::string Id;
    std::string Name;
    std::string Address;
    std::string ProjectId;
    std::optional<std::string> Version;  // the published version of its project; absent while none
};

// The show houses from the service, and the copy of the last list kept on the device
// (vezaraz/visningshus.json, the service's answer as it came) so that the sales sheet has them offline.
class HouseList {
  public:
    static constexpr const char* FileName = "visningshus.json";
    static std::string FilePath(const engine::Platform& platform);

    struct Listed {
        std::vector<ServiceHouse> Houses;
        bool MayShare = false;  // the person may issue guest links
    };
    // The houses of a GET /v1/me/showhouses answer; absent when it is not such an answer. A house without
    // an id is left out.
    static std::optional<Listed> Parse(const std::string& body);
    // Keeps `body` (which Parse read) as the device's copy; false after one error line.
    static bool Keep(engine::Platform& platform, const std::string& body);
    // The device's copy; absent when there is none or (after one error line) it cannot be read.
    static std::optional<Listed> Cached(engine::Platform& platform);
};

}  // namespace tommerly::app
