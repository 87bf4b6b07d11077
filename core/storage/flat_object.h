#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tommerly::core {

// The members of one flat JSON object: key to value text, where a value may be null. Numbers and the
// literals true and false are kept as their text.
class FlatObject {
  public:
    using Value = std::optional<std::string>;

    // A repeated key overwrites the earlier value and keeps its place.
    void Set(std::string key, Value value);
    // nullptr when the key is missing.
    const Value* Find(std::string_view key) const;
    Value* Find(std::string_view key) {
        return const_cast<Value*>(static_cast<const FlatObject*>(this)->Find(key));
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    size_t Size() const { return _members.size(); }
    void Reserve(size_t n) { _members.reserve(n); }
    const std::vector<std::pair<std::string, Value>>& Members() const { return _members; }

  private:
    // Records have about ten keys, so a scan is quickest; an index takes over for unusually wide objects
    // so that hostile input cannot make reading quadratic.
    static constexpr size_t ScanLimit = 16;

    std::vector<std::pair<std::string, Value>> _members;
    std::unordered_map<std::string, size_t> _index;
};

}  // namespace tommerly::core
