// Any bytes as a save file: the reader gives keys or a problem, never a crash;
// and the keys it reads, written again, read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/file_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    torii::SaveText save = torii::parseSaveText(text);
    if (!save.problem.empty()) {
        if (!save.keys.empty()) std::abort();  // a damaged save lends no key
        return 0;
    }
    for (const auto& [key, value] : save.keys)
        if (!torii::isStorableKey(key)) std::abort();
    torii::SaveText again = torii::parseSaveText(torii::saveText(save.keys));
    if (!again.problem.empty() || again.keys != save.keys) std::abort();
    return 0;
}
