#include "engine/gltf/glb_layout.h"

#include <cstring>

namespace tommerly::engine {

namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint32_t Magic = 0x46546C67;      // "glTF"
constexpr uint32_t JsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t BinChunk = 0x004E4942;   // "BIN\0"

// The characters that matter to a value being passed over: inside brackets only strings and brackets, at its
// own level also what ends a plain value.
struct Stops {
    bool Inside[256] = {};
    bool Level[256] = {};
    constexpr Stops() {
        for (unsigned char c : {'"', '{', '}', '[', ']'})
            Inside[c] = Level[c] = true;
        for (unsigned char c : {',', ' ', '\n', '\r', '\t'})
            Level[c] = true;
    }
};
constexpr Stops StopAt;

bool LiteralChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '+' || c == '-' || c == '.' || c == 'E';
}

// A forward-only reader of JSON that checks the structure and skips what it is not asked about. Strings are
// skipped whole with memchr, so a text of a few megabytes is crossed in about a millisecond.
class Scan {
  public:
    explicit Scan(std::string_view s) : _s(s) {}

    size_t At() const { return _i; }
    bool End() {
        Space();
        return _i == _s.size();
    }
    bool Take(char c) {
        Space();
        if (_i < _s.size() && _s[_i] == c) {
            ++_i;
            return true;
        }
        return false;
    }
    bool Peek(char c) {
        Space();
        return _i < _s.size() && _s[_i] == c;
    }

    // A string; `raw` is its text between the quotes, escapes left as written.
    bool String(std::string_view& raw) {
        if (!Take('"')) return false;
        const size_t from = _i;
        for (;;) {
            const void* q = std::memchr(_s.data() + _i, '"', _s.size() - _i);
            if (!q) return false;
            const size_t at = static_cast<size_t>(static_cast<const char*>(q) - _s.data());
            size_t backslashes = 0;
            while (at - backslashes > from && _s[at - backslashes - 1] == '\\')
                ++backslashes;
            _i = at + 1;
            if (backslashes % 2 == 0) {
                raw = _s.substr(from, at - from);
                return true;
            }
        }
    }

    // A plain whole number (digits only), as a number; nothing, having read nothing, when it is written
    // otherwise or too large.
    std::optional<uint64_t> WholeNumber() {
        Space();
        const size_t from = _i;
        uint64_t v = 0;
        bool ok = true;
        while (_i < _s.size() && _s[_i] >= '0' && _s[_i] <= '9') {
            const uint64_t d = static_cast<uint64_t>(_s[_i] - '0');
            if (v > (UINT64_MAX - d) / 10) ok = false;
            v = v * 10 + d;
            ++_i;
        }
        if (_i == from || !ok || (_i < _s.size() && LiteralChar(_s[_i]))) {
            _i = from;  // left for `Skip`
            return std::nullopt;
        }
        return v;
    }

    // Any value, checked and passed over.
    bool Skip(int depth) {
        if (depth > MaxDepth) return false;
        Space();
        if (_i >= _s.size()) return false;
        const char c = _s[_i];
        if (c == '"') {
            std::string_view ignored;
            return String(ignored);
        }
        if (c == '{') {
            ++_i;
            if (Take('}')) return true;
            do {
                std::string_view key;
                if (!String(key) || !Take(':') || !Skip(depth + 1)) return false;
            } while (Take(','));
            return Take('}');
        }
        if (c == '[') {
            ++_i;
            if (Take(']')) return true;
            do {
                if (!Skip(depth + 1)) return false;
            } while (Take(','));
            return Take(']');
        }
        // A number or true, false, null: the characters they are written with.
        const size_t from = _i;
        while (_i < _s.size() && LiteralChar(_s[_i]))
            ++_i;
        return _i > from;
    }

    // Any value, passed over by its strings and brackets alone: a few megabytes of accessors in about a
    // millisecond. What is inside is left for the JSON reader that reads the text after this scan.
    bool SkipLoose() {
        Space();
        size_t depth = 0;
        const size_t n = _s.size();
        while (_i < n) {
            const bool* stop = depth > 0 ? StopAt.Inside : StopAt.Level;
            while (_i < n && !stop[static_cast<unsigned char>(_s[_i])])
                ++_i;
            if (_i == n) break;
            const char c = _s[_i];
            if (c == '"') {
                std::string_view ignored;
                if (!String(ignored)) return false;
                if (depth == 0) return true;
            } else if (c == '{' || c == '[') {
                ++depth;
                ++_i;
            } else if (c == '}' || c == ']') {
                if (depth == 0) return true;  // the end of the value's container
                ++_i;
                if (--depth == 0) return true;
            } else {
                return true;  // a comma or a space after a plain value
            }
        }
        return false;
    }

    static constexpr int MaxDepth = 256;

    void Space() {
        while (_i < _s.size() && (_s[_i] == ' ' || _s[_i] == '\n' || _s[_i] == '\r' || _s[_i] == '\t'))
            ++_i;
    }

  private:
    std::string_view _s;
    size_t _i = 0;
};

// The "buffers" array, the scan standing on its '['.
bool ReadBuffers(Scan& scan, GlbBuffers& out) {
    if (!scan.Take('[')) return false;
    if (scan.Take(']')) return true;
    do {
        if (out.Count == 0 && scan.Peek('{')) {
            scan.Take('{');
            out.FirstMembersAt = scan.At();
            bool lengthSeen = false;
            if (!scan.Take('}')) {
                do {
                    std::string_view key;
                    if (!scan.String(key) || !scan.Take(':')) return false;
                    if (key == "uri") out.FirstHasUri = true;
                    if (key == "byteLength") {
                        // Named twice, which one counts is the JSON reader's choice, not ours to guess.
                        scan.Space();
                        const size_t at = scan.At();
                        const auto length = lengthSeen ? std::nullopt : scan.WholeNumber();
                        out.FirstByteLength = length;
                        lengthSeen = true;
                        if (length) {
                            out.FirstByteLengthAt = at;
                            out.FirstByteLengthSize = scan.At() - at;
                            continue;
                        }
                    }
                    if (!scan.Skip(2)) return false;
                } while (scan.Take(','));
                if (!scan.Take('}')) return false;
            }
        } else if (!scan.Skip(1)) {
            return false;
        }
        ++out.Count;
    } while (scan.Take(','));
    return scan.Take(']');
}

}  // namespace

std::optional<GlbLayout> GlbLayout::Read(const uint8_t* data, size_t size) {
    if (!data || size < 20 || Le32(data) != Magic || Le32(data + 4) != 2) return std::nullopt;
    const uint64_t length = Le32(data + 8);
    if (length > size) return std::nullopt;
    const uint64_t jsonSize = Le32(data + 12);
    if (Le32(data + 16) != JsonChunk || jsonSize == 0 || 20 + jsonSize > length) return std::nullopt;
    GlbLayout l;
    l.JsonOffset = 20;
    l.JsonSize = static_cast<size_t>(jsonSize);
    const uint64_t binHeader = 20 + jsonSize;
    if (binHeader == length) return l;
    if (binHeader + 8 > length || Le32(data + binHeader + 4) != BinChunk) return std::nullopt;
    const uint64_t binSize = Le32(data + binHeader);
    if (binHeader + 8 + binSize > length) return std::nullopt;
    l.BinOffset = static_cast<size_t>(binHeader + 8);
    l.BinSize = static_cast<size_t>(binSize);
    return l;
}

std::optional<GlbBuffers> GlbBuffers::Find(std::string_view json) {
    Scan scan(json);
    if (!scan.Take('{')) return std::nullopt;
    std::optional<GlbBuffers> found;
    bool images = false;
    if (!scan.Take('}')) {
        do {
            std::string_view key;
            if (!scan.String(key) || !scan.Take(':')) return std::nullopt;
            if (key == "buffers") {
                if (found) return std::nullopt;
                found.emplace();
                if (!ReadBuffers(scan, *found)) return std::nullopt;
            } else {
                if (key == "images") images = true;
                if (!scan.SkipLoose()) return std::nullopt;
            }
        } while (scan.Take(','));
        if (!scan.Take('}')) return std::nullopt;
    }
    if (!scan.End()) return std::nullopt;
    if (found) found->NamesImages = images;
    return found;
}

}  // namespace tommerly::engine
