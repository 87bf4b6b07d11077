#include "core/checking/published_migration_json.h"

#include <nlohmann/json.hpp>

#include "core/common/enum_text.h"

namespace tommerly::core {
namespace {

using Json = nlohmann::json;

bool IsText(const Json& j, const char* key) {
    return j.contains(key) && j[key].is_string();
}

}  // namespace

std::string PublishedMigrationJson::Write(const PublishedMigration& m) {
    Json rows = Json::array();
    for (const auto& r : m.Rows)
        rows.push_back({{"elementId", r.ElementId},
                        {"elementName", r.ElementName},
                        {"was", EnumText::Name(static_cast<int>(r.Was), VerdictNames)},
                        {"carry", EnumText::Name(static_cast<int>(r.Outcome), CarryNames)},
                        {"movedMm", r.MovedMm},
                        {"resized", r.Resized},
                        {"reasonNo", r.ReasonNo},
                        {"decidedBy", r.DecidedBy}});
    const Json j{{"version", m.Version}, {"from", m.From ? Json(*m.From) : Json(nullptr)}, {"rows", rows}};
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<PublishedMigration> PublishedMigrationJson::Parse(std::string_view text) {
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !IsText(j, "version") || !j.contains("rows") ||
        !j["rows"].is_array())
        return std::nullopt;
    PublishedMigration m;
    m.Version = j["version"].get<std::string>();
    if (IsText(j, "from"))
        m.From = j["from"].get<std::string>();
    else if (j.contains("from") && !j["from"].is_null())
        return std::nullopt;
    for (const Json& r : j["rows"]) {
        if (!r.is_object() || !r.contains("elementId") || !r["elementId"].is_number_integer() ||
            !IsText(r, "was") || !IsText(r, "carry") || !IsText(r, "reasonNo"))
            return std::nullopt;
        const auto was = EnumText::Parse(r["was"].get<std::string>(), VerdictNames);
        const auto carry = EnumText::Parse(r["carry"].get<std::string>(), CarryNames);
        if (!was || *was < 0 || *was > 2 || !carry || *carry < 0 || *carry > 4) return std::nullopt;
        MigrationRow row;
        row.ElementId = r["elementId"].get<int32_t>();
        row.ElementName = IsText(r, "elementName") ? r["elementName"].get<std::string>() : "";
        row.Was = static_cast<Verdict>(*was);
        row.Outcome = static_cast<Carry>(*carry);
        row.MovedMm = r.contains("movedMm") && r["movedMm"].is_number() ? r["movedMm"].get<double>() : 0;
        row.Resized = r.contains("resized") && r["resized"].is_boolean() && r["resized"].get<bool>();
        row.ReasonNo = r["reasonNo"].get<std::string>();
        row.DecidedBy = IsText(r, "decidedBy") ? r["decidedBy"].get<std::string>() : "";
        m.Rows.push_back(std::move(row));
    }
    return m;
}

}  // namespace tommerly::core
