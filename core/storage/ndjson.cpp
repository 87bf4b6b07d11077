#include "core/storage/ndjson.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "core/common/date_format.h"
#include "core/common/enum_text.h"
#include "core/common/invariant_number.h"
#include "core/common/unicode.h"

namespace tommerly::core {
namespace {

constexpr std::string_view SendStateNames[] = {"Pending", "Sent", "Failed"};

// A hand-written scanner over one line. It walks UTF-8 bytes but decides everything as the per-UTF-16-unit
// rules would: white space is any Unicode white space, \u escapes are code units (pairs are joined, lone
// halves become U+FFFD), and ill-formed input reads as U+FFFD, as the file's decoder would give it.
class FlatReader {
  public:
    // Holds only a view, so the line must outlive the reader; the object Read returns owns its
    // strings.
    explicit FlatReader(std::string_view s) : _s(s) {}

    // Accepts exactly one object with nothing but white space around it. A key must follow each
    // comma, so {"a":1,} is refused. One reader serves one call, since the position is not reset.
    std::optional<FlatObject> Read() {
        FlatObject f;
        f.Reserve(12);  // both record kinds have nine or ten keys
        SkipWhite();
        if (!Take('{')) return std::nullopt;
        SkipWhite();
        if (!Take('}')) {
            for (;;) {
                SkipWhite();
                std::string key;
                if (!ReadString(key)) return std::nullopt;
                SkipWhite();
                if (!Take(':')) return std::nullopt;
                SkipWhite();
                // Peek does not check bounds, so the end must be ruled out first.
                if (AtEnd()) return std::nullopt;
                FlatObject::Value value;
                if (Peek() == '"') {
                    std::string text;
                    if (!ReadString(text)) return std::nullopt;
                    value = std::move(text);
                } else {
                    // Nested objects and arrays are refused here: a run such as [1 is neither a
                    // literal nor a number. A null leaves the value empty but still records the
                    // key.
                    const std::string_view run = ReadRun();
                    if (run != "null") {
                        if (run != "true" && run != "false" && !InvariantNumber::ParseDouble(run))
                            return std::nullopt;
                        // The number stays as text; Int or Dbl decides later whether it fits the
                        // field.
                        value = std::string(run);
                    }
                }
                f.Set(std::move(key), std::move(value));
                SkipWhite();
                if (AtEnd()) return std::nullopt;
                if (Take(',')) continue;
                if (Take('}')) break;
                return std::nullopt;
            }
        }
        SkipWhite();
        if (!AtEnd()) return std::nullopt;
        return f;
    }

  private:
    bool AtEnd() const { return _i >= _s.size(); }
    // The cast keeps bytes from 0x80 up positive, which the range tests on them rely on. Call only
    // when not at the end.
    unsigned char Peek() const { return static_cast<unsigned char>(_s[_i]); }
    bool Take(char c) {
        if (AtEnd() || _s[_i] != c) return false;
        ++_i;
        return true;
    }

    // Whether a white-space character starts at byte `i`; `next` is set past it.
    bool WhiteAt(size_t i, size_t& next) const {
        const auto b = static_cast<unsigned char>(_s[i]);
        if (b < 0x80) {
            next = i + 1;
            return Unicode::IsAsciiWhiteSpace(static_cast<char>(b));
        }
        // Next moves past the whole character whether or not it is white space, and ReadRun relies
        // on that to step over multi-byte characters without splitting them.
        next = i;
        return Unicode::IsWhiteSpace(Unicode::Next(_s, next));
    }

    void SkipWhite() {
        size_t next;
        while (!AtEnd() && WhiteAt(_i, next))
            _i = next;
    }

    // Up to the first ",", "}" or white space, or the end.
    std::string_view ReadRun() {
        const size_t start = _i;
        size_t next;
        while (!AtEnd()) {
            const unsigned char b = Peek();
            // When the byte is a comma or brace, the test stops before WhiteAt, so next is unset;
            // the loop breaks before using it.
            if (b == ',' || b == '}' || WhiteAt(_i, next)) break;
            _i = next;
        }
        return _s.substr(start, _i - start);
    }

    // Writes U+FFFD for a high half that never got its partner. It has to run before anything else
    // is appended, or the replacement would land after the text that follows it.
    void Flush(std::string& out) {
        if (_pendingHigh) {
            Unicode::Append(out, Unicode::Replacement);
            _pendingHigh = 0;
        }
    }

    void AppendUnit(std::string& out, char16_t u) {
        const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
        if (_pendingHigh && low) {
            Unicode::Append(out,
                            0x10000 + ((static_cast<char32_t>(_pendingHigh) - 0xD800) << 10) + (u - 0xDC00));
            _pendingHigh = 0;
            return;
        }
        // Here the unit does not complete a pair, so a waiting high half is alone. Two high halves
        // in a row give one U+FFFD, and the second then waits.
        Flush(out);
        if (high) {
            _pendingHigh = u;
        } else {
            Unicode::Append(out, u);  // a lone low half becomes U+FFFD there
        }
    }

    // Four characters that read as a hexadecimal number (white space around the digits allowed).
    static std::optional<char16_t> Hex4(std::string_view four) {
        // The caller always passes four characters, so the value is at most 0xFFFF and the cast
        // below loses nothing. Four blanks hold no digits and are refused.
        const std::string_view digits = Unicode::TrimAscii(four);
        if (digits.empty()) return std::nullopt;
        unsigned v = 0;
        for (const char c : digits) {
            unsigned d;
            if (c >= '0' && c <= '9') {
                d = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return std::nullopt;
            }
            v = v * 16 + d;
        }
        return static_cast<char16_t>(v);
    }

    // Decodes a quoted string into out, starting at the opening quote and ending past the closing
    // one. On false, out may hold part of the text and the position is somewhere inside, so the
    // caller must give up the line.
    bool ReadString(std::string& out) {
        if (!Take('"')) return false;
        _pendingHigh = 0;
        const size_t n = _s.size();
        for (;;) {
            // Plain ASCII runs are copied in one go.
            size_t j = _i;
            while (j < n) {
                const auto b = static_cast<unsigned char>(_s[j]);
                // Control characters below 0x20 do not end the run; they are taken as they stand.
                if (b == '"' || b == '\\' || b >= 0x80) break;
                ++j;
            }
            if (j > _i) {
                Flush(out);
                out.append(_s.data() + _i, j - _i);
                _i = j;
            }
            if (AtEnd()) return false;
            const unsigned char b = Peek();
            if (b == '"') {
                Flush(out);
                ++_i;
                return true;
            }
            if (b >= 0x80) {
                Flush(out);
                // Next advances _i itself, so the loop continues without moving it again.
                Unicode::Append(out, Unicode::Next(_s, _i));
                continue;
            }
            // A backslash.
            if (_i + 1 >= n) return false;
            const char e = _s[_i + 1];
            char16_t unit;
            switch (e) {
                case '"':
                case '/':
                case '\\':
                    unit = static_cast<char16_t>(e);
                    break;
                case 'b':
                    unit = 8;
                    break;
                case 'f':
                    unit = 12;
                    break;
                case 'n':
                    unit = '\n';
                    break;
                case 'r':
                    unit = '\r';
                    break;
                case 't':
                    unit = '\t';
                    break;
                case 'u': {
                    // The escape takes six bytes: backslash, u and four digits. It may end exactly
                    // at the end of the line, in which case the missing closing quote fails the
                    // next round.
                    if (_i + 6 > n) return false;
                    const auto v = Hex4(_s.substr(_i + 2, 4));
                    if (!v) return false;
                    AppendUnit(out, *v);
                    _i += 6;
                    // Continues the outer loop and so skips the two-byte step meant for the short
                    // escapes.
                    continue;
                }
                default:
                    return false;
            }
            // Short escapes also go through AppendUnit, so a high half waiting before \n is
            // replaced first.
            AppendUnit(out, unit);
            _i += 2;
        }
    }

    std::string_view _s;
    size_t _i = 0;
    char16_t _pendingHigh = 0;
};

// Moves a value out of the object: absent when the key is missing or null.
std::optional<std::string> Take(FlatObject& f, std::string_view k) {
    FlatObject::Value* v = f.Find(k);
    return v ? std::move(*v) : std::nullopt;
}

// A missing key, a null and text that does not parse all come back as absent; both Parse functions
// then reject the line.
std::optional<DateTimeOffset> DateOf(const FlatObject& f, std::string_view k) {
    const FlatObject::Value* v = f.Find(k);
    if (!v || !*v) return std::nullopt;
    return DateFormat::ParseRoundTrip(**v);
}

// Appends v as the inside of a JSON string. Non-ASCII characters are written as UTF-8 rather than
// escaped, but are decoded and encoded again so that ill-formed bytes are not copied through.
// Quotes, backslashes and control characters are escaped, which keeps a line break in a note from
// splitting the record.
void AppendEscaped(std::string& out, std::string_view v) {
    static constexpr char Hex[] = "0123456789abcdef";
    size_t i = 0;
    const size_t n = v.size();
    while (i < n) {
        size_t j = i;
        while (j < n) {
            const auto b = static_cast<unsigned char>(v[j]);
            if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80) break;
            ++j;
        }
        out.append(v.data() + i, j - i);
        i = j;
        if (i >= n) break;
        const auto b = static_cast<unsigned char>(v[i]);
        if (b >= 0x80) {
            Unicode::Append(out, Unicode::Next(v, i));
            continue;
        }
        switch (b) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += "\\u00";
                out.push_back(Hex[b >> 4]);
                out.push_back(Hex[b & 0xF]);
        }
        ++i;
    }
}

void AppendNumber(std::string& out, double v) {
    // Whole numbers of ordinary size are the common case (ids, attempts, millimetres); their shortest
    // round-trip text is simply the integer.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15 && !(v == 0 && std::signbit(v))) {
        // At most fifteen digits and a sign remain here, so the buffer always suffices and the
        // result needs no error check.
        char buf[24];
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(v));
        out.append(buf, res.ptr);
        return;
    }
    // Handles fractions, large values and negative zero, whose sign would be lost in the integer
    // conversion.
    out += InvariantNumber::RoundTrip(v);
}

}  // namespace

// The key is written without escaping, so it must hold no quote, backslash or control character.
// The comma goes before every member but the first, so none is left hanging at the end.
Ndjson::Writer& Ndjson::Writer::Key(std::string_view k) {
    if (!_first) _text.push_back(',');
    _first = false;
    _text.push_back('"');
    _text.append(k);
    _text += "\":";
    return *this;
}

Ndjson::Writer& Ndjson::Writer::Str(std::string_view k, const std::optional<std::string>& v) {
    // An absent value still writes its key, so each record of a kind has the same keys.
    if (!v) {
        Key(k);
        _text += "null";
        return *this;
    }
    // The explicit view selects the overload that escapes the text.
    return Str(k, std::string_view(*v));
}

Ndjson::Writer& Ndjson::Writer::Str(std::string_view k, std::string_view v) {
    Key(k);
    _text.push_back('"');
    AppendEscaped(_text, v);
    _text.push_back('"');
    return *this;
}

Ndjson::Writer& Ndjson::Writer::Num(std::string_view k, std::optional<double> v) {
    Key(k);
    // JSON has no text for NaN or the infinities; such a value is written as no value.
    if (v && std::isfinite(*v)) {
        AppendNumber(_text, *v);
    } else {
        _text += "null";
    }
    return *this;
}

// Moves the text out, so the writer must not be used afterwards.
std::string Ndjson::Writer::Done() {
    _text.push_back('}');
    return std::move(_text);
}

// The result has no line break; whoever stores it must separate the records.
std::string Ndjson::Line(const Observation& o) {
    Writer w;
    w.Num("elementId", o.ElementId)
        .Str("verdict", EnumText::Name(static_cast<int>(o.Verdict), VerdictNames))
        .Num("measuredMm", o.MeasuredMm)
        .Str("note", o.Note)
        .Str("who", o.Who)
        .Str("at", DateFormat::RoundTrip(o.At))
        .Str("modelVersion", o.ModelVersion)
        .Str("scope", o.Scope)
        .Str("scopeId", o.ScopeId)
        .Str("itemId", o.ItemId);
    return w.Done();
}

// The payload is written as an escaped string even when it holds JSON itself, because the reader
// accepts no nested objects.
std::string Ndjson::Line(const OutboxEntry& e) {
    Writer w;
    w.Str("id", e.Id)
        .Str("kind", e.Kind)
        .Str("payload", e.Payload)
        .Str("projectId", e.ProjectId)
        .Str("modelVersion", e.ModelVersion)
        .Str("createdAt", DateFormat::RoundTrip(e.CreatedAt))
        .Str("state", EnumText::Name(static_cast<int>(e.State), SendStateNames))
        .Num("attempts", e.Attempts)
        .Str("lastError", e.LastError);
    return w.Done();
}

// The verdict and the time are required, and an unknown verdict name rejects the line. Other
// fields may be missing, null or, for the numbers, unreadable without losing the observation.
std::optional<Observation> Ndjson::ParseObservation(std::string_view line) {
    auto f = ReadFlat(line);
    if (!f) return std::nullopt;
    const FlatObject::Value* verdictText = f->Find("verdict");
    if (!verdictText || !*verdictText) return std::nullopt;
    const auto verdict = EnumText::Parse(**verdictText, VerdictNames);
    if (!verdict) return std::nullopt;
    const auto at = DateOf(*f, "at");
    if (!at) return std::nullopt;
    Observation o;
    // A missing, null or unreadable id becomes 0 rather than making the line broken.
    o.ElementId = Int(*f, "elementId").value_or(0);
    o.Verdict = static_cast<Verdict>(*verdict);
    o.MeasuredMm = Dbl(*f, "measuredMm");
    o.Note = Take(*f, "note");
    o.Who = Take(*f, "who");
    o.At = *at;
    o.ModelVersion = Take(*f, "modelVersion");
    o.Scope = Take(*f, "scope");
    o.ScopeId = Take(*f, "scopeId");
    o.ItemId = Take(*f, "itemId");
    return o;
}

// The id must be present and not empty, and the creation time must parse. Other fields have
// fallbacks.
std::optional<OutboxEntry> Ndjson::ParseOutbox(std::string_view line) {
    auto f = ReadFlat(line);
    if (!f) return std::nullopt;
    auto id = Take(*f, "id");
    if (!id || id->empty()) return std::nullopt;
    // A missing or null state means Pending, but an unknown name rejects the entry instead of
    // letting it pass as unsent.
    SendState state = SendState::Pending;
    const FlatObject::Value* stateText = f->Find("state");
    if (stateText && *stateText) {
        const auto member = EnumText::Parse(**stateText, SendStateNames);
        if (!member) return std::nullopt;
        state = static_cast<SendState>(*member);
    }
    const auto createdAt = DateOf(*f, "createdAt");
    if (!createdAt) return std::nullopt;
    OutboxEntry e;
    e.Id = std::move(*id);
    e.Kind = Take(*f, "kind");
    e.Payload = Take(*f, "payload");
    e.ProjectId = Take(*f, "projectId");
    e.ModelVersion = Take(*f, "modelVersion");
    e.CreatedAt = *createdAt;
    e.State = state;
    // A missing or unreadable count starts again from 0.
    e.Attempts = Int(*f, "attempts").value_or(0);
    e.LastError = Take(*f, "lastError");
    return e;
}

void Ndjson::LoadOne(std::string_view line, ObservationLog& into, LoadCount& count) {
    // A blank line, such as one after a final line break, counts as neither loaded nor broken.
    if (Unicode::IsBlank(line)) return;
    auto o = ParseObservation(line);
    // A broken line is only counted, so the caller can go on with the next one.
    if (!o) {
        ++count.Broken;
        return;
    }
    into.Add(std::make_shared<const Observation>(std::move(*o)));
    ++count.Loaded;
}

std::optional<FlatObject> Ndjson::ReadFlat(std::string_view s) {
    return FlatReader(s).Read();
}

// Copies the value and leaves the object intact, unlike Take. A missing key and a null give the
// same result; use Contains to tell them apart.
std::optional<std::string> Ndjson::Get(const FlatObject& f, std::string_view k) {
    const FlatObject::Value* v = f.Find(k);
    return v ? *v : std::nullopt;
}

// Works on the stored text, so a quoted "12" reads the same as a bare 12.
std::optional<int32_t> Ndjson::Int(const FlatObject& f, std::string_view k) {
    const FlatObject::Value* v = f.Find(k);
    if (!v || !*v) return std::nullopt;
    return InvariantNumber::ParseInt32(**v);
}

std::optional<double> Ndjson::Dbl(const FlatObject& f, std::string_view k) {
    const FlatObject::Value* v = f.Find(k);
    if (!v || !*v) return std::nullopt;
    const auto d = InvariantNumber::ParseDouble(**v);
    // A number too large for a double (1e400), or a NaN or infinity spelt out, is no value.
    if (!d || !std::isfinite(*d)) return std::nullopt;
    return d;
}

}  // namespace tommerly::core
