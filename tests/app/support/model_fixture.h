#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tommerly::testing {

// A small model whose element list and .glb agree: each element is one box (in file millimetres) and one
// node.
struct ModelFixture {
    struct Item {
        int32_t Id;
        std::string Kind;
        std::array<double, 3> Lo, Hi;  // file millimetres
        nlohmann::json Spec = nullptr;
        std::string Material = "WoodSoft2";
        bool InList = true;   // false: a mesh without an element record
        bool InModel = true;  // false: a record without a mesh
    };
    std::vector<Item> Items;

    Item& Add(int32_t id, std::string kind, std::array<double, 3> lo, std::array<double, 3> hi) {
        Items.push_back({id, std::move(kind), lo, hi});
        return Items.back();
    }
    std::string ElementsJson() const;
    std::vector<uint8_t> Glb() const;
};

}  // namespace tommerly::testing
