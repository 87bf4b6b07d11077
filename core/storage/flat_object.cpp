/*
 * Keeps members in insertion order in a vector and adds a hash index from key to position once Set
 * is called with ScanLimit members present. Find scans until that index exists. Members are never
 * removed, so stored positions stay valid.
 */
#include "core/storage/flat_object.h"

namespace tommerly::core {

void FlatObject::Set(std::string key, Value value) {
    if (_members.size() < ScanLimit) {
        for (auto& member : _members) {
            if (member.first == key) {
                member.second = std::move(value);
                return;
            }
        }
        _members.emplace_back(std::move(key), std::move(value));
        return;
    }
    if (_index.empty()) {
        for (size_t i = 0; i < _members.size(); ++i)
            _index.emplace(_members[i].first, i);
    }
    // The key is copied into the index because it is moved into the vector below.
    const auto [it, added] = _index.emplace(key, _members.size());
    if (!added) {
        _members[it->second].second = std::move(value);
        return;
    }
    _members.emplace_back(std::move(key), std::move(value));
}

// The pointer may dangle after a later Set, which can reallocate the vector.
const FlatObject::Value* FlatObject::Find(std::string_view key) const {
    if (_index.empty()) {
        for (const auto& member : _members)
            if (member.first == key) return &member.second;
        return nullptr;
    }
    const auto it = _index.find(std::string(key));
    return it == _index.end() ? nullptr : &_members[it->second].second;
}

}  // namespace tommerly::core
