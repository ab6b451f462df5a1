// The player's save file survives reopening and is never left half-written.
#include "engine/file_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_scene.h"

namespace torii::testing {
namespace {

std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FileStore, KeysSurviveReopeningAndDeletesToo) {
    TempScene dir;
    auto path = dir.folder() / "save" / "save.txt";
    {
        FileStore store(path);
        EXPECT_FALSE(store.keyExists("doesHaveYumi"));
        store.save("doesHaveYumi", true);
        store.save("doesHaveConSta", true);
        store.deleteKey("doesHaveConSta");
        store.deleteKey("neverThere");
        EXPECT_TRUE(store.writeProblem().empty()) << store.writeProblem();
    }
    FileStore again(path);
    EXPECT_TRUE(again.keyExists("doesHaveYumi"));
    EXPECT_TRUE(again.load("doesHaveYumi"));
    EXPECT_FALSE(again.keyExists("doesHaveConSta"));
    EXPECT_EQ(read(path), "torii-save 1\ndoesHaveYumi=true\n");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

TEST(FileStore, UnreadableFileIsKeptAsideAndTheGameStartsEmpty) {
    TempScene dir;
    auto path = dir.folder() / "save.txt";
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {"not a save\n", "first line"},
        {"torii-save 1\ndoesHaveYumi=maybe\n", "line 2"},
        {"torii-save 1\n=true\n", "line 2"},
    };
    for (const Case& c : cases) {
        std::ofstream(path) << c.text;
        FileStore store(path);
        EXPECT_NE(store.loadProblem().find(c.why), std::string::npos) << store.loadProblem();
        EXPECT_FALSE(store.keyExists("doesHaveYumi"));
        EXPECT_EQ(read(path.string() + ".bad"), c.text);
        store.save("doesHaveYa", true);  // the new save starts clean
        EXPECT_EQ(read(path), "torii-save 1\ndoesHaveYa=true\n");
        std::filesystem::remove(path);
    }
}

TEST(FileStore, KeysThatWouldBreakTheFileAreRefused) {
    TempScene dir;
    FileStore store(dir.folder() / "save.txt");
    store.save("a=b", true);
    store.save("two\nlines", true);
    EXPECT_FALSE(store.writeProblem().empty());
    EXPECT_FALSE(store.keyExists("a=b"));
    EXPECT_FALSE(std::filesystem::exists(dir.folder() / "save.txt"));
}

}  // namespace
}  // namespace torii::testing
