#include "core/model/element_list_reader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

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

class Handler : public nlohmann::json_sax<Json> {
  public:
    std::vector<ElementPtr> Elements;

    bool null() override { return Scalar(Value::Null); }
    bool boolean(bool) override { return Scalar(Value::Other); }
    bool number_integer(number_integer_t v) override { return Number(static_cast<double>(v), true, v); }
    bool number_unsigned(number_unsigned_t v) override {
        return Number(static_cast<double>(v), true,
                      v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v));
    }
    bool number_float(number_float_t v, const string_t&) override { return Number(v, false, 0); }
    bool string(string_t& s) override {
        _text = std::move(s);
        return Scalar(Value::Text);
    }
    bool binary(binary_t&) override { return Scalar(Value::Other); }

    bool start_object(std::size_t) override {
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
    bool end_object() override {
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
    bool start_array(std::size_t) override {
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
    bool end_array() override {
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
    bool key(string_t& k) override {
        if (_skip > 0) return true;
        if (_at == At::Record) _field = RecordField(k);
        if (_at == At::Spec) _specField = SpecFieldOf(k);
        _key = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // The message quotes the bytes last read, which may stop inside a character.
        throw std::invalid_argument(Unicode::ToWellFormed(e.what()));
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

}  // namespace

std::vector<ElementPtr> ElementListReader::Read(std::string_view text) {
    Handler h;
    // The package text is UTF-8, read as any decoder would: an ill-formed byte is U+FFFD, not the end of
    // the model. Well-formed text, the usual case, is not copied.
    if (Unicode::IsWellFormed(text)) {
        Json::sax_parse(text, &h);
    } else {
        Json::sax_parse(Unicode::ToWellFormed(text), &h);
    }
    return std::move(h.Elements);
}

}  // namespace tommerly::core
