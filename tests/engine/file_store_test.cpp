// The player's save file survives reopening and is never left half-written.
#include "engine/file_store.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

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

TEST(FileStore, ASaveThatCannotBeReadIsNeverWrittenOver) {
    TempScene dir;
    auto path = dir.folder() / "save.txt";
    // A folder where the file should be: kept aside, and play saves anew.
    std::filesystem::create_directories(path / "inside");
    {
        FileStore store(path);
        EXPECT_NE(store.loadProblem().find("cannot be read; kept as"), std::string::npos) << store.loadProblem();
        EXPECT_TRUE(std::filesystem::is_directory(path.string() + ".bad"));
        store.save("doesHaveYumi", true);
        EXPECT_EQ(read(path), "torii-save 1\ndoesHaveYumi=true\n");
    }
    // A damaged file that cannot be moved aside (its place is taken): the
    // game says so and never saves over it.
    std::ofstream(path) << "garbled";
    std::filesystem::create_directories(path.string() + ".bad/taken");
    FileStore store(path);
    EXPECT_NE(store.loadProblem().find("could not be kept aside"), std::string::npos) << store.loadProblem();
    store.save("doesHaveYa", true);
    EXPECT_NE(store.writeProblem().find("not saved"), std::string::npos);
    EXPECT_EQ(read(path), "garbled");
}

TEST(FileStore, WindowsLineEndingsAreReadAndALeftoverTemporaryFileGoes) {
    TempScene dir;
    auto path = dir.folder() / "save.txt";
    std::ofstream(path, std::ios::binary) << "torii-save 1\r\ndoesHaveYumi=true\r\ndoesHaveYa=false\r\n";
    std::ofstream(path.string() + ".tmp") << "torii-save 1\ndoesHa";
    FileStore store(path);
    EXPECT_TRUE(store.loadProblem().empty()) << store.loadProblem();
    EXPECT_TRUE(store.load("doesHaveYumi"));
    EXPECT_TRUE(store.keyExists("doesHaveYa"));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

// A real process saving key after key is killed at random moments, again and
// again: every key it reported saved is in the file, and the file always loads.
TEST(FileStore, KillingTheGameWhileItSavesLosesNothingItSaved) {
    TempScene dir;
    auto path = dir.folder() / "save.txt";
    std::mt19937 random(20261223);
    int saved = 0;  // keys acknowledged so far, over all rounds
    for (int round = 0; round < 200; ++round) {
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(acks[0]);
            FileStore store(path);
            for (int k = saved;; ++k) {
                store.save("key" + std::to_string(k), true);
                if (!store.writeProblem().empty()) ::_exit(3);
                if (::write(acks[1], &k, sizeof k) != sizeof k) ::_exit(4);
            }
        }
        ::close(acks[1]);
        // Once it has saved a first key, kill it at a random moment of its saving.
        pollfd p{acks[0], POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the saving process never saved";
        ::usleep(static_cast<useconds_t>(random() % 4000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped by itself";
        int k = 0;
        while (::read(acks[0], &k, sizeof k) == sizeof k) saved = k + 1;
        ::close(acks[0]);

        FileStore after(path);
        ASSERT_TRUE(after.loadProblem().empty()) << "round " << round << ": " << after.loadProblem();
        for (int j = 0; j < saved; ++j)
            ASSERT_TRUE(after.load("key" + std::to_string(j))) << "round " << round << ", key" << j;
    }
}

}  // namespace
}  // namespace torii::testing
