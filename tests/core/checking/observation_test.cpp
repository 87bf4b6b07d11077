/*
 * Checks the text key that groups answers to the same scoped question. The scope decides whether
 * there is a key at all: an absent one gives none, while an empty one gives ":|". A missing scope
 * id or item id just leaves its place empty.
 */
#include "core/checking/observation.h"

#include <gtest/gtest.h>

namespace tommerly::core {
namespace {

TEST(Observation, ScopeKeyJoinsPartsWithAbsentOnesEmpty) {
    using O = std::optional<std::string>;
    struct Case {
        O scope, scopeId, itemId;
        O key;
    };
    const Case cases[] = {
        {std::nullopt, "r1", "q1", std::nullopt}, {"rom", "r1", "q1", "rom:r1|q1"},
        {"rom", "r1", std::nullopt, "rom:r1|"},   {"rom", std::nullopt, "q1", "rom:|q1"},
        {"", std::nullopt, std::nullopt, ":|"},
    };
    for (const Case& c : cases) {
        Observation o;
        o.Scope = c.scope;
        o.ScopeId = c.scopeId;
        o.ItemId = c.itemId;
        EXPECT_EQ(o.ScopeKey(), c.key) << c.key.value_or("(absent)");
    }
}

}  // namespace
}  // namespace tommerly::core
