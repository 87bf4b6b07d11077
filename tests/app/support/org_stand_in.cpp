#include "app/support/org_stand_in.h"

#include <httplib.h>

#include <chrono>

#include "app/account/sha256_hex.h"

namespace tommerly::testing {

using nlohmann::json;

OrgStandIn::OrgStandIn() : _server(std::make_unique<httplib::Server>()) {
    _server->Post("/v1/signin", [this](const httplib::Request& req, httplib::Response& res) {
        const json body = json::parse(req.body, nullptr, false);
        const std::string code = body.is_object() ? body.value("code", "") : "";
        if (code == "USEDUSEDUSEDUSEDUSEDUSED00") {
            res.status = 410;
            res.set_content(R"({"error":"Invitasjonen er allerede brukt."})", "application/json");
        } else if (code != "7K2MQX9T4HBR8WCEN3PAVD" || _signIns++ > 0) {
            res.status = 404;
            res.set_content(R"({"error":"Ukjent invitasjonskode."})", "application/json");
        } else {
            res.set_content(json{{"token", Token},
                                 {"accountId", "arbeider-2"},
                                 {"name", "Kari Nordmann"},
                                 {"firmId", "912345678"},
                                 {"firmName", "Fjellbygg AS"},
                                 {"role", "worker"}}
                                .dump(),
                            "application/json");
        }
    });
    _server->Post("/v1/guest/redeem", [this](const httplib::Request& req, httplib::Response& res) {
        const json body = json::parse(req.body, nullptr, false);
        if (!body.is_object() || body.value("code", "") != "GJSTGJSTGJSTGJSTGJSTGJ") {
            res.status = 404;
            res.set_content(R"({"error":"Ukjent lenke."})", "application/json");
            return;
        }
        json files = json::array();
        for (const char* name : {"model.glb", "elements.json"})
            if (Files.contains(name))
                files.push_back({{"name", name},
                                 {"size", Files.at(name).size()},
                                 {"sha256", app::Sha256Hex(Files.at(name))}});
        res.set_content(json{{"token", GuestToken},
                             {"showhouseId", "fjell-hus"},
                             {"name", "Visningshus Fjellveien"},
                             {"projectId", ProjectId},
                             {"version", Version.empty() ? json(nullptr) : json(Version)},
                             {"files", Version.empty() ? json::array() : files},
                             {"expiresAt", "2027-01-10T14:00:00.0000000+00:00"},
                             {"options", json::array()}}
                            .dump(),
                        "application/json");
    });
    _server->Get(R"(/v1/projects/([^/]+)/observations)",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     if (req.matches[1] != ProjectId) {
                         ++OtherPulls;
                         res.status = 404;
                         res.set_content(R"({"error":"unknown project"})", "application/json");
                         return;
                     }
                     ++ProjectPulls;
                     res.set_content(R"({"observations":[],"next":"","more":false})", "application/json");
                 });
    _server->Post("/v1/signout", [this](const httplib::Request& req, httplib::Response& res) {
        ++SignOutRequests;
        if (req.get_header_value("Authorization") != std::string("Bearer ") + Token || Revoked > 0) {
            res.status = 401;
            return;
        }
        res.status = SignOutStatus;
        if (res.status == 204) ++Revoked;
    });
    _server->Get("/v1/me/projects", [this](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Authorization") != std::string("Bearer ") + Token || Revoked > 0) {
            res.status = 401;
            return;
        }
        res.set_content(List().dump(), "application/json");
    });
    _server->Get(R"(/v1/projects/([^/]+)/versions/([^/]+)/files/([^/]+))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     ++FileRequests;
                     const std::string name = req.matches[3];
                     const std::string auth = req.get_header_value("Authorization");
                     // A guest reads the model, never the prices.
                     const bool guest = auth == std::string("Bearer ") + GuestToken && name != "tilvalg.json";
                     if (guest) ++GuestFileRequests;
                     if (auth != std::string("Bearer ") + Token && !guest) {
                         res.status = 401;
                         return;
                     }
                     if (!Files.contains(name)) {
                         res.status = 404;
                         return;
                     }
                     std::string bytes = Files.at(name);
                     if (Corrupt && name == "model.glb") bytes.back() ^= 1;
                     if (CutOff && name == "model.glb") {
                         res.set_content_provider(bytes.size(), "application/octet-stream",
                                                  [bytes](size_t, size_t, httplib::DataSink& sink) {
                                                      sink.write(bytes.data(), bytes.size() / 2);
                                                      return false;
                                                  });
                         return;
                     }
                     res.set_content(bytes, "application/octet-stream");
                 });
    _server->Get(R"(/v1/projects/([^/]+)/draft)",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     if (req.get_header_value("Authorization") != std::string("Bearer ") + Token) {
                         res.status = 401;
                         return;
                     }
                     if (std::string(req.matches[1]) != ProjectId || Draft.is_null()) {
                         res.status = 404;
                         return;
                     }
                     res.set_content(Draft.dump(), "application/json");
                 });
    _port = _server->bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server->listen_after_bind(); });
    while (!_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

OrgStandIn::~OrgStandIn() {
    Stop();
}

void OrgStandIn::Stop() {
    _server->stop();
    if (_thread.joinable()) _thread.join();
}

json OrgStandIn::List() const {
    json listed = json::array();
    for (const auto& [name, bytes] : Files)
        listed.push_back({{"name", name}, {"size", bytes.size()}, {"sha256", app::Sha256Hex(bytes)}});
    return {
        {"projects",
         {{{"id", ProjectId},
           {"name", ProjectName},
           {"address", "Fjellveien 7, 3800 Bø"},
           {"firmId", "912345678"},
           {"leader", Leader},
           {"published", {{"version", Version}, {"publishedAt", "2027-01-02T10:00:00Z"}, {"files", listed}}},
           {"draft", Draft.is_null() ? json(nullptr)
                                     : json{{"version", Draft.value("version", "")},
                                            {"summary", Draft.value("summary", "")}}}}}}};
}

}  // namespace tommerly::testing
