#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/account/service_project.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// The person's projects from the service, and the copy of the last list kept on the device
// (vezaraz/prosjekter.json, the service's answer as it came) so that the home screen has them offline.
class ProjectList {
  public:
    static constexpr const char* FileName = "prosjekter.json";
    static std::string FilePath(const engine::Platform& platform);

    // The projects of a GET /v1/me/projects answer; absent when it is not such an answer. A project whose
    // published files name anything but the three package files, or give no usable size or SHA-256, is
    // listed without a package, so that nothing outside its folder is ever written or read for it.
    static std::optional<std::vector<ServiceProject>> Parse(const std::string& body);
    // A package list {"version","publishedAt","files"} as text, checked as Parse checks a project's: the
    // three names only, each once, with a size and a SHA-256; model.glb and elements.json must be there.
    static std::optional<PublishedPackage> ParsePackage(const std::string& text);
    // Keeps `body` (which Parse read) as the device's copy; false after one error line.
    static bool Keep(engine::Platform& platform, const std::string& body);
    // Removes the device's copy (signing out); false after one error line.
    static bool Forget(engine::Platform& platform);
    // The device's copy; absent when there is none or (after one error line) it cannot be read.
    static std::optional<std::vector<ServiceProject>> Cached(engine::Platform& platform);
};

}  // namespace tommerly::app
