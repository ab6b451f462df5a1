// What the scene description's types do beyond holding values.
#include "engine/scene_desc.h"

#include <sstream>

namespace torii {

std::string Problem::text() const {
    std::ostringstream out;
    out << loc.file;
    if (loc.line > 0) out << ':' << loc.line;
    out << ": " << message;
    return out.str();
}

}  // namespace torii
