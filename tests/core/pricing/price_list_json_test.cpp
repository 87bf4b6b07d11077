/*
 * Checks how a price list is read from JSON and written back. Parse returns either a List or an
 * Error text, and ToJson writes a list in one fixed layout. Reading is lenient about missing keys,
 * unknown keys and unknown enum names, but strict about syntax and value types. Writing is
 * expected to be stable, so text from ToJson parses and writes out again byte for byte, and the
 * packaged asset is held to that same form.
 */
#include "core/pricing/price_list_json.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace tommerly::core {
namespace {

// Binary mode keeps line endings as they are, which the byte comparison with ToJson needs. A file
// that cannot be opened gives an empty string, and Parse refuses that.
std::string ReadAsset(const char* name) {
    std::ifstream in(std::string(TOMMERLY_ASSETS_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PriceListJson, ReadsWithDefaultsAnyCaseEnumsAndNumbers) {
    // The five options mix the accepted forms of an enum: a name in any letter case, a number, and
    // a number inside quotes. The unknown key "extra" holds nested values that must be skipped.
    const auto r = PriceListJson::Parse(R"({
        "id": "p1", "version": "2026.1", "extra": [1, {"x": 2}],
        "options": [
            {"id": "a", "groupId": "g", "labelNo": "Kledning", "quantity": "veggarealm2", "kind": "perenhet",
             "amount": 349.50, "guestVisible": true},
            {"id": "b", "kind": 2, "quantity": 5, "amount": 10, "percentOfGroupId": "g", "isStandard": false},
            {"id": "c", "kind": "Rabatt", "quantity": "Gulv", "amount": null},
            {"id": "d", "kind": " FAST ", "quantity": "3", "amount": 12345678901234567890},
            {"id": "e", "kind": 9, "quantity": -1, "amount": 1.5e-3}
        ]})");
    ASSERT_TRUE(r.List.has_value()) << r.Error;
    const PriceList& l = *r.List;
    EXPECT_EQ(l.Id, "p1");
    EXPECT_EQ(l.BusinessId, "");
    EXPECT_EQ(l.Version, "2026.1");
    // With both dates missing the list is valid for all time, and a missing rate becomes 25 %.
    EXPECT_EQ(l.ValidFrom, DateTimeOffset::MinValue());
    EXPECT_EQ(l.ValidTo, DateTimeOffset::MaxValue());
    EXPECT_EQ(l.MvaRate, *Decimal::Parse("0.25"));
    EXPECT_EQ(l.BasePriceExMva, Decimal());
    ASSERT_EQ(l.Options.size(), 5u);
    const TilvalgOption& a = l.Options[0];
    EXPECT_EQ(a.Kind, PriceKind::PerEnhet);
    EXPECT_EQ(a.Quantity, Quantity::VeggArealM2);
    // Trailing zeros are not kept: 349.50 in the file comes out as 349.5.
    EXPECT_EQ(a.Amount.ToString(), "349.5");
    EXPECT_TRUE(a.GuestVisible);
    EXPECT_FALSE(a.IsStandard);
    const TilvalgOption& b = l.Options[1];
    // Enum numbers follow the declared values, so 2 reads as Prosent and 5 as AntallDorer.
    EXPECT_EQ(b.Kind, PriceKind::Prosent);
    EXPECT_EQ(b.Quantity, Quantity::AntallDorer);
    EXPECT_EQ(b.PercentOfGroupId, "g");
    EXPECT_FALSE(b.GuestVisible);  // a missing key is false: hidden from customers
    EXPECT_EQ(b.LabelNo, "");
    // An unknown name falls back to Fast or None and does not refuse the file; a null amount
    // counts as zero.
    EXPECT_EQ(l.Options[2].Kind, PriceKind::Fast);
    EXPECT_EQ(l.Options[2].Quantity, Quantity::None);
    EXPECT_EQ(l.Options[2].Amount, Decimal());
    EXPECT_EQ(l.Options[3].Kind, PriceKind::Fast);
    EXPECT_EQ(l.Options[3].Quantity, Quantity::TakArealM2);
    EXPECT_EQ(l.Options[3].Amount.ToString(), "12345678901234567890");  // exact, not through a double
    // Numbers outside the enum, here 9 and -1, take the same fallback as unknown names.
    EXPECT_EQ(l.Options[4].Kind, PriceKind::Fast);
    EXPECT_EQ(l.Options[4].Quantity, Quantity::None);
    EXPECT_EQ(l.Options[4].Amount.ToString(), "0.0015");
    EXPECT_EQ(PriceListJson::Parse("{}").List->Options.size(), 0u);
    // A leading UTF-8 byte order mark is skipped, and a null options value reads as an empty list.
    EXPECT_EQ(PriceListJson::Parse("\xEF\xBB\xBF{\"options\":null}").List->Options.size(), 0u);
}

TEST(PriceListJson, RefusesMalformedFilesWithAReason) {
    // Apart from broken syntax, these are values of the wrong type, an amount too large for
    // Decimal, and a byte that is not valid UTF-8. An unknown enum name is tolerated, but true as
    // a kind is neither a name nor a number.
    const char* bad[] = {
        "",
        "not json",
        "[]",
        "\"text\"",
        "{\"id\": 5}",
        "{\"options\": {}}",
        "{\"options\": [1]}",
        "{\"options\": [{\"amount\": \"100\"}]}",
        "{\"options\": [{\"guestVisible\": \"yes\"}]}",
        "{\"options\": [{\"kind\": true}]}",
        "{\"options\": [{\"amount\": 1e40}]}",
        "{\"id\": \"a\",}",
        "{\"id\": \"\xFF\"}",
    };
    for (const char* text : bad) {
        const auto r = PriceListJson::Parse(text);
        EXPECT_FALSE(r.List.has_value()) << text;
        EXPECT_FALSE(r.Error.empty()) << text;
    }
    // The message counts options from 1, so the entry at index 0 is "option 1".
    EXPECT_EQ(PriceListJson::Parse("{\"options\": [{\"amount\": \"100\"}]}").Error,
              "option 1: \"amount\" must be a number");
}

TEST(PriceListJson, WritesEveryKeyInOrderAndReadsBack) {
    PriceList l;
    l.Id = "p";
    l.BusinessId = "dev-firma";
    l.Version = "v";
    TilvalgOption o;
    o.Id = "a";
    o.GroupId = "g";
    o.LabelNo = "Dør \"hoved\"";
    o.Kind = PriceKind::PerEnhet;
    o.Quantity = Quantity::AntallDorer;
    o.Amount = *Decimal::Parse("349.50");
    o.GuestVisible = false;
    // push_back copies, so o is reused below and option b keeps the group and label of a.
    l.Options.push_back(o);
    o.Id = "b";
    o.Kind = PriceKind::Fast;
    o.Quantity = Quantity::None;
    o.Amount = Decimal(50'000);
    o.IsStandard = true;
    l.Options.push_back(o);
    const std::string text = PriceListJson::ToJson(l);
    // The dates and the rate are left at their defaults here, and just these four keys come before
    // the options.
    EXPECT_EQ(text.substr(0, text.find("\"options\"")),
              "{\n  \"id\": \"p\",\n  \"businessId\": \"dev-firma\",\n  \"version\": \"v\",\n  "
              "\"basePriceExMva\": 0,\n  ");
    // Quotes inside a label are escaped while ø is written as plain UTF-8. Fields left empty or
    // false are still written out.
    EXPECT_NE(
        text.find(
            "    {\n      \"id\": \"a\",\n      \"groupId\": \"g\",\n      \"labelNo\": \"Dør "
            "\\\"hoved\\\"\",\n"
            "      \"quantity\": \"AntallDorer\",\n      \"kind\": \"PerEnhet\",\n"
            "      \"percentOfGroupId\": \"\",\n      \"amount\": 349.5,\n      \"isStandard\": false,\n"
            "      \"guestVisible\": false\n    }"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\"amount\": 50000,"), std::string::npos) << text;
    const auto back = PriceListJson::Parse(text);
    ASSERT_TRUE(back.List.has_value()) << back.Error;
    // Comparing the two texts covers every written field at once, so a value lost in reading shows
    // up here.
    EXPECT_EQ(PriceListJson::ToJson(*back.List), text);
    EXPECT_EQ(back.List->Options[0].Amount, *Decimal::Parse("349.5"));
}

TEST(PriceListJson, SavingAFileWithoutGuestVisibleWritesFalse) {
    const auto r = PriceListJson::Parse(R"({"options":[{"id":"a"},{"id":"b","guestVisible":true}]})");
    ASSERT_TRUE(r.List.has_value());
    const std::string text = PriceListJson::ToJson(*r.List);
    EXPECT_NE(text.find("\"id\": \"a\",\n      \"groupId\": \"\""), std::string::npos) << text;
    // Option a stands first and had no such key, so the first false in the text must come before
    // the true of option b.
    const auto first = text.find("\"guestVisible\": false");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(first, text.find("\"guestVisible\": true"));
}

TEST(PriceListJson, PackagedListIsCanonicalAndBelievable) {
    const std::string text = ReadAsset("tilvalg.json");
    const auto r = PriceListJson::Parse(text);
    ASSERT_TRUE(r.List.has_value()) << r.Error;
    const PriceList& l = *r.List;
    // An edit to the asset by hand must keep the writer's indentation, key order and number form,
    // for example 349.5 and not 349.50.
    EXPECT_EQ(PriceListJson::ToJson(l), text);  // written the way the app would write it
    EXPECT_EQ(l.BasePriceExMva, Decimal(3400000));
    EXPECT_EQ(l.BusinessId, "dev-firma");
    std::set<std::string> ids;
    std::set<PriceKind> kinds;
    std::set<Quantity> quantities;
    int standard = 0, hidden = 0;
    for (const auto& o : l.Options) {
        // insert reports false in second when the id is already in the set, which is how a repeat
        // is found.
        EXPECT_TRUE(ids.insert(o.Id).second) << "repeated id " << o.Id;
        EXPECT_FALSE(o.LabelNo.empty()) << o.Id;
        kinds.insert(o.Kind);
        // Units are collected from per-unit options alone, since the quantity of the other kinds
        // does not affect their price.
        if (o.Kind == PriceKind::PerEnhet) quantities.insert(o.Quantity);
        // A percentage must lie strictly between 0 and 30. If it names a group, some option must
        // belong to that group, or the percentage would have no lines to work on and come to zero.
        if (o.Kind == PriceKind::Prosent) {
            EXPECT_GT(o.Amount, Decimal());
            EXPECT_LT(o.Amount, Decimal(30));
            if (!o.PercentOfGroupId.empty()) {
                bool groupExists = false;
                for (const auto& other : l.Options)
                    groupExists = groupExists || other.GroupId == o.PercentOfGroupId;
                EXPECT_TRUE(groupExists) << o.Id;
            }
        }
        standard += o.IsStandard ? 1 : 0;
        hidden += o.GuestVisible ? 0 : 1;
    }
    EXPECT_EQ(kinds.size(), 3u);
    // Each quantity that can be taken from the model needs at least one per-unit option. Floor
    // area is left out because the model never yields it.
    for (const Quantity q :
         {Quantity::VeggArealM2, Quantity::TakArealM2, Quantity::AntallVinduer, Quantity::AntallDorer})
        EXPECT_TRUE(quantities.contains(q)) << static_cast<int>(q);
    EXPECT_GE(standard, 1);
    EXPECT_GE(hidden, 1);
}

}  // namespace
}  // namespace tommerly::core
