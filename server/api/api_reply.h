#pragma once

#include <string>
#include <utility>

namespace tommerly::server {

// What the service answers one request: a status and a body, JSON unless a content type is given.
struct ApiReply {
    ApiReply() = default;
    ApiReply(int status, std::string body, std::string contentType = {})
        : Status(status), Body(std::move(body)), ContentType(std::move(contentType)) {}

    int Status = 200;
    std::string Body;
    std::string ContentType;  // empty: JSON
};

}  // namespace tommerly::server
