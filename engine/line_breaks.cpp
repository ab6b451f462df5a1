// Japanese line breaking: kinsoku and whole words.
#include "engine/line_breaks.h"

#include <algorithm>
#include <iterator>

namespace torii {

namespace {

struct CodePoint {
    char32_t value;
    std::size_t at, size;  // its bytes in the text
};

// A byte that does not begin a well-formed sequence stands for itself.
std::vector<CodePoint> decode(std::string_view s) {
    std::vector<CodePoint> out;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t v = n == 1 ? b : n == 2 ? b & 0x1f : n == 3 ? b & 0x0f : b & 0x07;
        bool ok = n > 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c >> 6) == 2;
            v = (v << 6) | (c & 0x3f);
        }
        if (!ok) {
            n = 1;
            v = 0xfffd;
        }
        out.push_back({v, i, n});
        i += n;
    }
    return out;
}

bool among(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// Never at the start of a line: closing marks, punctuation, small kana, the
// long mark and the iteration marks.
constexpr std::u32string_view kNoStart =
    U"、。，．,.:;!?！？）」』】〕〉》］｝〙〗)]}”’・：；…‥ー〜～゠‐%％"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿゝゞヽヾ々〻";
// Never at the end of a line: opening brackets and quotes.
constexpr std::u32string_view kNoEnd = U"（「『【〔〈《［｛〘〖([{“‘";

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

// Runs that make one word: katakana (with the long mark and small kana), and
// everything western (letters, digits and their punctuation).
enum class Run { Katakana, Western, Other };
Run runOf(char32_t c) {
    if ((c >= 0x30a1 && c <= 0x30fa) || c == 0x30fc || (c >= 0x31f0 && c <= 0x31ff) || (c >= 0xff66 && c <= 0xff9f))
        return Run::Katakana;
    bool fullwidthAlnum = (c >= 0xff10 && c <= 0xff19) || (c >= 0xff21 && c <= 0xff3a) || (c >= 0xff41 && c <= 0xff5a);
    if (fullwidthAlnum || (c < 0x2e80 && !isSpace(c) && c != U'\n')) return Run::Western;
    return Run::Other;
}

bool breakBetween(char32_t a, char32_t b) {
    if (a == U'\n' || b == U'\n' || isSpace(b)) return false;
    if (among(b, kNoStart) || among(a, kNoEnd)) return false;
    if (isSpace(a)) return true;
    Run r = runOf(a);
    return r == Run::Other || r != runOf(b);
}

// The text with `mark` put between code points k-1 and k wherever put(k).
template <class Put>
std::string insertMarks(std::string_view text, std::string_view mark, Put put) {
    std::vector<CodePoint> cps = decode(text);
    std::vector<bool> breaks = lineBreaksBefore(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t k = 0; k < cps.size(); ++k) {
        if (k > 0 && put(cps[k - 1].value, cps[k].value, breaks[k])) out += mark;
        out.append(text.substr(cps[k].at, cps[k].size));
    }
    return out;
}

}  // namespace

std::vector<bool> lineBreaksBefore(std::string_view text) {
    std::vector<CodePoint> cps = decode(text);
    std::vector<bool> out(cps.size(), false);
    for (std::size_t k = 1; k < cps.size(); ++k) out[k] = breakBetween(cps[k - 1].value, cps[k].value);
    return out;
}

std::string joinUnbreakable(std::string_view text) {
    // Spaces and newlines already say where a line breaks around them.
    return insertMarks(text, "\u2060", [](char32_t a, char32_t b, bool breaks) {
        return !breaks && !isSpace(a) && !isSpace(b) && a != U'\n' && b != U'\n';
    });
}

std::string markLineBreaks(std::string_view text) {
    return insertMarks(text, "\u200b", [](char32_t, char32_t, bool breaks) { return breaks; });
}

}  // namespace torii
