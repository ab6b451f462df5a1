// Numbers as people type them on a command line or in a play script: plain
// decimals, checked for range before any conversion to a count.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace torii {

// A decimal number ("12", "-0.5", "1.5e3"): no hex, no "inf" or "nan", no
// spaces; false for anything else, or for a value past a double's range.
inline bool parseDecimal(std::string_view text, double& value) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    std::string s(text);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace torii
