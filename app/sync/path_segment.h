#pragma once

#include <string>

namespace tommerly::app {

// A project id as one path segment of the service's addresses: anything but letters, digits and "-._~" is
// percent-encoded.
std::string PathSegment(const std::string& s);

}  // namespace tommerly::app
