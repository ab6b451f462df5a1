// What the scene description's types do beyond holding values.
#include "engine/scene_desc.h"

#include <algorithm>
#include <sstream>

namespace torii {

namespace {

// The length of the UTF-8 sequence at TEXT[AT], or 0 when it is not one
// (cut short, overlong, a surrogate, or past U+10FFFF).
std::size_t utf8Length(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(at);
    std::size_t n = b < 0x80 ? 1 : (b & 0xe0) == 0xc0 ? 2 : (b & 0xf0) == 0xe0 ? 3 : (b & 0xf8) == 0xf0 ? 4 : 0;
    if (n == 0 || at + n > text.size()) return 0;
    char32_t c = n == 1 ? b : b & (0x7f >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(at + k) & 0xc0) != 0x80) return 0;
        c = (c << 6) | (byte(at + k) & 0x3f);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return 0;
    return n;
}

}  // namespace

std::string printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        auto b = static_cast<unsigned char>(text[at]);
        std::size_t n = utf8Length(text, at);
        // C1 controls (U+0080 to U+009F) act on a terminal as ESC does.
        bool control =
            n == 1 ? (b < 0x20 || b == 0x7f) : n == 2 && b == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0;
        if (n == 0 || control) {
            for (std::size_t k = 0; k < std::max<std::size_t>(n, 1); ++k) {
                auto e = static_cast<unsigned char>(text[at + k]);
                out += "\\x";
                out += kHex[e >> 4];
                out += kHex[e & 15];
            }
            at += std::max<std::size_t>(n, 1);
        } else {
            out.append(text.substr(at, n));
            at += n;
        }
    }
    return out;
}

std::string Problem::text() const {
    std::ostringstream out;
    out << printable(loc.file);
    if (loc.line > 0) out << ':' << loc.line;
    out << ": " << printable(message);
    return out.str();
}

}  // namespace torii
