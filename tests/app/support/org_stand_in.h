#pragma once

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tommerly::testing {

// A stand-in for the service's organisation API on 127.0.0.1, as far as the app's client uses it: one
// invitation code (signed in once), one worker account, one project with a published package whose files,
// version and faults a test sets. The real service is tried in the end-to-end test; this one lets the
// client's refusals and faults be made to order.
class OrgStandIn {
  public:
    static constexpr const char* Code = "7K2M-QX9T-4HBR-8WCE-N3PA-VD";
    static constexpr const char* Token = "sel0123.secretpart-abcdef";
    static constexpr const char* ProjectId = "fjell-7";
    static constexpr const char* ProjectName = "Fjellveien 7";
    // The code of a guest link to the project's show house, and the guest's token its redemption gives.
    static constexpr const char* GuestCode = "GJST-GJST-GJST-GJST-GJST-GJ";
    static constexpr const char* GuestToken = "gjest01.guestsecret-123456";

    OrgStandIn();
    ~OrgStandIn();
    void Stop();
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }

    // Set before the requests that should see them.
    std::map<std::string, std::string> Files = {{"model.glb", "glTF-bytes"}, {"elements.json", "[]"}};
    std::string Version = "1";
    std::atomic<bool> Corrupt{false};  // model.glb served with one bit flipped
    std::atomic<bool> CutOff{false};   // model.glb's connection closed half-way
    std::atomic<int> FileRequests{0};
    std::atomic<int> GuestFileRequests{0};  // those that came with the guest's token
    // POST /v1/signout: answered with SignOutStatus (204 revokes Token); Revoked counts the revokes that
    // carried Token, and once one has, Token is refused (401) everywhere as the service refuses it.
    std::atomic<int> SignOutStatus{204};
    std::atomic<int> Revoked{0};
    std::atomic<int> SignOutRequests{0};
    // Pulls of observations (GET /v1/projects/{id}/observations): of the project (answered with none), and
    // of any other (answered 404, as the service answers for a project it does not hold).
    std::atomic<int> ProjectPulls{0};
    std::atomic<int> OtherPulls{0};
    // The project's draft report as GET …/draft answers it ("version", "summary", "datum", "migration");
    // while it is null there is no draft. The signed-in person leads the project when Leader is set.
    nlohmann::json Draft;
    bool Leader = false;

    nlohmann::json List() const;

  private:
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
    std::atomic<int> _signIns{0};
};

}  // namespace tommerly::testing
