// Reads an SVG's tags, as far as its cost goes: what it embeds, what it
// refers to, and what its filters ask for.
#include "engine/picture_cost.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/scene_files.h"

namespace torii {

namespace {

// A prefix is dropped at the last colon, so "xlink:href" and "href" both come out as "href" and
// "svg:image" as "image". The result is a view into the argument and lives no longer than its
// text.
std::string_view localName(std::string_view name) {
    auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The colon counts as part of a name, so that a prefixed name is read in one piece and localName
// can then take its prefix off.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
           c == '-' || c == '.';
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The numbers of a filter's attribute ("3", "4 2", "1e9,1"); NaN for one
// that is not a number.
std::vector<double> numbers(std::string_view text) {
    std::vector<double> out;
    std::string s(text);
    const char* p = s.c_str();
    while (*p) {
        while (*p && (isSpace(*p) || *p == ',')) ++p;
        if (!*p) break;
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // One bad piece discards the numbers already read: "3 x" gives a single NaN, not {3, NaN}.
        // filterProblem relies on this to refuse the whole value.
        if (end == p) return {std::nan("")};
        out.push_back(v);
        p = end;
    }
    return out;
}

// A stream prints 100 as "100", where std::to_string would give "100.000000" in the message.
std::string fmt(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Each character adds six bits, and a byte is taken from the top as soon as eight are waiting. For
// "TWFu", T (19) and W (22) make 12 bits: the upper eight are 77, 'M', and four stay for the next
// byte. Fewer than eight bits left at the end are dropped. The '-' and '_' of the URL alphabet are
// read like '+' and '/'.
std::string base64(std::string_view in) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : in) {
        int v = value(c);
        if (v < 0) continue;  // padding and the spaces a long URL is broken by
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if ((count += 6) >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xff));
        }
    }
    return out;
}

// "%89PNG" becomes the byte 0x89 and then "PNG". A '%' with fewer than two characters after it is
// kept as it stands.
std::string percent(std::string_view in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size()) {
            out.push_back(static_cast<char>(std::strtol(std::string(in.substr(i + 1, 2)).c_str(), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(in[i]);
        }
    }
    return out;
}

// The width and height an image's header declares: PNG, JPEG or GIF.
// False, with WHY set, when it is none of these or its size is not there.
bool imageSize(const std::string& b, unsigned long long& w, unsigned long long& h, std::string& why) {
    auto at = [&](std::size_t k) { return static_cast<unsigned long long>(static_cast<unsigned char>(b[k])); };
    if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        // The comma expression sets WHY and returns false in one statement. The length test has to
        // come first, because at() does no bounds check of its own.
        if (b.size() < 24) return why = "embeds a PNG cut short before its size", false;
        // PNG stores its sizes with the high byte first: 00 00 02 80 is 640.
        w = at(16) << 24 | at(17) << 16 | at(18) << 8 | at(19);
        h = at(20) << 24 | at(21) << 16 | at(22) << 8 | at(23);
        return true;
    }
    if (b.size() >= 6 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) {
        if (b.size() < 10) return why = "embeds a GIF cut short before its size", false;
        // GIF stores its sizes in two bytes with the low byte first: 40 01 is 320.
        w = at(6) | at(7) << 8;
        h = at(8) | at(9) << 8;
        return true;
    }
    if (b.size() >= 2 && at(0) == 0xff && at(1) == 0xd8) {
        // Segment by segment to the frame header (SOF0 to SOF15, less the
        // markers that share their numbers).
        std::size_t k = 2;
        // Four bytes must remain, since the marker and the length are read before anything else is
        // known about the segment.
        while (k + 4 <= b.size() && at(k) == 0xff) {
            unsigned long long marker = at(k + 1), length = at(k + 2) << 8 | at(k + 3);
            if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
                if (k + 9 > b.size()) break;
                // In a frame header the height comes before the width, after one byte of sample
                // precision.
                h = at(k + 5) << 8 | at(k + 6);
                w = at(k + 7) << 8 | at(k + 8);
                return true;
            }
            // The length counts its own two bytes but not the marker's two: a segment at 2 with
            // length 16 is followed by one at 20. Even a length of 0 moves k forward, so the loop
            // ends.
            k += 2 + length;
        }
        return why = "embeds a JPEG whose size cannot be read", false;
    }
    return why = "embeds an image of a kind whose size the game does not read (it reads PNG, JPEG and GIF)", false;
}

// Takes the URL without its "data:", as attributeProblem cuts it. The data is decoded only to find
// the size in the image's header; no pixels are unpacked.
std::string dataUrlProblem(std::string_view url) {
    auto comma = url.find(',');
    if (comma == std::string_view::npos) return "embeds a data: URL with no data";
    std::string_view head = url.substr(0, comma), data = url.substr(comma + 1);
    bool isBase64 = head.size() >= 7 && head.substr(head.size() - 7) == ";base64";
    std::string bytes = isBase64 ? base64(data) : percent(data);
    unsigned long long w = 0, h = 0;
    std::string why;
    if (!imageSize(bytes, w, h, why)) return why;
    // The product cannot overflow: the largest sides come from PNG's 32-bit fields, and two of
    // those multiplied still fit in 64 bits.
    if (w * h > kMaxEmbeddedPixels)
        return "embeds an image of " + std::to_string(w) + " × " + std::to_string(h) + " pixels, more than the " +
               std::to_string(kMaxEmbeddedPixels) + " a picture may embed";
    return "";
}

// One attribute of a filter primitive, bounded by LIMIT.
std::string filterProblem(std::string_view element, std::string_view attribute, std::string_view value, double limit) {
    // The condition is written as a negation so that NaN, which fails every comparison, is refused
    // along with negative and too large numbers. An attribute with no numbers in it passes.
    for (double v : numbers(value))
        if (!(v >= 0 && v <= limit))
            return "asks " + std::string(element) + " for " + std::string(attribute) + " '" + std::string(value) +
                   "', more than the " + fmt(limit) + " a picture may ask";
    return "";
}

// Walks the text once from front to back, with at_ as the next unread position. It holds only a
// view, so the text must outlive it.
class Scanner {
public:
    explicit Scanner(std::string_view svg) : s_(svg) {}

    // Returns the first problem found, or an empty string. The size is tested first, so the
    // searches below run over a bounded text.
    std::string run() {
        if (s_.size() > kMaxPictureBytes)
            return "is larger than " + std::to_string(kMaxPictureBytes / (1024 * 1024)) + " MiB";
        // An entity can bring in a file, or grow without bound.
        if (s_.find("<!ENTITY") != std::string_view::npos) return "declares an XML entity";
        if (std::string why = cssBlurs(); !why.empty()) return why;
        while (at_ < s_.size()) {
            std::size_t open = s_.find('<', at_);
            if (open == std::string_view::npos) break;
            at_ = open;
            // Comments and CDATA must be tested before the plain "<!", which matches them too and
            // would end them at the first '>' inside.
            if (s_.compare(at_, 4, "<!--") == 0) {
                skipPast("-->");
            } else if (s_.compare(at_, 9, "<![CDATA[") == 0) {
                skipPast("]]>");
            } else if (s_.compare(at_, 2, "<!") == 0 || s_.compare(at_, 2, "<?") == 0 ||
                       s_.compare(at_, 2, "</") == 0) {
                skipPast(">");
            } else if (std::string why = tag(); !why.empty()) {
                return why;
            }
        }
        return "";
    }

private:
    std::string_view s_;
    std::size_t at_ = 0;

    void skipPast(std::string_view end) {
        std::size_t k = s_.find(end, at_);
        // With no end mark the rest of the text is skipped, which also ends the loop in run().
        at_ = k == std::string_view::npos ? s_.size() : k + end.size();
    }
    void skipSpaces() {
        while (at_ < s_.size() && isSpace(s_[at_])) ++at_;
    }
    std::string_view name() {
        std::size_t from = at_;
        while (at_ < s_.size() && isNameChar(s_[at_])) ++at_;
        return s_.substr(from, at_ - from);
    }

    // A blur asked for in a style: filter: blur(RADIUS).
    std::string cssBlurs() const {
        for (std::size_t k = s_.find("blur("); k != std::string_view::npos; k = s_.find("blur(", k + 5)) {
            std::size_t end = s_.find(')', k);
            // Without a closing bracket at most 32 characters are taken, which keeps the message
            // short.
            std::string_view inside = s_.substr(k + 5, end == std::string_view::npos ? 32 : end - k - 5);
            std::string number(inside);
            double v = std::strtod(number.c_str(), nullptr);
            if (!(v >= 0 && v <= kMaxFilterRadius))
                return "asks for a blur of '" + number + "', more than the " + fmt(kMaxFilterRadius) +
                       " a picture may ask";
        }
        return "";
    }

    // One element's start tag: its name, then its attributes, each checked.
    std::string tag() {
        ++at_;
        std::string_view element = localName(name());
        while (at_ < s_.size()) {
            skipSpaces();
            if (at_ >= s_.size() || s_[at_] == '>' || s_[at_] == '/') break;
            std::string_view attribute = name();
            if (attribute.empty()) {
                // Steps over a character that cannot begin a name; without this the loop would
                // stand still on it.
                ++at_;
                continue;
            }
            skipSpaces();
            if (at_ >= s_.size() || s_[at_] != '=') continue;
            ++at_;
            skipSpaces();
            if (at_ >= s_.size() || (s_[at_] != '"' && s_[at_] != '\'')) continue;
            char quote = s_[at_++];
            std::size_t end = s_.find(quote, at_);
            if (end == std::string_view::npos) end = s_.size();
            // The value is taken whole up to its matching quote, so a '>' or '/' inside it does
            // not end the tag.
            std::string_view value = s_.substr(at_, end - at_);
            at_ = end + 1;
            if (std::string why = attributeProblem(element, localName(attribute), value); !why.empty()) return why;
        }
        skipPast(">");
        return "";
    }

    static std::string attributeProblem(std::string_view element, std::string_view attribute, std::string_view value) {
        if (attribute == "href") {
            std::size_t first = 0;
            while (first < value.size() && isSpace(value[first])) ++first;
            value = value.substr(first);
            // "#id" points at something within the same picture, so it needs no file.
            if (!value.empty() && value[0] == '#') return "";
            if (value.substr(0, 5) == "data:" && (element == "image" || element == "feImage"))
                return dataUrlProblem(value.substr(5));
            std::string shown(value.substr(0, 80));
            return "refers to '" + shown + "' outside itself; a picture holds what it draws";
        }
        if ((element == "feGaussianBlur" || element == "feDropShadow") && attribute == "stdDeviation")
            return filterProblem(element, attribute, value, kMaxFilterRadius);
        if (element == "feMorphology" && attribute == "radius")
            return filterProblem(element, attribute, value, kMaxFilterRadius);
        if (element == "feConvolveMatrix" && attribute == "order")
            return filterProblem(element, attribute, value, kMaxFilterOrder);
        if (element == "feTurbulence" && attribute == "numOctaves")
            return filterProblem(element, attribute, value, kMaxFilterOctaves);
        return "";
    }
};

}  // namespace

// The problem is a phrase without a subject ("declares an XML entity"), to be put after the
// picture's name; empty means that none was found.
std::string pictureCostProblem(std::string_view svg) { return Scanner(svg).run(); }

// Returns a problem in the same form as pictureCostProblem, but looks only at reading and size;
// the contents are not scanned here. SVG holds the text only when the result is empty.
std::string readPicture(const std::filesystem::path& path, std::string& svg) {
    svg.clear();
    // The file is closed on every return; unique_ptr does not call its deleter when fopen gave
    // null.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f || !readUpTo(f.get(), kMaxPictureBytes, svg)) {
        // Drops whatever was read before the failure, so that a caller never sees part of a
        // picture.
        svg.clear();
        return "cannot be read";
    }
    if (svg.size() > kMaxPictureBytes) {
        svg.clear();
        return "is larger than " + std::to_string(kMaxPictureBytes / (1024 * 1024)) + " MiB";
    }
    return "";
}

}  // namespace torii
