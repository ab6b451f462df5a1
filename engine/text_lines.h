// Reading a small text file of ours line by line, as the save and the
// settings are read.
#pragma once

#include <string_view>

namespace torii {

// Takes the next line of TEXT, without its end ("\n" or "\r\n"), into LINE;
// false at the end.
inline bool nextLine(std::string_view& text, std::string_view& line) {
    if (text.empty()) return false;
    std::size_t end = text.find('\n');
    line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

}  // namespace torii
