#pragma once

#include <string>

namespace tommerly::server {

// What the service answers one request: a status and a JSON body.
struct ApiReply {
    int Status = 200;
    std::string Body;
};

}  // namespace tommerly::server
