#include "core/model/element_list_reader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/common/unicode.h"

namespace tommerly::core {
namespace {

using Json = nlohmann::json;

// Where the reader stands in the document.
enum class At {
    Start,        // before the top-level array
    List,         // in the array, between records
    Record,       // in a record, expecting a key or its end
    RecordArray,  // in one of a record's number arrays
    Spec,         // in the "spec" object
    SpecArray,    // in "spec"."size"
    End,          // after the array
};

enum class Field {
    None,
    Id,
    Node,
    Kind,
    LabelNo,
    Name,
    Layer,
    Material,
    Dims,
    Centre,
    Min,
    Max,
    Spec,
    Unknown
};
enum class SpecField { None, Family, Type, Mark, Size, Length, Thickness, Cc, Count, Height, Sill, Unknown };

Field RecordField(const std::string& k) {
    if (k == "id") return Field::Id;
    if (k == "node") return Field::Node;
    if (k == "kind") return Field::Kind;
    if (k == "label_no") return Field::LabelNo;
    if (k == "name") return Field::Name;
    if (k == "layer") return Field::Layer;
    if (k == "material") return Field::Material;
    if (k == "dims_mm") return Field::Dims;
    if (k == "centre_mm") return Field::Centre;
    if (k == "min_mm") return Field::Min;
    if (k == "max_mm") return Field::Max;
    if (k == "spec") return Field::Spec;
    return Field::Unknown;
}

SpecField SpecFieldOf(const std::string& k) {
    if (k == "family") return SpecField::Family;
    if (k == "type") return SpecField::Type;
    if (k == "mark") return SpecField::Mark;
    if (k == "size") return SpecField::Size;
    if (k == "length") return SpecField::Length;
    if (k == "thickness") return SpecField::Thickness;
    if (k == "cc") return SpecField::Cc;
    if (k == "count") return SpecField::Count;
    if (k == "height") return SpecField::Height;
    if (k == "sill") return SpecField::Sill;
    return SpecField::Unknown;
}

std::optional<double> Nz(double v) {
    return v == 0 ? std::nullopt : std::optional<double>(v);
}

// Takes the document's events one by one into elements.
class Handler {
  public:
    std::vector<ElementPtr> Elements;

    bool null() { return Scalar(Value::Null); }
    bool boolean(bool) { return Scalar(Value::Other); }
    bool number_integer(int64_t v) { return Number(static_cast<double>(v), true, v); }
    bool number_unsigned(uint64_t v) {
        return Number(static_cast<double>(v), true,
                      v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v));
    }
    bool number_float(double v) { return Number(v, false, 0); }
    bool string(std::string& s) {
        _text = std::move(s);
        return Scalar(Value::Text);
    }

    bool start_object() {
        if (_skip > 0) return ++_skip, true;
        switch (_at) {
            case At::List:
                _current = std::make_shared<Element>();
                _at = At::Record;
                return true;
            case At::Record:
                if (_field == Field::Spec) {
                    _spec = Spec{};
                    _spec->Sill = 0;
                    _at = At::Spec;
                    return true;
                }
                if (_field == Field::Unknown) return ++_skip, true;
                throw Wrong();
            case At::Spec:
                if (_specField == SpecField::Unknown) return ++_skip, true;
                throw WrongSpec();
            case At::RecordArray:
            case At::SpecArray:
                throw NotNumbers();
            default:
                throw Shape();
        }
    }
    bool end_object() {
        if (_skip > 0) return --_skip, true;
        if (_at == At::Spec) {
            _current->Spec = std::move(_spec);
            _spec.reset();
            _at = At::Record;
            _field = Field::None;
            return true;
        }
        // End of a record.
        Elements.push_back(std::move(_current));
        _at = At::List;
        return true;
    }
    bool start_array() {
        if (_skip > 0) return ++_skip, true;
        switch (_at) {
            case At::Start:
                _at = At::List;
                return true;
            case At::List:
                throw std::invalid_argument("every element record must be an object");
            case At::Record:
                if (_field == Field::Dims || _field == Field::Centre || _field == Field::Min ||
                    _field == Field::Max) {
                    _numbers.clear();
                    _at = At::RecordArray;
                    return true;
                }
                if (_field == Field::Unknown) return ++_skip, true;
                throw Wrong();
            case At::Spec:
                if (_specField == SpecField::Size) {
                    _numbers.clear();
                    _at = At::SpecArray;
                    return true;
                }
                if (_specField == SpecField::Unknown) return ++_skip, true;
                throw WrongSpec();
            case At::RecordArray:
            case At::SpecArray:
                throw NotNumbers();
            default:
                throw Shape();
        }
    }
    bool end_array() {
        if (_skip > 0) return --_skip, true;
        switch (_at) {
            case At::List:
                _at = At::End;
                return true;
            case At::RecordArray:
                switch (_field) {
                    case Field::Dims:
                        _current->DimsMm = _numbers;
                        break;
                    case Field::Centre:
                        _current->CentreMm = _numbers;
                        break;
                    case Field::Min:
                        _current->MinMm = _numbers;
                        break;
                    case Field::Max:
                        _current->MaxMm = _numbers;
                        break;
                    default:
                        break;
                }
                _at = At::Record;
                _field = Field::None;
                return true;
            case At::SpecArray:
                _spec->Size = _numbers;
                _at = At::Spec;
                _specField = SpecField::None;
                return true;
            default:
                throw Shape();
        }
    }
    bool key(std::string& k) {
        if (_skip > 0) return true;
        if (_at == At::Record) _field = RecordField(k);
        if (_at == At::Spec) _specField = SpecFieldOf(k);
        _key = std::move(k);
        return true;
    }

  private:
    enum class Value { Null, Text, Number, Other };

    std::invalid_argument NotNumbers() const {
        return std::invalid_argument(fmt::format("\"{}\" must be an array of numbers", _key));
    }
    std::invalid_argument Shape() const {
        return std::invalid_argument("the element list must be a JSON array");
    }
    std::invalid_argument Wrong() const {
        switch (_field) {
            case Field::Id:
                return std::invalid_argument(fmt::format("\"{}\" must be a whole number", _key));
            case Field::Dims:
            case Field::Centre:
            case Field::Min:
            case Field::Max:
                return std::invalid_argument(fmt::format("\"{}\" must be an array of numbers", _key));
            case Field::Spec:
                return std::invalid_argument("\"spec\" must be an object");
            default:
                return std::invalid_argument(fmt::format("\"{}\" must be a text", _key));
        }
    }
    std::invalid_argument WrongSpec() const {
        if (_specField == SpecField::Family || _specField == SpecField::Type || _specField == SpecField::Mark)
            return std::invalid_argument(fmt::format("\"{}\" must be a text", _key));
        if (_specField == SpecField::Size)
            return std::invalid_argument(fmt::format("\"{}\" must be an array of numbers", _key));
        return std::invalid_argument(fmt::format("\"{}\" must be a number", _key));
    }

    bool Number(double d, bool integral, int64_t whole) {
        if (_skip > 0) return true;
        if (_at == At::RecordArray || _at == At::SpecArray) {
            _numbers.push_back(d);
            return true;
        }
        if (_at == At::Record && _field == Field::Id) {
            if (!integral && d != std::floor(d)) throw Wrong();
            if (integral ? (whole < INT32_MIN || whole > INT32_MAX) : (d < INT32_MIN || d > INT32_MAX))
                throw std::invalid_argument(fmt::format("\"{}\" is outside the 32-bit range", _key));
            _current->Id = static_cast<int32_t>(integral ? whole : static_cast<int64_t>(d));
            return true;
        }
        if (_at == At::Spec) {
            switch (_specField) {
                case SpecField::Length:
                    _spec->Length = Nz(d);
                    return true;
                case SpecField::Thickness:
                    _spec->Thickness = Nz(d);
                    return true;
                case SpecField::Cc:
                    _spec->Cc = Nz(d);
                    return true;
                case SpecField::Count:
                    _spec->Count = Nz(d);
                    return true;
                case SpecField::Height:
                    _spec->Height = Nz(d);
                    return true;
                case SpecField::Sill:
                    _spec->Sill = d;
                    return true;
                case SpecField::Unknown:
                    return true;
                default:
                    throw WrongSpec();
            }
        }
        return Scalar(Value::Number);
    }

    // The record's text member that the current key names, or none.
    std::string* RecordText() const {
        Element& e = *_current;
        switch (_field) {
            case Field::Node:
                return &e.Node;
            case Field::Kind:
                return &e.Kind;
            case Field::LabelNo:
                return &e.LabelNo;
            case Field::Name:
                return &e.Name;
            case Field::Layer:
                return &e.Layer;
            case Field::Material:
                return &e.Material;
            default:
                return nullptr;
        }
    }

    bool Scalar(Value v) {
        if (_skip > 0) return true;
        switch (_at) {
            case At::Start:
            case At::End:
                throw Shape();
            case At::List:
                throw std::invalid_argument("every element record must be an object");
            case At::RecordArray:
            case At::SpecArray:
                throw NotNumbers();
            case At::Record: {
                if (_field == Field::Unknown || v == Value::Null) return true;
                std::string* into = RecordText();
                if (!into) throw Wrong();
                if (v != Value::Text) throw Wrong();
                *into = std::move(_text);
                return true;
            }
            case At::Spec: {
                if (_specField == SpecField::Unknown || v == Value::Null) return true;
                std::string* into = _specField == SpecField::Family ? &_spec->Family
                                    : _specField == SpecField::Type ? &_spec->Type
                                    : _specField == SpecField::Mark ? &_spec->Mark
                                                                    : nullptr;
                if (!into || v != Value::Text) throw WrongSpec();
                *into = std::move(_text);
                return true;
            }
        }
        return true;
    }

    At _at = At::Start;
    Field _field = Field::None;
    SpecField _specField = SpecField::None;
    int _skip = 0;  // depth inside a value that is ignored
    std::string _key, _text;
    std::vector<double> _numbers;
    std::shared_ptr<Element> _current;
    std::optional<Spec> _spec;
};

// Strict JSON (RFC 8259) read from well-formed UTF-8 and handed to the handler event by event. The element
// list of a large model is megabytes of pretty-printed numbers, where a general reader that keeps every byte
// of a token for its messages spends most of its time; this one copies only the texts it hands over, reads
// numbers where they lie, and keeps its nesting on a stack of its own (deep nesting costs no call stack).
class Scanner {
  public:
    Scanner(std::string_view text, Handler& h) : _text(text), _h(h) {}

    void Run() {
        bool value = true;  // a value comes next
        for (;;) {
            SkipSpace();
            if (value) {
                value = false;
                const char c = Next("a value");
                if (c == '{') {
                    _h.start_object();
                    SkipSpace();
                    if (Peek() == '}') {
                        ++_at;
                        _h.end_object();
                    } else {
                        _open.push_back('{');
                        Key();
                        value = true;
                    }
                } else if (c == '[') {
                    _h.start_array();
                    SkipSpace();
                    if (Peek() == ']') {
                        ++_at;
                        _h.end_array();
                    } else {
                        _open.push_back('[');
                        value = true;
                    }
                } else {
                    Scalar(c);
                }
                continue;
            }
            if (_open.empty()) break;
            const char open = _open.back();
            const char c = Next(open == '[' ? "',' or ']'" : "',' or '}'");
            if (c == ',') {
                if (open == '{') {
                    SkipSpace();
                    Key();
                }
                value = true;
            } else if (c == (open == '[' ? ']' : '}')) {
                _open.pop_back();
                if (open == '[')
                    _h.end_array();
                else
                    _h.end_object();
            } else {
                --_at;
                Fail(open == '[' ? "expected ',' or ']'" : "expected ',' or '}'");
            }
        }
        if (_at < _text.size()) Fail("expected the end of the text");
    }

  private:
    [[noreturn]] void Fail(std::string_view what) const {
        throw std::invalid_argument(fmt::format("parse error at byte {}: {}", _at, what));
    }
    char Peek() const { return _at < _text.size() ? _text[_at] : '\0'; }
    char Next(std::string_view expected) {
        if (_at >= _text.size()) Fail(fmt::format("the text ends where {} should be", expected));
        return _text[_at++];
    }
    void SkipSpace() {
        while (_at < _text.size()) {
            const char c = _text[_at];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++_at;
        }
    }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    void Key() {
        if (Next("a key") != '"') {
            --_at;
            Fail("expected a key in quotes");
        }
        std::string k = String();
        SkipSpace();
        if (Next("':'") != ':') {
            --_at;
            Fail("expected ':'");
        }
        _h.key(k);
    }

    void Literal(std::string_view rest) {
        if (_text.substr(_at, rest.size()) != rest) Fail("an unknown word");
        _at += rest.size();
    }

    void Scalar(char c) {
        switch (c) {
            case '"': {
                std::string s = String();
                _h.string(s);
                return;
            }
            case 't':
                Literal("rue");
                _h.boolean(true);
                return;
            case 'f':
                Literal("alse");
                _h.boolean(false);
                return;
            case 'n':
                Literal("ull");
                _h.null();
                return;
            default:
                if (c == '-' || Digit(c)) return Number(_at - 1);
                --_at;
                Fail("expected a value");
        }
    }

    void Number(size_t start) {
        const size_t n = _text.size();
        size_t i = start;
        const bool negative = _text[i] == '-';
        if (negative) ++i;
        auto digits = [&] {
            if (i >= n || !Digit(_text[i])) {
                _at = i;
                Fail("a number needs digits here");
            }
            while (i < n && Digit(_text[i]))
                ++i;
        };
        if (i < n && _text[i] == '0')
            ++i;
        else
            digits();
        bool whole = true;
        if (i < n && _text[i] == '.') {
            whole = false;
            ++i;
            digits();
        }
        if (i < n && (_text[i] == 'e' || _text[i] == 'E')) {
            whole = false;
            ++i;
            if (i < n && (_text[i] == '+' || _text[i] == '-')) ++i;
            digits();
        }
        _at = i;
        const char* first = _text.data() + start;
        const char* last = _text.data() + i;
        // Whole numbers as whole numbers while they fit 64 bits; the rest, and those, as doubles.
        if (whole && negative) {
            int64_t v = 0;
            if (std::from_chars(first, last, v).ec == std::errc{}) {
                _h.number_integer(v);
                return;
            }
        } else if (whole) {
            uint64_t v = 0;
            if (std::from_chars(first, last, v).ec == std::errc{}) {
                _h.number_unsigned(v);
                return;
            }
        }
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
        double d = 0;
        if (std::from_chars(first, last, d).ec == std::errc{}) {
            _h.number_float(d);
            return;
        }
#endif
        // Beyond a double's range, or a standard library without a reader of doubles (the phone build's):
        // read as the JSON library reads it (too small is zero, too large refused).
        try {
            _h.number_float(Json::parse(std::string_view(first, size_t(last - first))).get<double>());
        } catch (const Json::exception& e) {
            _at = start;
            Fail(Unicode::ToWellFormed(e.what()));
        }
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // The four hex digits after "\u".
    uint32_t Hex4() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = _at < _text.size() ? HexDigit(_text[_at]) : -1;
            if (d < 0) Fail("\\u needs four hex digits");
            v = v * 16 + uint32_t(d);
            ++_at;
        }
        return v;
    }
    static void AppendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // The text of a string whose opening quote was read; the text is well-formed UTF-8 already.
    std::string String() {
        std::string out;
        const size_t n = _text.size();
        for (;;) {
            size_t j = _at;
            while (j < n && _text[j] != '"' && _text[j] != '\\' &&
                   static_cast<unsigned char>(_text[j]) >= 0x20)
                ++j;
            out.append(_text.data() + _at, j - _at);
            _at = j;
            if (j >= n) Fail("a text without its closing quote");
            const char c = _text[_at++];
            if (c == '"') return out;
            if (c != '\\') {
                --_at;
                Fail("a control character inside a text");
            }
            const char e = Next("an escape");
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    uint32_t cp = Hex4();
                    if (cp >= 0xDC00 && cp <= 0xDFFF) Fail("a low surrogate without its high one");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (_text.substr(_at, 2) != "\\u") Fail("a high surrogate without its low one");
                        _at += 2;
                        const uint32_t low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF) Fail("a high surrogate without its low one");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    --_at;
                    Fail("an unknown escape");
            }
        }
    }

    std::string_view _text;
    Handler& _h;
    size_t _at = 0;
    std::vector<char> _open;  // '[' or '{' for every container the reader is in
};

}  // namespace

std::vector<ElementPtr> ElementListReader::Read(std::string_view text) {
    Handler h;
    // The package text is UTF-8, read as any decoder would: an ill-formed byte is U+FFFD, not the end of
    // the model. Well-formed text, the usual case, is not copied.
    if (Unicode::IsWellFormed(text)) {
        Scanner(text, h).Run();
    } else {
        const std::string wellFormed = Unicode::ToWellFormed(text);
        Scanner(wellFormed, h).Run();
    }
    return std::move(h.Elements);
}

}  // namespace tommerly::core
