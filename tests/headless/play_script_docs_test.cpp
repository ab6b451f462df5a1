// docs/play-scripts.md lists the language the runner reads: every form its
// tables name is a form of the runner's tables, and every form of those is
// in the document.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "hosts/headless/play_script.h"

namespace torii::testing {
namespace {

// The forms in backquotes in the first column of every table row that names
// a command ("| `store KEY` / `unstore KEY` | ..."), with "\|" read as "|".
std::set<std::string> documentedForms(const std::string& path) {
    std::ifstream in(path);
    std::set<std::string> forms;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| `", 0) != 0) continue;
        std::string cell;
        for (std::size_t i = 2; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
                cell += '|';
                ++i;
            } else if (line[i] == '|') {
                break;
            } else {
                cell += line[i];
            }
        }
        for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
            std::size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            forms.insert(cell.substr(open + 1, close - open - 1));
            open = close + 1;
        }
    }
    return forms;
}

TEST(PlayScriptDocs, TheDocumentListsEveryFormAndNoOther) {
    std::set<std::string> documented = documentedForms(TORII_SOURCE_DIR "/docs/play-scripts.md");
    ASSERT_FALSE(documented.empty());
    std::vector<std::string> read = playScriptForms();
    std::set<std::string> runner(read.begin(), read.end());
    EXPECT_EQ(runner.size(), read.size()) << "a form is listed twice";
    for (const std::string& f : runner) EXPECT_TRUE(documented.count(f)) << "not in docs/play-scripts.md: " << f;
    for (const std::string& f : documented) EXPECT_TRUE(runner.count(f)) << "no command reads: " << f;
}

}  // namespace
}  // namespace torii::testing
