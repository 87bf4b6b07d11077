#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/routine.h"

namespace tommerly::engine {
class Platform;
class WebRequest;
}  // namespace tommerly::engine

namespace tommerly::app {

// Reads files of the read-only app package through the platform's web request, one GET a file, as a phone
// reads its packaged assets. Each read is a routine that waits across frames.
class PackageFiles {
  public:
    // Reads one file of the app package; exactly one of the callbacks runs.
    static engine::Routine ReadStreamingBytes(engine::Platform& platform, std::string file,
                                              std::function<void(std::vector<uint8_t>)> ok,
                                              std::function<void(const std::string&)> err);
    // The same for text, decoded as UTF-8.
    static engine::Routine ReadStreamingText(engine::Platform& platform, std::string file,
                                             std::function<void(std::string)> ok,
                                             std::function<void(const std::string&)> err);
    // The address of a package file for the platform's web request.
    static std::string Address(const engine::Platform& platform, const std::string& file);
    // The address of `file` in `folder` (a downloaded package's folder on the device).
    static std::string AddressIn(const std::string& folder, const std::string& file);
    // Reads text at an address the two above gave.
    static engine::Routine ReadTextAt(engine::Platform& platform, std::string address,
                                      std::function<void(std::string)> ok,
                                      std::function<void(const std::string&)> err);

  private:
    static engine::Routine Receive(std::unique_ptr<engine::WebRequest> request,
                                   std::function<void(std::vector<uint8_t>)> ok,
                                   std::function<void(const std::string&)> err);
};

}  // namespace tommerly::app
