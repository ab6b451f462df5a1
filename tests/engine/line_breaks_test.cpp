// Japanese line breaking: where a line may break in the game's own texts, and
// the marks that tell a layout engine or the web page so.
#include "engine/line_breaks.h"

#include <gtest/gtest.h>

namespace torii {
namespace {

// The text with '|' at every place a line may break.
std::string shown(std::string_view text) {
    std::string marked = markLineBreaks(text), out;
    for (std::size_t i = 0; i < marked.size();) {
        if (marked.compare(i, 3, "\u200b") == 0) {
            out += '|';
            i += 3;
        } else {
            out += marked[i++];
        }
    }
    return out;
}

TEST(LineBreaks, JapaneseBreaksByItsTypesettingRules) {
    struct Case {
        const char* why;
        const char* text;
        const char* breaks;
    };
    const Case cases[] = {
        {"a katakana word stays whole", "謎のヒントと答え", "謎|の|ヒント|と|答|え"},
        {"the long mark and small katakana belong to their word", "ドライバーでネジ", "ドライバー|で|ネジ"},
        {"a small kana never starts a line", "やっぱり", "やっ|ぱ|り"},
        {"a long mark after hiragana stays with it", "すごーい", "す|ごー|い"},
        {"punctuation never starts a line", "ます。ダルマ、です！", "ま|す。|ダルマ、|で|す！"},
        {"a bracket opens with what follows and closes with what precedes", "し(上)の", "し|(上)|の"},
        {"fullwidth brackets too", "引き出し（上）の", "引|き|出|し|（上）|の"},
        {"a Latin word stays whole", "リュックにCARDKEYを", "リュック|に|CARDKEY|を"},
        {"dots of an ellipsis stay together and with what precedes", "かも・・・。", "か|も・・・。"},
        {"the iteration mark stays with its kanji", "色々な", "色々|な"},
        {"a space is a place to break after, never before", "茶屋 こもれび ― 季節", "茶|屋 |こ|も|れ|び |― |季|節"},
        {"a newline is the paragraph's own break", "です。\n星を", "で|す。\n星|を"},
        {"fullwidth digits stay with each other", "５５円", "５５|円"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.text), c.breaks) << c.why;
}

TEST(LineBreaks, MarksForALayoutEngineAndForThePage) {
    // Pango breaks wherever Unicode allows unless a word joiner holds it.
    EXPECT_EQ(joinUnbreakable("のヒント。"), "のヒ\u2060ン\u2060ト\u2060。");
    // Spaces and newlines are left as they are.
    EXPECT_EQ(joinUnbreakable("a b\nc"), "a b\nc");
    EXPECT_EQ(markLineBreaks("のヒント。"), "の\u200bヒント。");
    // Every code point keeps its bytes; a broken sequence is kept byte for byte.
    std::string broken = "あ\xe3\x81ヒ";
    EXPECT_EQ(lineBreaksBefore(broken).size(), 4u);  // あ, two lone bytes, ヒ
    std::string joined = joinUnbreakable(broken), back;
    for (std::size_t i = 0; i < joined.size();)
        if (joined.compare(i, 3, "\u2060") == 0)
            i += 3;
        else
            back += joined[i++];
    EXPECT_EQ(back, broken);
    EXPECT_TRUE(lineBreaksBefore("").empty());
    EXPECT_EQ(lineBreaksBefore("あい"), (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace torii
