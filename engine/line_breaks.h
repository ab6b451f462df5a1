// Where a line of the game's Japanese texts may break: the rules of Japanese
// typesetting (kinsoku) and words kept whole. The renderer and the web page
// both wrap by these rules, so a text breaks alike in the window and on a phone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torii {

// For a UTF-8 text, whether a line may break before each of its code points
// (the first entry, before the text, is always false). A line never starts
// with a closing mark, a small kana, the long mark or an iteration mark, never
// ends with an opening bracket, and never breaks inside a run of katakana or
// of Latin letters and digits ("ヒント", "CARDKEY") or before a space; a line
// may break after a space and between any other two characters of Japanese
// text. Newlines are the paragraphs' own breaks and are not opportunities.
std::vector<bool> lineBreaksBefore(std::string_view text);

// The text with U+2060 WORD JOINER between every two code points where no
// line may break: a layout engine that follows Unicode's line breaking (Pango)
// then breaks only where the rules above allow.
std::string joinUnbreakable(std::string_view text);

// The text with U+200B ZERO WIDTH SPACE at every place a line may break, for
// a page that wraps its texts itself (it splits there and draws no mark).
std::string markLineBreaks(std::string_view text);

}  // namespace torii
