#include "app/account/project_list.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace tommerly::app {
namespace {

using nlohmann::json;

const std::string Hash(64, 'a');

json File(const std::string& name, json size = 10, json sha = Hash) {
    return {{"name", name}, {"size", size}, {"sha256", sha}};
}

std::string ListWith(json files) {
    return json{{"projects",
                 {{{"id", "p1"},
                   {"name", "Fjellveien 7"},
                   {"leader", true},
                   {"published", {{"version", "3"}, {"publishedAt", "x"}, {"files", files}}},
                   {"draft", {{"version", "4"}, {"summary", "Utkast med to endringer."}}}}}}}
        .dump();
}

// The files a device will write come only from a list it can trust to stay in the project's folder: the
// three package names, each once, with a size and a lower-case SHA-256. Anything else leaves the project
// listed but without a package to download.
TEST(ProjectList, APackageIsListedOnlyWithTheThreeNamesAndUsableChecks) {
    struct Case {
        const char* what;
        json files;
        bool package;
    } cases[] = {
        {"model and elements", {File("model.glb"), File("elements.json")}, true},
        {"with prices", {File("model.glb"), File("elements.json"), File("tilvalg.json")}, true},
        {"a path", {File("model.glb"), File("../elements.json")}, false},
        {"a folder in the name", {File("model.glb"), File("elements.json"), File("x/tilvalg.json")}, false},
        {"another file", {File("model.glb"), File("elements.json"), File("run.sh")}, false},
        {"no elements", {File("model.glb")}, false},
        {"a name twice", {File("model.glb"), File("elements.json"), File("elements.json")}, false},
        {"upper-case hash", {File("model.glb", 10, std::string(64, 'A')), File("elements.json")}, false},
        {"short hash", {File("model.glb", 10, "abc"), File("elements.json")}, false},
        {"negative size", {File("model.glb", -1), File("elements.json")}, false},
        {"size as text", {File("model.glb", "10"), File("elements.json")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto list = ProjectList::Parse(ListWith(c.files));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 1u);
        const ServiceProject& p = list->front();
        EXPECT_EQ(p.Name, "Fjellveien 7");
        EXPECT_TRUE(p.Leader);
        ASSERT_TRUE(p.Draft);
        EXPECT_EQ(p.Draft->SummaryNo, "Utkast med to endringer.");
        EXPECT_EQ(p.Published.has_value(), c.package);
        if (c.package) {
            EXPECT_EQ(p.Published->Version, "3");
        }
    }
    EXPECT_FALSE(ProjectList::Parse("{\"projekter\":[]}"));
    EXPECT_FALSE(ProjectList::Parse("not json"));
}

}  // namespace
}  // namespace tommerly::app
