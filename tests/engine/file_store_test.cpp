// The player's save file survives reopening and is never left half-written.
#include "engine/file_store.h"
#include "engine/version.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>

#include "tests/support/temp_scene.h"

namespace torii::testing {
namespace {

std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The first lines of every save this version writes.
std::string written() { return "torii-save 1\n# written by torii " + std::string(kVersion) + "\n"; }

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
    EXPECT_EQ(read(path), written() + "doesHaveYumi=true\n");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

// What happens to a save that does not load, one fixture a row: a file the
// game cannot read is spared where it is and nothing is saved over it; a
// damaged one is kept aside under a free name and play saves anew.
enum class After { Loads, KeptAside, Spared };

struct BadSave {
    const char* name;
    std::function<void(const std::filesystem::path& save)> make;
    After after;
    const char* problem;  // part of loadProblem(); "" when it must be empty
    const char* aside;    // After::KeptAside: the name it is kept under, after the save's
};
void PrintTo(const BadSave& c, std::ostream* os) { *os << c.name; }

void writeBytes(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const std::string kTodays = "torii-save 1\ndoesHaveSaisyo=true\ndoesHaveYumi=true\n";

const BadSave kBadSaves[] = {
    {"written by todays game", [](const auto& p) { writeBytes(p, kTodays); }, After::Loads, "", ""},
    {"windows line endings and a byte order mark",
     [](const auto& p) { writeBytes(p, "\xEF\xBB\xBFtorii-save 1\r\ndoesHaveYumi=true\r\ndoesHaveYa=false\r\n\r\n"); },
     After::Loads, "", ""},
    {"a leftover temporary file",
     [](const auto& p) {
         writeBytes(p, kTodays);
         writeBytes(p.string() + ".tmp", "torii-save 1\ndoesHa");
     },
     After::Loads, "", ""},
    {"no permission to read",
     [](const auto& p) {
         writeBytes(p, kTodays);
         std::filesystem::permissions(p, std::filesystem::perms::none);
     },
     After::Spared, "cannot be read (Permission denied)", ""},
    {"a folder in its place", [](const auto& p) { std::filesystem::create_directories(p / "photos"); }, After::Spared,
     "cannot be read (it is a folder, not a file)", ""},
    {"a pipe in its place", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, After::Spared,
     "it is not a plain file", ""},
    {"a newer version", [](const auto& p) { writeBytes(p, "torii-save 2\ndoesHaveYumi=1\n"); }, After::Spared,
     "written by a newer version of the game ('torii-save 2')", ""},
    {"a version far ahead of ours", [](const auto& p) { writeBytes(p, "torii-save 1234567890\nyumi: yes\n"); },
     After::Spared, "written by a newer version of the game ('torii-save 1234567890')", ""},
    {"a newer version with a space after it", [](const auto& p) { writeBytes(p, "torii-save 2 \ndoesHaveYumi=1\n"); },
     After::Spared, "written by a newer version of the game ('torii-save 2 ')", ""},
    {"a version this game cannot tell", [](const auto& p) { writeBytes(p, "torii-save 1.5\ndoesHaveYumi=true\n"); },
     After::Spared, "names a version this game does not know", ""},
    {"our version with a space after it", [](const auto& p) { writeBytes(p, "torii-save 1 \t\ndoesHaveYumi=true\n"); },
     After::Loads, "", ""},
    {"a symbolic link to the save in a synced folder",
     [](const auto& p) {
         std::filesystem::create_directories(p.parent_path() / "synced");
         writeBytes(p.parent_path() / "synced" / "save.txt", kTodays);
         std::filesystem::create_symlink("synced/save.txt", p);
     },
     After::Loads, "", ""},
    {"not a save", [](const auto& p) { writeBytes(p, "not a save\n"); }, After::KeptAside, "first line", ".bad"},
    {"empty", [](const auto& p) { writeBytes(p, ""); }, After::KeptAside, "first line", ".bad"},
    {"a value neither true nor false", [](const auto& p) { writeBytes(p, "torii-save 1\ndoesHaveYumi=maybe\n"); },
     After::KeptAside, "line 2 is not key=true", ".bad"},
    {"an empty key", [](const auto& p) { writeBytes(p, "torii-save 1\ndoesHaveYumi=true\n=true\n"); }, After::KeptAside,
     "line 3", ".bad"},
    {"a NUL byte in a key", [](const auto& p) { writeBytes(p, std::string("torii-save 1\ndoes\0Yumi=true\n", 29)); },
     After::KeptAside, "line 2", ".bad"},
    {"far too large", [](const auto& p) { writeBytes(p, kTodays + std::string(kMaxSaveBytes, '\n')); },
     After::KeptAside, "far more than a save holds", ".bad"},
    {"an earlier damaged save is never replaced",
     [](const auto& p) {
         writeBytes(p.string() + ".bad", "the first damaged save");
         std::filesystem::create_directories(p.string() + ".bad.2/taken");
         writeBytes(p, "garbled");
     },
     After::KeptAside, "kept as", ".bad.3"},
    {"every name to keep it aside is taken",
     [](const auto& p) {
         writeBytes(p.string() + ".bad", "kept");
         for (int n = 2; n <= 100; ++n) writeBytes(p.string() + ".bad." + std::to_string(n), "kept");
         writeBytes(p, "garbled");
     },
     After::Spared, "are all taken", ""},
};

// The save's place as it is on disk, to tell that nothing touched it.
std::string describe(const std::filesystem::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "missing";
    if (S_ISLNK(st.st_mode)) return "link to " + std::filesystem::read_symlink(p).string();
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISFIFO(st.st_mode)) return "pipe";
    std::filesystem::permissions(p, std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
    std::string bytes = read(p);
    ::chmod(p.c_str(), st.st_mode & 07777);
    return "file (mode " + std::to_string(st.st_mode & 0777) + "): " + bytes;
}

class BadSaves : public ::testing::TestWithParam<BadSave> {};

TEST_P(BadSaves, NoProgressIsLostAndTheProblemIsNamed) {
    const BadSave& c = GetParam();
    TempScene dir;
    auto path = dir.folder() / "save.txt";
    c.make(path);
    if (std::string(c.name) == "no permission to read" && ::access(path.c_str(), R_OK) == 0)
        GTEST_SKIP() << "permission bits do not stop this user (root) from reading";
    const std::string before = describe(path);

    FileStore store(path);
    if (*c.problem) {
        EXPECT_NE(store.loadProblem().find(c.problem), std::string::npos) << store.loadProblem();
    } else {
        EXPECT_EQ(store.loadProblem(), "");
    }
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

    switch (c.after) {
        case After::Loads:
            EXPECT_TRUE(store.load("doesHaveYumi"));
            store.save("doesHaveYa", true);
            EXPECT_EQ(store.writeProblem(), "");
            EXPECT_NE(read(path).find("doesHaveYumi=true\n"), std::string::npos);
            break;
        case After::KeptAside: {
            EXPECT_FALSE(store.savingRefused());
            auto aside = path.string() + c.aside;
            EXPECT_NE(store.loadProblem().find("kept as " + aside + " and the game starts with no saved progress"),
                      std::string::npos)
                << store.loadProblem();
            EXPECT_EQ(describe(aside), before);
            EXPECT_FALSE(store.keyExists("doesHaveYumi"));
            store.save("doesHaveYa", true);  // the new save starts clean
            EXPECT_EQ(store.writeProblem(), "");
            EXPECT_EQ(read(path), written() + "doesHaveYa=true\n");
            if (aside != path.string() + ".bad") {
                EXPECT_EQ(read(path.string() + ".bad"), "the first damaged save");
            }
            break;
        }
        case After::Spared:
            EXPECT_TRUE(store.savingRefused());
            EXPECT_NE(store.loadProblem().find("nothing will be saved"), std::string::npos) << store.loadProblem();
            store.save("doesHaveYa", true);
            EXPECT_TRUE(store.keyExists("doesHaveYa"));  // play goes on, held in memory
            EXPECT_NE(store.writeProblem().find("not saved"), std::string::npos) << store.writeProblem();
            store.deleteKey("doesHaveYa");
            EXPECT_NE(store.writeProblem().find("not deleted from disk"), std::string::npos) << store.writeProblem();
            EXPECT_EQ(describe(path), before);
            if (std::string(c.name) != "every name to keep it aside is taken") {
                EXPECT_FALSE(std::filesystem::exists(path.string() + ".bad"));
            }
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSaves, ::testing::ValuesIn(kBadSaves), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// A save that fails on the way to disk says which step failed and what
// became of the temporary file, and the keys stay in memory.
TEST(FileStore, AFailedWriteSaysWhatHappened) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& save)> spoil;  // after the store opened
        const char* says;
    } cases[] = {
        {"a folder took the save's place",
         [](const auto& p) {
             std::filesystem::remove(p);
             std::filesystem::create_directories(p / "inside");
         },
         "could not replace"},
        {"a folder took the temporary file's place",
         [](const auto& p) { std::filesystem::create_directories(p.string() + ".tmp/inside"); },
         ".tmp cannot be opened for writing"},
        {"a file took its folder's place",
         [](const auto& p) {
             std::filesystem::remove_all(p.parent_path());
             writeBytes(p.parent_path(), "in the way");
         },
         "cannot be made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempScene dir;
        auto path = dir.folder() / "torii" / "save.txt";
        FileStore store(path);
        store.save("doesHaveYumi", true);
        ASSERT_EQ(store.writeProblem(), "");
        c.spoil(path);
        store.save("doesHaveYa", true);
        EXPECT_EQ(store.writeProblem().rfind("not saved: ", 0), 0u) << store.writeProblem();
        EXPECT_NE(store.writeProblem().find(c.says), std::string::npos) << store.writeProblem();
        EXPECT_TRUE(store.load("doesHaveYa"));
        if (std::string(c.name) == "a folder took the save's place") {
            EXPECT_NE(store.writeProblem().find("the temporary file " + path.string() + ".tmp was removed"),
                      std::string::npos);
            EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
        }
    }
}

// A leftover temporary file that is a folder with something in it is not ours
// to delete: the store says so, and that saving fails until it is gone.
TEST(FileStore, ALeftoverFolderInTheTemporaryFilesPlaceIsNamedAndKept) {
    TempScene dir;
    auto path = dir.folder() / "save.txt";
    writeBytes(path, kTodays);
    std::filesystem::create_directories(path.string() + ".tmp/keep");
    FileStore store(path);
    EXPECT_NE(store.loadProblem().find("could not be removed"), std::string::npos) << store.loadProblem();
    EXPECT_TRUE(store.load("doesHaveYumi"));
    EXPECT_TRUE(std::filesystem::exists(path.string() + ".tmp/keep"));
    store.save("doesHaveYa", true);
    EXPECT_NE(store.writeProblem().find("not saved"), std::string::npos);
    EXPECT_EQ(read(path), kTodays);
}

TEST(FileStore, KeysThatWouldBreakTheFileAreRefused) {
    TempScene dir;
    FileStore store(dir.folder() / "save.txt");
    for (const std::string& key :
         std::vector<std::string>{"a=b", "two\nlines", "", "a key", std::string(201, 'k'), std::string("nul\0", 4)}) {
        store.save(key, true);
        EXPECT_NE(store.writeProblem().find("is not a key a save file can hold"), std::string::npos) << key;
        EXPECT_FALSE(store.keyExists(key));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.folder() / "save.txt"));
}

// Whatever keys a save holds, the text written for them reads back the same.
TEST(FileStore, TheTextWrittenReadsBackTheSame) {
    std::map<std::string, bool> keys{{"doesHaveYumi", true}, {"doesHaveYa", false}, {"key0", true}};
    SaveText back = parseSaveText(saveText(keys));
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(back.keys, keys);
    EXPECT_EQ(parseSaveText(saveText({})).keys.size(), 0u);
    EXPECT_EQ(back.writtenBy, kVersion) << "the save says which version wrote it";
}

// Remarks are read past, wherever they stand, and the version written
// stays apart from the format's number.
TEST(FileStore, ASaveSaysWhichVersionWroteIt) {
    SaveText save = parseSaveText("torii-save 1\n# written by torii 0.15.2\ndoesHaveYumi=true\n# a note\n");
    EXPECT_EQ(save.problem, "");
    EXPECT_EQ(save.writtenBy, "0.15.2");
    EXPECT_EQ(save.keys, (std::map<std::string, bool>{{"doesHaveYumi", true}}));
    EXPECT_EQ(saveText({}).substr(0, saveText({}).find('\n')), "torii-save 1");
}

// A real process saving key after key is killed at random moments, again and
// again: every key it reported saved is in the file, and the file always loads.
// Every other round it first deletes an old game of 40 keys, as a new game
// does, and is killed at any moment from its start: the old game is then
// whole or gone, never half of it.
TEST(FileStore, KillingTheGameWhileItSavesLosesNothingItSaved) {
    TempScene dir;
    auto path = dir.folder() / "save.txt";
    std::vector<std::string> oldGame;
    for (int j = 0; j < 40; ++j) oldGame.push_back("old" + std::to_string(j));
    const std::vector<std::string_view> oldKeys(oldGame.begin(), oldGame.end());
    std::mt19937 random(20261223);
    int saved = 0;  // keys acknowledged so far, over all rounds
    for (int round = 0; round < 200; ++round) {
        const bool newGame = round % 2 == 1;
        if (newGame) {  // the old game back in the file, the acknowledged keys with it
            SaveText before = parseSaveText(read(path));
            ASSERT_EQ(before.problem, "");
            for (const std::string& key : oldGame) before.keys[key] = true;
            writeBytes(path, saveText(before.keys));
        }
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(acks[0]);
            FileStore store(path);
            if (newGame) {
                store.deleteKeys(oldKeys);
                int gone = -1;
                if (!store.writeProblem().empty()) ::_exit(5);
                if (::write(acks[1], &gone, sizeof gone) != sizeof gone) ::_exit(4);
            }
            for (int k = saved;; ++k) {
                store.save("key" + std::to_string(k), true);
                if (!store.writeProblem().empty()) ::_exit(3);
                if (::write(acks[1], &k, sizeof k) != sizeof k) ::_exit(4);
            }
        }
        ::close(acks[1]);
        if (!newGame) {
            // Once it has saved a first key, kill it at a random moment of its saving.
            pollfd p{acks[0], POLLIN, 0};
            ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the saving process never saved";
        }
        ::usleep(static_cast<useconds_t>(random() % 4000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped by itself";
        int k = 0;
        bool deleted = false;
        while (::read(acks[0], &k, sizeof k) == sizeof k) {
            if (k < 0)
                deleted = true;
            else
                saved = k + 1;
        }
        ::close(acks[0]);

        FileStore after(path);
        ASSERT_TRUE(after.loadProblem().empty()) << "round " << round << ": " << after.loadProblem();
        for (int j = 0; j < saved; ++j)
            ASSERT_TRUE(after.load("key" + std::to_string(j))) << "round " << round << ", key" << j;
        if (newGame) {
            auto left =
                std::count_if(oldGame.begin(), oldGame.end(), [&](const auto& key) { return after.keyExists(key); });
            ASSERT_TRUE(left == 0 || left == 40) << "round " << round << ": " << left << " keys of the old game left";
            if (deleted) {
                ASSERT_EQ(left, 0) << "round " << round << ": the delete was reported done";
            }
        }
    }
}

// Two games open on one save: the second reads it but writes nothing, and
// leaves the first one's write in progress alone, so neither loses what the
// other saved; once the first is closed, the next game keeps the save again.
TEST(FileStore, ASecondGameOnTheSameSaveReadsItAndWritesNothing) {
    TempScene dir;
    auto path = dir.folder() / "torii" / "save.txt";
    const std::string temp = path.string() + ".tmp";
    {
        FileStore first(path);
        first.save("doesHaveYumi", true);
        ASSERT_EQ(first.writeProblem(), "");
        writeBytes(temp, "torii-save 1\ndoesHa");  // as if the first were in the middle of a write
        {
            FileStore second(path);
            EXPECT_TRUE(second.openElsewhere());
            EXPECT_TRUE(second.savingRefused());
            EXPECT_NE(second.loadProblem().find("already open elsewhere"), std::string::npos) << second.loadProblem();
            EXPECT_NE(second.loadProblem().find("plays without saving"), std::string::npos) << second.loadProblem();
            EXPECT_TRUE(second.load("doesHaveYumi"));
            EXPECT_EQ(read(temp), "torii-save 1\ndoesHa");

            second.save("doesHaveSuzu", true);
            EXPECT_TRUE(second.load("doesHaveSuzu"));  // play goes on, held in memory
            EXPECT_NE(second.writeProblem().find("not saved: the game is open elsewhere"), std::string::npos)
                << second.writeProblem();
            const std::string_view gone[] = {"doesHaveYumi"};
            second.deleteKeys(gone);
            EXPECT_NE(second.writeProblem().find("not deleted from disk"), std::string::npos) << second.writeProblem();

            first.save("doesHaveYa", true);
            EXPECT_EQ(first.writeProblem(), "");
            EXPECT_FALSE(first.openElsewhere());
        }
        EXPECT_EQ(read(path), written() + "doesHaveYa=true\ndoesHaveYumi=true\n");
    }
    FileStore next(path);
    EXPECT_FALSE(next.openElsewhere());
    EXPECT_EQ(next.loadProblem(), "");
    next.save("doesHaveKasa", true);
    EXPECT_EQ(next.writeProblem(), "");
    EXPECT_EQ(read(path), written() + "doesHaveKasa=true\ndoesHaveYa=true\ndoesHaveYumi=true\n");
}

// Two windows are two processes: the lock holds between them too, and goes
// with the process that held it.
TEST(FileStore, TheSaveIsKeptByOneProcessAtATime) {
    TempScene dir;
    auto path = dir.folder() / "save.txt";
    int opened[2], done[2];
    ASSERT_EQ(::pipe(opened), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(opened[0]);
        ::close(done[1]);
        FileStore first(path);
        char c = first.openElsewhere() ? 'n' : 'y';
        if (::write(opened[1], &c, 1) != 1) ::_exit(4);
        // Holds the save until the parent has looked and closed its end.
        while (::read(done[0], &c, 1) > 0) continue;
        ::_exit(0);
    }
    ::close(opened[1]);
    ::close(done[0]);
    char c = 0;
    ASSERT_EQ(::read(opened[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    {
        FileStore second(path);
        EXPECT_TRUE(second.openElsewhere());
    }
    ::close(done[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(opened[0]);
    FileStore after(path);
    EXPECT_FALSE(after.openElsewhere());
}

// A save that is a symbolic link, as when it is kept in a synced folder, is
// written where the link leads; the link stays, and so does the folder's copy.
TEST(FileStore, ASaveThatIsALinkIsWrittenWhereItLeads) {
    TempScene dir;
    auto path = dir.folder() / "torii" / "save.txt";
    auto synced = dir.folder() / "synced" / "torii-save.txt";
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_directories(synced.parent_path());
    writeBytes(synced, kTodays);
    writeBytes(synced.string() + ".tmp", "torii-save 1\ndoesHa");  // a write cut short there
    std::filesystem::create_symlink("../synced/torii-save.txt", path);
    {
        FileStore store(path);
        EXPECT_EQ(store.loadProblem(), "");
        EXPECT_FALSE(std::filesystem::exists(synced.string() + ".tmp"));
        EXPECT_TRUE(store.load("doesHaveYumi"));
        store.save("doesHaveYa", true);
        const std::string_view gone[] = {"doesHaveSaisyo"};
        store.deleteKeys(gone);
        EXPECT_EQ(store.writeProblem(), "");
    }
    ASSERT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(std::filesystem::read_symlink(path), "../synced/torii-save.txt");
    EXPECT_EQ(read(synced), written() + "doesHaveYa=true\ndoesHaveYumi=true\n");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(synced.string() + ".tmp"));
}

// A damaged save behind a link is kept aside beside its target; the link
// stays, and the new save is written where it leads.
TEST(FileStore, ADamagedSaveBehindALinkIsKeptAsideBesideItsTarget) {
    TempScene dir;
    auto path = dir.folder() / "save.txt";
    auto synced = dir.folder() / "synced" / "save.txt";
    std::filesystem::create_directories(synced.parent_path());
    writeBytes(synced, "garbled");
    std::filesystem::create_symlink(synced, path);
    FileStore store(path);
    EXPECT_NE(store.loadProblem().find("kept as " + synced.string() + ".bad"), std::string::npos)
        << store.loadProblem();
    EXPECT_EQ(read(synced.string() + ".bad"), "garbled");
    store.save("doesHaveYa", true);
    EXPECT_EQ(store.writeProblem(), "");
    ASSERT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(read(synced), written() + "doesHaveYa=true\n");
}

}  // namespace
}  // namespace torii::testing
