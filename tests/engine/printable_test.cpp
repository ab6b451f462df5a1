// Input as messages quote it: what would act on a terminal or is not text
// is written as \xNN, and text in any script is kept as it is.
#include <gtest/gtest.h>

#include "engine/scene_desc.h"

namespace torii::testing {
namespace {

TEST(Printable, EscapesControlBytesAndWhatIsNotUtf8) {
    struct Case {
        const char* what;
        std::string in, want;
    };
    const Case cases[] = {
        {"plain text", "pictures/wall_01.svg", "pictures/wall_01.svg"},
        {"Japanese", "はじめから", "はじめから"},
        {"an escape sequence", "\x1b[2J", "\\x1b[2J"},
        {"a NUL and a newline", std::string("a\0b\n", 4), "a\\x00b\\x0a"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"a C1 control (CSI)",
         "\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},
        {"a lone continuation byte", "a\x80z", "a\\x80z"},
        {"a sequence cut short", "\xe3\x81", "\\xe3\\x81"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a four-byte character", "\xf0\x9f\x8e\x8b", "\xf0\x9f\x8e\x8b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable(c.in), c.want) << c.what;
        EXPECT_EQ(printable(printable(c.in)), printable(c.in)) << c.what << ": escaping twice changes nothing";
    }
}

TEST(Printable, EveryProblemIsPrintedEscaped) {
    Problem p;
    p.loc.file = "walls/\x1b]0;x\x07.yaml";
    p.loc.line = 3;
    p.message = "object '\x1b[31m': unknown key";
    EXPECT_EQ(p.text(), "walls/\\x1b]0;x\\x07.yaml:3: object '\\x1b[31m': unknown key");
}

}  // namespace
}  // namespace torii::testing
