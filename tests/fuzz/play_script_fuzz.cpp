// Any bytes as a play script: the reader gives checked commands or one problem
// at a line, never a crash, a hang or a count out of range. It reads only; the
// running of commands needs a whole session (services, shots on disk).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hosts/headless/play_script.h"
#include "stage/save_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    torii::ParsedScript script = torii::parsePlayScript(text);
    if (!script.problem.empty()) {
        if (!script.commands.empty() || script.line < 0) std::abort();
        return 0;
    }
    int last = 0;
    for (const torii::ScriptCommand& c : script.commands) {
        if (c.words.empty() || c.line <= last || c.frames < 0 || c.frames > torii::kMaxFrames) std::abort();
        last = c.line;
        for (const torii::ScriptWord& w : c.words)
            for (char ch : w.text)
                if ((static_cast<unsigned char>(ch) < 0x20 && ch != '\t') || ch == 0x7f) std::abort();
        const std::string& name = c.words[0].text;
        if ((name == "store" || name == "unstore") && !torii::isStorableKey(c.words.at(1).text)) std::abort();
    }
    return 0;
}
