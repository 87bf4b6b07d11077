#pragma once

#include <string>
#include <vector>

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

// Sign-outs the service has not confirmed yet: each the service and the device token it is to revoke. A
// device that signs out offline has forgotten its sign-in, but the token stays valid at the service until
// the service hears of it, so the revoke waits here and is sent when the service answers next, after a
// restart too. Kept as vezaraz/utlogging.json, readable by this user alone (0600: it holds tokens), written
// whole or not at all; no log line names a token.
struct PendingSignOut {
    std::string Url;
    std::string Token;
    std::string AccountId;  // for the log lines only

    bool operator==(const PendingSignOut&) const = default;
};

class PendingSignOuts {
  public:
    static constexpr const char* FileName = "utlogging.json";
    static std::string FilePath(const engine::Platform& platform);

    // The waiting ones; none when there is no file, or (after one error line naming the file) when it
    // cannot be read.
    static std::vector<PendingSignOut> Load(engine::Platform& platform);
    // Adds one (a token already waiting is not added twice); false after one error line.
    static bool Add(engine::Platform& platform, const PendingSignOut& signOut);
    // Removes the one with this token (the service confirmed it); false after one error line.
    static bool Remove(engine::Platform& platform, const std::string& token);
};

}  // namespace tommerly::app
