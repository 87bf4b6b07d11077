#include "app/work/package_files.h"

#include "engine/platform/platform.h"
#include "engine/platform/web_request.h"

namespace tommerly::app {

std::string PackageFiles::Address(const engine::Platform& platform, const std::string& file) {
    return AddressIn(platform.PackageFolder, file);
}

std::string PackageFiles::AddressIn(const std::string& folder, const std::string& file) {
    std::string address =
        folder.empty() ? file : (folder.back() == '/' ? folder + file : folder + "/" + file);
    // A package folder that is already an address (as inside an Android package) gets no prefix.
    if (address.find("://") == std::string::npos) address = "file://" + address;
    return address;
}

engine::Routine PackageFiles::Receive(std::unique_ptr<engine::WebRequest> request,
                                      std::function<void(std::vector<uint8_t>)> ok,
                                      std::function<void(const std::string&)> err) {
    // The request is released when this routine ends, whichever way it ends.
    request->Send();
    co_await engine::WaitUntil{[&] { return request->IsDone(); }};
    if (request->Succeeded()) {
        if (ok) ok(request->TakeData());
    } else if (err) {
        err(request->Error());
    }
}

engine::Routine PackageFiles::ReadStreamingBytes(engine::Platform& platform, std::string file,
                                                 std::function<void(std::vector<uint8_t>)> ok,
                                                 std::function<void(const std::string&)> err) {
    co_await Receive(std::make_unique<engine::WebRequest>(platform.Tasks, Address(platform, file)),
                     std::move(ok), std::move(err));
}

engine::Routine PackageFiles::ReadStreamingText(engine::Platform& platform, std::string file,
                                                std::function<void(std::string)> ok,
                                                std::function<void(const std::string&)> err) {
    co_await ReadTextAt(platform, Address(platform, file), std::move(ok), std::move(err));
}

engine::Routine PackageFiles::ReadTextAt(engine::Platform& platform, std::string address,
                                         std::function<void(std::string)> ok,
                                         std::function<void(const std::string&)> err) {
    bool arrived = false;
    std::vector<uint8_t> bytes;
    co_await Receive(
        std::make_unique<engine::WebRequest>(platform.Tasks, std::move(address)),
        [&](std::vector<uint8_t> b) {
            bytes = std::move(b);
            arrived = true;
        },
        std::move(err));
    if (arrived && ok) ok(std::string(bytes.begin(), bytes.end()));
}

}  // namespace tommerly::app
