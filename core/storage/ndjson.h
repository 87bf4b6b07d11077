#pragma once

#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>

#include "core/checking/observation.h"
#include "core/checking/observation_log.h"
#include "core/storage/flat_object.h"
#include "core/storage/outbox_entry.h"

namespace tommerly::core {

// The two on-disk line formats, one flat JSON object per line: the observation line of a project's log
// (also the payload of an outbox entry) and the outbox line. The writer emits every field in a fixed order
// with no spaces; the reader takes any order, extra keys and white space, and refuses a whole line at the
// first thing it does not understand. Nothing here throws on bad input.
class Ndjson {
  public:
    struct LoadCount {
        int Loaded = 0;
        int Broken = 0;
        bool operator==(const LoadCount&) const = default;
    };

    static std::string Line(const Observation& o);
    static std::optional<Observation> ParseObservation(std::string_view line);
    static std::string Line(const OutboxEntry& e);
    static std::optional<OutboxEntry> ParseOutbox(std::string_view line);

    // Adds every good observation line to `into`, in order; blank lines are skipped and not counted.
    template <std::ranges::input_range Lines>
    static LoadCount Load(const Lines& lines, ObservationLog& into) {
        LoadCount count;
        for (const auto& line : lines)
            LoadOne(std::string_view(line), into, count);
        return count;
    }

    // The members of one flat object (values are strings, numbers, true, false or null), or absent when `s`
    // is anything else. White space is any Unicode white space.
    static std::optional<FlatObject> ReadFlat(std::string_view s);
    // The value text of `k`; absent when the key is missing or its value is null.
    static std::optional<std::string> Get(const FlatObject& f, std::string_view k);
    // Integer style (optional sign and white space, no point); absent when missing, null or unparsable.
    static std::optional<int32_t> Int(const FlatObject& f, std::string_view k);
    // Float style; absent when missing, null, unparsable or not finite.
    static std::optional<double> Dbl(const FlatObject& f, std::string_view k);

    // Builds one line. Keys are fixed identifiers and go out unescaped; string values are escaped per
    // UTF-16 code unit: \t \n \r \" \\ by name, other units below 32 as \u00xx, everything else as it is.
    class Writer {
      public:
        Writer() : _text("{") {}
        Writer& Key(std::string_view k);
        Writer& Str(std::string_view k, const std::optional<std::string>& v);
        Writer& Str(std::string_view k, std::string_view v);
        Writer& Str(std::string_view k, const std::string& v) { return Str(k, std::string_view(v)); }
        Writer& Str(std::string_view k, const char* v) { return Str(k, std::string_view(v)); }
        // The shortest text that reads back as the same double; null without a value and for NaN and the
        // infinities, which JSON cannot hold.
        Writer& Num(std::string_view k, std::optional<double> v);
        std::string Done();

      private:
        std::string _text;
        bool _first = true;
    };

  private:
    static void LoadOne(std::string_view line, ObservationLog& into, LoadCount& count);
};

}  // namespace tommerly::core
