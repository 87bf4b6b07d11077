/*
 * Converts between the price list's JSON text and PriceList. Reading goes through small typed
 * readers that take an absent or null key as empty and throw Refused for a wrong type. Parse turns
 * those throws into its Error, so the caller gets a whole list or none. Writing sets the keys in a
 * fixed order and takes enum names from the same tables that reading uses.
 */
#include "core/pricing/price_list_json.h"

#include <nlohmann/json.hpp>

#include <span>
#include <stdexcept>

#include "core/common/enum_text.h"

namespace tommerly::core {
namespace {

using Json = nlohmann::json;

// A name's position is its enum value: reading casts the index to Quantity and writing looks the
// name up by it, so the order must follow the enum.
constexpr std::string_view QuantityNames[] = {"None",       "VeggArealM2",   "GulvArealM2",
                                              "TakArealM2", "AntallVinduer", "AntallDorer"};
// Bound to PriceKind in the same way; index 2 must stay Prosent.
constexpr std::string_view KindNames[] = {"Fast", "PerEnhet", "Prosent"};

// A refusal with the place in the file it concerns.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Treats an explicit null like a missing key, so the readers below have a single empty case. The
// pointer refers into obj and must not outlive it.
const Json* Member(const Json& obj, const char* key) {
    const auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}

std::string Text(const Json& obj, const char* key, const std::string& where) {
    const Json* v = Member(obj, key);
    if (!v) return "";
    if (!v->is_string()) throw Refused(where + "\"" + key + "\" must be text");
    return v->get<std::string>();
}

bool Flag(const Json& obj, const char* key, const std::string& where) {
    const Json* v = Member(obj, key);
    if (!v) return false;
    if (!v->is_boolean()) throw Refused(where + "\"" + key + "\" must be true or false");
    return v->get<bool>();
}

Decimal Amount(const Json& obj, const char* key, const std::string& where) {
    const Json* v = Member(obj, key);
    if (!v) return Decimal();
    try {
        // Tested first because is_number_integer also holds for unsigned values, and one above
        // INT64_MAX would not fit the signed read.
        if (v->is_number_unsigned()) return Decimal(v->get<uint64_t>());
        if (v->is_number_integer()) return Decimal(v->get<int64_t>());
        if (v->is_number_float()) return Decimal::FromDouble(v->get<double>());
    } catch (const std::overflow_error&) {
        // Parse does not catch overflow_error, so it is turned into a refusal that names the key.
        throw Refused(where + "\"" + key + "\" is too large");
    }
    throw Refused(where + "\"" + key + "\" must be a number");
}

// A member name in any letter case or a member's number; anything else gives the first member.
int Member(const Json& obj, const char* key, std::span<const std::string_view> names,
           const std::string& where) {
    const Json* v = Member(obj, key);
    if (!v) return 0;
    if (v->is_number_integer()) {
        const auto n = v->get<int64_t>();
        // The range is checked before narrowing to int: with three names, 2 stays 2, while 3 and
        // -1 give 0.
        return n >= 0 && n < static_cast<int64_t>(names.size()) ? static_cast<int>(n) : 0;
    }
    // A number such as 1.5 matches no member and falls back to the first instead of refusing the
    // list.
    if (v->is_number()) return 0;
    if (!v->is_string()) throw Refused(where + "\"" + key + "\" must be a member name");
    // An unknown word also becomes 0, so a misspelt kind is read as Fast without an error.
    return EnumText::ParseIgnoringAsciiCase(v->get<std::string>(), names).value_or(0);
}

// The where prefix goes into every refusal raised for this option, so the message tells which
// entry is wrong.
TilvalgOption ReadOption(const Json& o, const std::string& where) {
    if (!o.is_object()) throw Refused(where + "must be an object");
    TilvalgOption option;
    option.Id = Text(o, "id", where);
    option.GroupId = Text(o, "groupId", where);
    option.LabelNo = Text(o, "labelNo", where);
    option.Quantity = static_cast<Quantity>(Member(o, "quantity", QuantityNames, where));
    option.Kind = static_cast<PriceKind>(Member(o, "kind", KindNames, where));
    option.PercentOfGroupId = Text(o, "percentOfGroupId", where);
    option.Amount = Amount(o, "amount", where);
    option.IsStandard = Flag(o, "isStandard", where);
    option.GuestVisible = Flag(o, "guestVisible", where);
    return option;
}

}  // namespace

PriceListJson::ReadResult PriceListJson::Parse(std::string_view text) {
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        return {std::nullopt, e.what()};
    }
    if (!root.is_object()) return {std::nullopt, "the price list must be a JSON object"};
    try {
        PriceList list;
        list.Id = Text(root, "id", "");
        list.BusinessId = Text(root, "businessId", "");
        list.Version = Text(root, "version", "");
        // Without this key the base stays 0, which GuestView takes as having no estimate to show.
        list.BasePriceExMva = Amount(root, "basePriceExMva", "");
        if (const Json* options = Member(root, "options")) {
            if (!options->is_array()) throw Refused("\"options\" must be a list");
            // Counts from 1 in messages: a bad amount in the third entry reads: option 3: "amount"
            // must be a number.
            for (size_t i = 0; i < options->size(); ++i)
                list.Options.push_back(ReadOption((*options)[i], "option " + std::to_string(i + 1) + ": "));
        }
        return {std::move(list), ""};
    } catch (const Refused& e) {
        // One bad option discards the options already read, since the list is returned only when
        // complete.
        return {std::nullopt, e.what()};
    } catch (const Json::exception& e) {
        return {std::nullopt, e.what()};
    }
}

namespace {
// Whole amounts stay integers in the file; others go through double, as the format has it.
nlohmann::ordered_json AmountJson(const Decimal& v) {
    // Rounding leaves a whole amount unchanged: 350 is written as an integer, while 12.5 differs
    // from its rounded value and goes out as a double.
    const bool whole = v.Round(0, MidpointRounding::ToEven) == v;
    // The strict bounds keep ToInt64 within its range; whole amounts at or beyond them are written
    // as doubles.
    if (whole && v < Decimal(INT64_MAX) && v > Decimal(INT64_MIN)) return v.ToInt64();
    return v.ToDouble();
}
}  // namespace

std::string PriceListJson::ToJson(const PriceList& list) {
    // ordered_json keeps insertion order, where plain json would sort the keys, so the order of
    // these assignments is the order in the file.
    nlohmann::ordered_json root;
    root["id"] = list.Id;
    root["businessId"] = list.BusinessId;
    root["version"] = list.Version;
    root["basePriceExMva"] = AmountJson(list.BasePriceExMva);
    nlohmann::ordered_json options = nlohmann::ordered_json::array();
    for (const auto& o : list.Options) {
        nlohmann::ordered_json j;
        j["id"] = o.Id;
        j["groupId"] = o.GroupId;
        j["labelNo"] = o.LabelNo;
        j["quantity"] = EnumText::Name(static_cast<int>(o.Quantity), QuantityNames);
        j["kind"] = EnumText::Name(static_cast<int>(o.Kind), KindNames);
        j["percentOfGroupId"] = o.PercentOfGroupId;
        j["amount"] = AmountJson(o.Amount);
        j["isStandard"] = o.IsStandard;
        j["guestVisible"] = o.GuestVisible;
        options.push_back(std::move(j));
    }
    root["options"] = std::move(options);
    // The replace handler writes a substitute character for invalid UTF-8, where the default would
    // throw. The false argument leaves Norwegian letters unescaped.
    return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tommerly::core
