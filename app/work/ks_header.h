#pragma once

#include <string>

namespace tommerly::app {

// The head of a KS report: the project it is for and the firm that does the work.
struct KsHeader {
    std::string ProjectId;
    std::string ProjectName;
    std::string Address;
    std::string Business;
};

}  // namespace tommerly::app
