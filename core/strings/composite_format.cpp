/*
 * Fills numbered placeholders in one pass from left to right, copying other bytes to the output as
 * they are. Each placeholder is parsed in a fixed order: position, optional alignment, optional
 * format part, closing brace. The first error returns nothing at all, so a caller never gets
 * half-filled text.
 */
#include "core/strings/composite_format.h"

#include "core/common/unicode.h"

namespace tommerly::core {
namespace {

// Widths count UTF-16 units, not bytes: "å" is two bytes in UTF-8 but counts as one.
size_t Utf16Length(std::string_view s) {
    return Unicode::ToUtf16(s).size();
}

}  // namespace

std::optional<std::string> CompositeFormat::Apply(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t i = 0;
    const size_t n = format.size();
    auto skipSpaces = [&] {
        while (i < n && format[i] == ' ')
            ++i;
    };
    while (i < n) {
        const char c = format[i];
        if (c == '}') {
            // Doubled braces are looked for only outside a placeholder: in "{0}}}" the first brace
            // closes the placeholder and the other two give one "}".
            if (i + 1 < n && format[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            return std::nullopt;
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        ++i;
        // Position.
        if (i >= n || format[i] < '0' || format[i] > '9') return std::nullopt;
        size_t index = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            index = index * 10 + static_cast<size_t>(format[i] - '0');
            // Checked after each digit, so a long run of digits is refused before the number can
            // overflow.
            if (index > 1'000'000) return std::nullopt;
            ++i;
        }
        skipSpaces();
        // Alignment.
        long width = 0;
        bool left = false;
        if (i < n && format[i] == ',') {
            ++i;
            skipSpaces();
            if (i < n && format[i] == '-') {
                left = true;
                ++i;
            }
            if (i >= n || format[i] < '0' || format[i] > '9') return std::nullopt;
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                width = width * 10 + (format[i] - '0');
                // The same limit also bounds how much padding one placeholder can add.
                if (width > 1'000'000) return std::nullopt;
                ++i;
            }
            skipSpaces();
        }
        // Format part: read up to the closing brace and set aside.
        if (i < n && format[i] == ':') {
            ++i;
            while (i < n && format[i] != '}') {
                if (format[i] == '{') return std::nullopt;
                ++i;
            }
        }
        if (i >= n || format[i] != '}') return std::nullopt;
        ++i;
        if (index >= args.size()) return std::nullopt;
        const std::string& text = args[index].Text();
        const size_t length = width > 0 ? Utf16Length(text) : 0;
        // For "{1,-6}" with "12" the width is 6 and the length 2, so four spaces follow the text.
        // Text longer than the width is kept whole; comparing first keeps the unsigned subtraction
        // from wrapping.
        const size_t pad = static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
        if (!left) out.append(pad, ' ');
        out += text;
        if (left) out.append(pad, ' ');
    }
    return out;
}

}  // namespace tommerly::core
