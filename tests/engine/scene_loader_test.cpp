// Loading a scene description: every problem is found at once and named.
#include "engine/scene_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "tests/support/engine_fixture.h"

namespace torii::testing {
namespace {

// Feeds scene descriptions to loadScene and compares the texts of the problems it reports, mostly
// word for word. The first tests pass one yaml string each through problems(), which writes it as
// scene.yaml in the fixture's temporary folder. The later ones start from kGoodScene, a set of
// files that loads cleanly: a row of kBadScenes makes one edit to it, an optional prepare function
// changes the disk around it, and matches() looks for the expected problem. A last test loads the
// same files from memory. Expected line numbers count from the top of the yaml, so a line added to
// a fixture shifts them.
class SceneLoader : public EngineFixture {
protected:
    // Overwrites scene.yaml on each call, while other files a test wrote beforehand stay where
    // they are; that is how the include test puts its wall file in place first.
    std::vector<std::string> problems(const std::string& yaml) {
        scene.write("scene.yaml", yaml);
        LoadResult r = loadScene(scene.folder(), registry);
        // Comparing the two booleans checks both directions: a scene handed back along with
        // problems fails, and so does no scene with nothing to explain it.
        EXPECT_EQ(r.scene == nullptr, !r.problems.empty());
        std::vector<std::string> out;
        for (const Problem& p : r.problems) out.push_back(p.text());
        return out;
    }
};

// Asks that four problems be among those found, in whatever order. The yaml also holds an unknown
// step and a second Button, but this test does not look for them; the next one covers such
// cross-references.
TEST_F(SceneLoader, ReportsEveryProblemWithFileLineAndObject) {
    auto found = problems(R"(scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A}
  - name: Button
    control: [A.NoSuchStep]
  - name: Button
    picture: missing.svg
  - name: Odd
    at: [1, two]
    colour: purple
    shiny: true
)");
    std::vector<std::string> want = {
        "scene.yaml:11: object 'Odd': at must be a number",
        "scene.yaml:12: object 'Odd': colour must be \"#rrggbb\" or [r, g, b] or [r, g, b, a]",
        "scene.yaml:13: object 'Odd': unknown key 'shiny'",
        "scene.yaml:9: object 'Button': unknown picture 'missing.svg'",
    };
    for (const auto& w : want) EXPECT_NE(std::find(found.begin(), found.end(), w), found.end()) << w;
}

// Here every value has a readable shape, and what is wrong lies between the parts: names that
// point nowhere, a name used twice, fields left unassigned or given the wrong kind of value.
TEST_F(SceneLoader, CrossReferencesAreCheckedOnceTheTreeReadsCleanly) {
    auto found = problems(R"(scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A}
      - {type: Probe, name: B, fields: {target: Nowhere, beep: beep.wav, count: many, label: x}}
      - {type: Ghost}
  - name: Button
    control: [A.NoSuchStep, C.Ping]
  - name: Button
ending: TheEnd
)");
    std::vector<std::string> want = {
        "scene.yaml:11: 'ending' names unknown object 'TheEnd'",
        "scene.yaml:7: component 'Ghost': unknown component type 'Ghost'",
        "scene.yaml:8: object 'Button': unknown step 'A.NoSuchStep'",
        "scene.yaml:8: object 'Button': control names unknown component 'C'",
        "scene.yaml:10: object 'Button': duplicate name (first at scene.yaml:8)",
        "scene.yaml:5: component 'A' on object 'Root': field 'target' is not assigned",
        "scene.yaml:5: component 'A' on object 'Root': field 'beep' is not assigned",
        "scene.yaml:6: component 'B': field 'target': unknown object 'Nowhere'",
        "scene.yaml:6: component 'B': field 'count': expects an integer, got 'many'",
    };
    // The wanted texts all differ, so equal counts together with each one being found mean that
    // nothing else was reported. The order stays free.
    EXPECT_EQ(found.size(), want.size());
    for (const auto& w : want) EXPECT_NE(std::find(found.begin(), found.end(), w), found.end()) << w;
}

// The host's camera swallows its taps and runs nothing of the game: a camera
// that ran a step would be a move of the game, one that let taps through
// would tap what lies beneath as it takes a photo.
TEST_F(SceneLoader, TheCameraIsTheHostsAndTakesItsOwnTaps) {
    // The 'keys' text lands at the top level, right after the scene's name. The 'camera' text
    // follows '- name: Camera' and needs its four spaces of indent to belong to that object. A
    // null 'problem' means the scene must load cleanly.
    struct Case {
        const char* what;
        const char* keys;
        const char* camera;
        const char* problem;
    } cases[] = {
        {"a camera of the host's", "camera: Camera\n", "    blocks-taps: true\n", nullptr},
        {"an unknown camera", "camera: Lens\n", "    blocks-taps: true\n", "'camera' names unknown object 'Lens'"},
        {"a camera that runs a step", "camera: Camera\n", "    control: [A.Ping]\n",
         "object 'Camera': the camera is the host's and runs no step of the game"},
        {"a camera that lets taps through", "camera: Camera\n", "",
         "object 'Camera': the camera needs 'blocks-taps: true', or its taps reach what lies beneath"},
        {"a shutter without a camera", "shutter: click.wav\n", "    blocks-taps: true\n",
         "'shutter' is the camera's sound, and the scene names no 'camera'"},
        {"a shutter that is not there", "camera: Camera\nshutter: click.wav\n", "    blocks-taps: true\n",
         "the camera's shutter 'click.wav': "},
    };
    // Component A is given both its target and its beep, so that no unassigned field adds a
    // problem of its own and the first case can come out empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto found = problems(std::string("scene: Fixture\n") + c.keys + R"(objects:
  - name: Root
    components:
      - {type: Probe, name: A, fields: {target: Root, beep: beep.wav}}
  - name: Camera
)" + c.camera);
        if (!c.problem) {
            // The streamed part of a gtest check is evaluated only when the check fails, so
            // front() is not called on an empty list.
            EXPECT_TRUE(found.empty()) << found.front();
            continue;
        }
        // A failed ASSERT leaves the whole test, so the cases after it do not run; the EXPECT
        // checks let the loop go on.
        ASSERT_FALSE(found.empty());
        std::string all;
        for (const std::string& f : found) all += f + "\n";
        // Searches all the problems joined together, since one case may raise several. A part of a
        // message is enough: the shutter case stops after its colon and leaves the reason open.
        EXPECT_NE(all.find(c.problem), std::string::npos) << all;
    }
}

// Probe's 'target' is not given, yet nothing is reported, because an object called 'target' exists
// and fills it. Without such an object the same omission is the 'not assigned' problem of the
// cross-reference test.
TEST_F(SceneLoader, FieldsDefaultToTheObjectOfTheSameName) {
    auto found = problems(R"(scene: Fixture
objects:
  - name: target
  - name: Root
    components:
      - {type: Probe, fields: {beep: beep.wav}}
)");
    EXPECT_TRUE(found.empty()) << found.front();
}

TEST_F(SceneLoader, IncludedFilesAreReadInPlaceAndNamedInTheirProblems) {
    scene.write("parts/walls.yaml", "- name: Left\n- name: Right\n  size: [-1, 4]\n");
    auto found = problems(R"(scene: Fixture
objects:
  - name: Panel
    children:
      - include: parts/walls.yaml
      - include: parts/absent.yaml
)");
    // Stops here on any other count, as the next lines index the list. They also fix the order:
    // the included file's problem comes before that of the include entry after it.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], "parts/walls.yaml:3: object 'Right': size must be from 0 to 25000, not -1");
    EXPECT_EQ(found[1], "scene.yaml:6: file 'parts/absent.yaml' does not exist");
}

TEST_F(SceneLoader, BrokenYamlIsReportedWithItsLine) {
    auto found = problems("scene: Fixture\nobjects:\n  - name: [unclosed\n");
    ASSERT_EQ(found.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The line number after the colon is not compared.
    EXPECT_EQ(found[0].rfind("scene.yaml:", 0), 0u);
    EXPECT_NE(found[0].find("not valid YAML"), std::string::npos);
}

// A small scene that loads cleanly, in the shape of the temple's: a
// scene.yaml, an overlay and a wall file, and files outside its folder that
// a bad path could reach.
const std::map<std::string, std::string> kGoodScene = {
    {"scene.yaml", R"(scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A, fields: {target: Box, beep: beep.wav, pace: 1.5}}
  - include: overlay.yaml
  - name: Walls
    children:
      - include: walls/wall_00.yaml
)"},
    {"overlay.yaml", R"(- name: Button
  at: [100, 200]
  size: [200, 200]
  control: [A.Ping]
  text: {value: Go, size: 60, align: centre}
  music: beep.wav
)"},
    {"walls/wall_00.yaml", R"(- name: Box
  at: [0, 0]
  size: [1500, 2500]
  picture: pictures/pic.svg
  colour: [1, 1, 1]
)"},
    {"beep.wav", "not really a sound"},
    {"pictures/pic.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"},
};

namespace fs = std::filesystem;

// Makes the folders on the way, so callers can name nested paths freely, and replaces a file that
// is already there. The stream is a temporary that closes at the end of its statement, so the text
// is on disk before a loader opens it. Binary mode keeps the byte counts exact for the cases about
// size limits.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Files the bad scenes need besides their edit, written into the scene's folder.
void outsideFiles(const fs::path& scene) {
    // The scene sits one folder below the temporary one, so '..' is still inside what the fixture
    // owns. Cases that need these files share them and write the same text again.
    writeFile(scene / "../outside.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    writeFile(scene / "../outside.yaml", "- name: Outside\n");
}
void linkOut(const fs::path& scene) {
    outsideFiles(scene);
    // A relative link is resolved from the folder that holds it: from pictures/, the first '..'
    // reaches the scene and the second the folder around it. The target is written first, so the
    // link leads to a real file and the refusal is about where it leads.
    fs::create_symlink("../../outside.svg", scene / "pictures/out.svg");
}
// The link names itself, so following it never arrives at a file.
void pictureLoop(const fs::path& scene) { fs::create_symlink("loop.svg", scene / "pictures/loop.svg"); }
void includeLoop(const fs::path& scene) { fs::create_symlink("loop.yaml", scene / "loop.yaml"); }
// The picture must be written before the folder loses its permissions. A closed folder hides what
// is in it, hence 'cannot be reached'; the next function closes the file itself, which is found
// but 'cannot be read'.
void lockedFolder(const fs::path& scene) {
    writeFile(scene / "locked/pic.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    fs::permissions(scene / "locked", fs::perms::none);
}
void lockedFile(const fs::path& scene) { fs::permissions(scene / "overlay.yaml", fs::perms::none); }
// Twelve files, each including the next twice: 4096 includes.
void doublingIncludes(const fs::path& scene) {
    // c0 is included once, c1 twice, c2 four times, and c12 4096 times, far past the limit of
    // 1000. The chain is only 13 files deep, so the limit of 16 on nesting does not stop it first.
    for (int i = 0; i < 12; ++i) {
        std::string next = "chain/c" + std::to_string(i + 1) + ".yaml";
        writeFile(scene / ("chain/c" + std::to_string(i) + ".yaml"),
                  "- include: " + next + "\n- include: " + next + "\n");
    }
    writeFile(scene / "chain/c12.yaml", "- name: Leaf\n");
}
// Twenty files, each including the next once.
void deepIncludes(const fs::path& scene) {
    // d0 to d20 make 21 files, one inside the other, which passes the nesting limit of 16 while
    // staying far below 1000 includes.
    for (int i = 0; i < 20; ++i)
        writeFile(scene / ("nest/d" + std::to_string(i) + ".yaml"),
                  "- include: nest/d" + std::to_string(i + 1) + ".yaml\n");
    writeFile(scene / "nest/d20.yaml", "- name: Bottom\n");
}
// 300 KiB of distinct objects.
void hugeInclude(const fs::path& scene) {
    std::string text;
    // Grows until it reaches 300 KiB, past the 256 KiB allowed for a single file.
    for (int i = 0; text.size() < 300 * 1024; ++i) text += "- name: Big" + std::to_string(i) + "\n  at: [1, 2]\n";
    writeFile(scene / "big.yaml", text);
}
// 250 KiB that holds no object: nine includes of it read 2.2 MiB.
void paddedInclude(const fs::path& scene) {
    // Each copy stays under the 256 KiB limit for one file, so the total has to catch it: eight
    // copies come to about 2000 KiB, and the ninth to about 2250, past 2048. The text is a comment
    // and an empty list, so it adds no objects.
    writeFile(scene / "pad.yaml", "#" + std::string(250 * 1024, 'x') + "\n[]\n");
}
// The row that uses this replaces the include line together with its indent, so each line here
// brings its own. The last has no newline because the one after the replaced text remains.
std::string nineIncludesOfPad() {
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += "  - include: pad.yaml\n";
    return nine + "  - include: overlay.yaml";
}
// Forty objects, each the only child of the one before.
void deepObjects(const fs::path& scene) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "{name: D" + std::to_string(i) + ", children: [";
    text += "{name: Floor}";
    for (int i = 0; i < 40; ++i) text += "]}";
    writeFile(scene / "deep.yaml", text + "\n");
}
// Three hundred objects with a bad value each.
void manyProblems(const fs::path& scene) {
    std::string text;
    // 300 problems are more than the 200 the loader lists, so the list must end with the line
    // saying that more follow.
    for (int i = 0; i < 300; ++i) text += "- {name: M" + std::to_string(i) + ", shown: maybe}\n";
    writeFile(scene / "many.yaml", text);
}

// Nineteen anchors, each an object with two aliases of the one before as
// its children: 2^18 objects from nineteen lines.
std::string aliasBomb() {
    // Each level holds the one before twice: o1 stands for 3 objects, o2 for 7, and so on, roughly
    // doubling. The nesting reaches only 19 levels, within the limit of 32, so the count of values
    // is what refuses it.
    std::string text = "- &o0 {name: Leaf}\n";
    for (int i = 1; i < 19; ++i) {
        std::string before = "*o" + std::to_string(i - 1);
        text += "- &o" + std::to_string(i) + " {name: N" + std::to_string(i) + ", children: [" + before + ", " +
                before + "]}\n";
    }
    return text;
}

// One row of the table: a single edit to the good scene and the problem it must cause. 'from' has
// to occur exactly once in its file, which is why rows quote 'size: 60' and not just the number. A
// row that leaves out the last two members changes nothing else on disk and runs for every user.
struct BadScene {
    const char* file;  // the file of the good scene that changes
    std::string from;  // what it said; empty: the whole file
    std::string to;    // what it says now
    // The problem that must be reported, whole; a '*' stands for a number
    // where the exact line or file does not matter.
    std::string want;
    void (*prepare)(const fs::path& scene) = nullptr;  // what else changes on disk
    bool unreadable = false;                           // takes a file away from a reader who is not root
};

// Must stay below kGoodScene: a row reads it while this table is being built, and globals of one
// source file are set up in the order they are written. The row that locks overlay.yaml gives
// scene.yaml its own text again, so the lock is its one change.
const std::vector<BadScene> kBadScenes = {
    // A mapping or a list where a text, a number or a key belongs.
    {"walls/wall_00.yaml", "picture: pictures/pic.svg", "picture: {file: pictures/pic.svg}",
     "walls/wall_00.yaml:4: object 'Box': 'picture' must be a text, not a mapping"},
    {"overlay.yaml", "music: beep.wav", "music: [beep.wav]",
     "overlay.yaml:6: object 'Button': 'music' must be a text, not a list"},
    {"walls/wall_00.yaml", "colour: [1, 1, 1]", "colour: [1, 1, 1]\n  [a, b]: 1",
     "walls/wall_00.yaml:6: object 'Box': a key must be a plain name, not a list"},
    {"scene.yaml", "scene: Fixture", "scene: Fixture\n? {a: 1}\n: 2",
     "scene.yaml:2: the scene: a key must be a plain name, not a mapping"},
    {"overlay.yaml", "value: Go", "value: [Go]",
     "overlay.yaml:5: object 'Button': 'text value' must be a text, not a list"},
    {"overlay.yaml", "align: centre", "align: {x: 1}",
     "overlay.yaml:5: object 'Button': text align must be left, centre or right"},
    {"overlay.yaml", "align: centre", "align: centre, valign: centre",
     "overlay.yaml:5: object 'Button': text valign must be top or middle"},
    {"scene.yaml", "type: Probe", "type: [Probe]",
     "scene.yaml:5: object 'Root': a component: 'type' must be a text, not a list"},
    {"scene.yaml", "name: A", "name: {A: 1}", "scene.yaml:5: component 'Probe': 'name' must be a text, not a mapping"},
    {"scene.yaml", "{target: Box", "{[target]: Box",
     "scene.yaml:5: component 'A': a key must be a plain name, not a list"},
    {"scene.yaml", "target: Box", "target: [[Box]]",
     "scene.yaml:5: component 'A': field 'target': entry 1 must be a text or a number, not a list"},
    {"scene.yaml", "include: overlay.yaml", "include: [overlay.yaml]",
     "scene.yaml:6: an include entry in the scene's objects: 'include' must be a text, not a list"},
    {"walls/wall_00.yaml", "at: [0, 0]", "at: [0, 0]\n  at: [5, 5]",
     "walls/wall_00.yaml:3: object 'Box': key 'at' is given twice"},
    // Numbers a canvas cannot show.
    {"overlay.yaml", "size: 60", "size: -50",
     "overlay.yaml:5: object 'Button': text size must be from 1 to 2500, not -50"},
    {"overlay.yaml", "size: 60", "size: 1e30",
     "overlay.yaml:5: object 'Button': text size must be from 1 to 2500, not 1e30"},
    {"overlay.yaml", "at: [100, 200]", "at: [1e30, 200]",
     "overlay.yaml:2: object 'Button': at must be from -100000 to 100000, not 1e30"},
    {"overlay.yaml", "size: [200, 200]", "size: [200, 1e9]",
     "overlay.yaml:3: object 'Button': size must be from 0 to 25000, not 1e9"},
    {"walls/wall_00.yaml", "colour: [1, 1, 1]", "colour: [2, 0, 0]",
     "walls/wall_00.yaml:5: object 'Box': colour must be from 0 to 1, not 2"},
    {"scene.yaml", "pace: 1.5", "pace: 1e39",
     "scene.yaml:5: component 'A': field 'pace': expects a number, got '1e39'"},
    // Paths that leave the scene's folder, or that the file system refuses.
    {"overlay.yaml", "music: beep.wav", "music: /etc/passwd",
     "overlay.yaml:6: object 'Button': music '/etc/passwd' is absolute; a scene names its files relative to its "
     "folder"},
    {"walls/wall_00.yaml", "pictures/pic.svg", "../outside.svg",
     "walls/wall_00.yaml:4: object 'Box': picture '../outside.svg' leads out of the scene's folder", outsideFiles},
    {"walls/wall_00.yaml", "pictures/pic.svg", "pictures/out.svg",
     "walls/wall_00.yaml:4: object 'Box': picture 'pictures/out.svg' is a symbolic link that leads out of the scene's "
     "folder",
     linkOut},
    {"scene.yaml", "include: overlay.yaml", "include: ../outside.yaml",
     "scene.yaml:6: file '../outside.yaml' leads out of the scene's folder", outsideFiles},
    {"walls/wall_00.yaml", "pictures/pic.svg", "pictures/loop.svg",
     "walls/wall_00.yaml:4: object 'Box': picture 'pictures/loop.svg' is a loop of symbolic links", pictureLoop},
    {"scene.yaml", "include: overlay.yaml", "include: loop.yaml",
     "scene.yaml:6: file 'loop.yaml' is a loop of symbolic links", includeLoop},
    {"walls/wall_00.yaml", "pictures/pic.svg", "pictures/" + std::string(300, 'a') + ".svg",
     "walls/wall_00.yaml:4: object 'Box': picture 'pictures/" + std::string(300, 'a') +
         ".svg' has a name longer than 255 bytes"},
    {"walls/wall_00.yaml", "pictures/pic.svg", R"("pictures/pic.svg\0")",
     "walls/wall_00.yaml:4: object 'Box': picture 'pictures/pic.svg\\x00' holds a control character"},
    {"scene.yaml", "include: overlay.yaml", "include: walls", "scene.yaml:6: file 'walls' is a folder, not a file"},
    {"walls/wall_00.yaml", "pictures/pic.svg", "locked/pic.svg",
     "walls/wall_00.yaml:4: object 'Box': picture 'locked/pic.svg' cannot be reached: permission denied", lockedFolder,
     true},
    {"scene.yaml", "", kGoodScene.at("scene.yaml"),
     "scene.yaml:6: file 'overlay.yaml' cannot be read: Permission denied", lockedFile, true},
    // What a small file could make the loader spend.
    {"overlay.yaml", "", aliasBomb(),
     "overlay.yaml:*: the scene holds more than 100000 values (an alias counts each time it is used)"},
    {"scene.yaml", "include: overlay.yaml", "include: chain/c0.yaml",
     "chain/c*.yaml:*: the scene follows more than 1000 includes (an included file counts each time)",
     doublingIncludes},
    {"scene.yaml", "include: overlay.yaml", "include: nest/d0.yaml",
     "nest/d*.yaml:1: includes nest deeper than 16 files", deepIncludes},
    // A follower names an object that leads, and is shown by nothing else.
    {"overlay.yaml", "music: beep.wav", "music: beep.wav\n  follows: Nowhere",
     "overlay.yaml:1: object 'Button': follows unknown object 'Nowhere'"},
    {"overlay.yaml", "music: beep.wav", "music: beep.wav\n  follows: Button",
     "overlay.yaml:1: object 'Button': follows itself"},
    {"overlay.yaml", "music: beep.wav", "music: beep.wav\n  follows: [Box]",
     "overlay.yaml:7: object 'Button': 'follows' must name an object"},
    {"overlay.yaml", "music: beep.wav", "music: beep.wav\n  follows: Box\n  shown: false",
     "overlay.yaml:1: object 'Button': gives 'shown' and 'follows': a follower is shown exactly while its leader is"},
    {"walls/wall_00.yaml", "colour: [1, 1, 1]", "colour: [1, 1, 1]\n  follows: Button",
     "scene.yaml:5: component 'A': field 'target' names 'Box', which follows 'Button': name 'Button' instead"},
    {"overlay.yaml", "music: beep.wav", "music: beep.wav\n  follows: Root\n- name: Far\n  follows: Button",
     "overlay.yaml:8: object 'Far': follows 'Button', which follows 'Root' itself: follow 'Root'"},
    {"scene.yaml", "include: overlay.yaml", "include: big.yaml", "scene.yaml:6: file 'big.yaml' is larger than 256 KiB",
     hugeInclude},
    {"scene.yaml", "  - include: overlay.yaml", nineIncludesOfPad(),
     "scene.yaml:*: file 'pad.yaml' takes the scene past 2048 KiB of files read (an included file counts each time)",
     paddedInclude},
    {"scene.yaml", "include: overlay.yaml", "include: deep.yaml",
     "deep.yaml:1: objects nest deeper than 32 in the children of object 'D31'", deepObjects},
    {"scene.yaml", "include: overlay.yaml", "include: many.yaml",
     "many.yaml:*: more problems follow; these are the first 200", manyProblems},
};

// WANT with each '*' standing for a number.
bool matches(const std::string& text, const std::string& want) {
    // T walks the text while the loop walks the pattern. With 'nest/d*.yaml:1', the '*' takes both
    // digits of 'nest/d16.yaml:1' and the rest is compared letter by letter.
    std::size_t t = 0;
    for (char w : want) {
        if (w == '*') {
            // At least one digit is required. The cast matters because isdigit is undefined for
            // negative values, which a plain char may hold for bytes of 0x80 and above. As '*'
            // takes every digit in a row, a digit straight after it in a pattern could never
            // match.
            if (t >= text.size() || !std::isdigit(static_cast<unsigned char>(text[t]))) return false;
            while (t < text.size() && std::isdigit(static_cast<unsigned char>(text[t]))) ++t;
        } else if (t >= text.size() || text[t++] != w) {
            return false;
        }
    }
    // Text left over is a mismatch, so a longer message that merely begins as wanted does not
    // pass.
    return t == text.size();
}

// Shares one temporary folder among all the scenes of a test, each in a subfolder of its own.
class BadScenes : public EngineFixture {
protected:
    // The good scene under SUB, a folder of the temporary one, so that the
    // temporary folder around it can hold files outside the scene.
    fs::path writeGood(const std::string& sub) {
        fs::path folder = scene.folder() / sub;
        for (const auto& [file, text] : kGoodScene) writeFile(folder / file, text);
        return folder;
    }
};

// The baseline for the table below: a row's refusal says something about its edit only if the
// unedited scene loads.
TEST_F(BadScenes, TheGoodSceneLoads) {
    LoadResult r = loadScene(writeGood("good"), registry);
    EXPECT_TRUE(r.scene) << r.problems.front().text();
}

TEST_F(BadScenes, EachIsRefusedWithItsFileLineAndObject) {
    bool root = ::geteuid() == 0;  // root reads every file whatever its permissions
    for (std::size_t i = 0; i < kBadScenes.size(); ++i) {
        const BadScene& bad = kBadScenes[i];
        // Root would read the locked files and the scene would load, so those rows are skipped for
        // root.
        if (bad.unreadable && root) continue;
        SCOPED_TRACE(bad.want);
        // A fresh folder for each row keeps links and permissions of one case out of the next, and
        // creating a link that already exists would throw.
        fs::path folder = writeGood("case" + std::to_string(i));
        std::string text = kGoodScene.at(bad.file);
        if (bad.from.empty()) {
            text = bad.to;
        } else {
            std::size_t at = text.find(bad.from);
            ASSERT_NE(at, std::string::npos) << bad.from;
            // If the good scene changes so that a fragment is gone or appears twice, the test
            // stops here instead of editing the wrong place.
            ASSERT_EQ(text.find(bad.from, at + 1), std::string::npos) << bad.from << " is there twice";
            text.replace(at, bad.from.size(), bad.to);
        }
        writeFile(folder / bad.file, text);
        // Relies on the good scene being in place already: the link functions need its pictures/
        // folder, and the lock needs its overlay.yaml.
        if (bad.prepare) bad.prepare(folder);
        LoadResult r = loadScene(folder, registry);
        // Names the two paths the prepare functions lock; another locked path would have to be
        // added here. The ASSERT checks above come before prepare, so they cannot leave the test
        // with something still locked.
        for (const char* locked : {"locked", "overlay.yaml"})  // so that the folder can be removed
            if (fs::exists(folder / locked)) fs::permissions(folder / locked, fs::perms::owner_all);
        EXPECT_FALSE(r.scene);
        bool found = false;
        // One match among the problems is enough, since a bad edit may cause further ones, such as
        // a reference to an object that was not read.
        for (const Problem& p : r.problems) found = found || matches(p.text(), bad.want);
        EXPECT_TRUE(found) << (r.problems.empty() ? std::string("no problem") : "first: " + r.problems.front().text());
        // 201 is the 200 problems listed plus the line saying that more follow.
        EXPECT_LE(r.problems.size(), 201u);
    }
}

// Loads the same files from disk and from a map, and expects the same number of objects and the
// same pictures. The folder is empty for the scene in memory, which has none.
TEST_F(BadScenes, ASceneInMemoryReadsLikeItsFolder) {
    LoadResult disk = loadScene(writeGood("disk"), registry);
    LoadResult memory = loadScene(MemoryFiles(kGoodScene), registry);
    // Both scenes are dereferenced below, so the test must stop if either is null.
    ASSERT_TRUE(disk.scene && memory.scene);
    EXPECT_EQ(memory.scene->objects.size(), disk.scene->objects.size());
    EXPECT_EQ(memory.scene->pictures, disk.scene->pictures);
    EXPECT_TRUE(memory.scene->folder.empty());

    std::map<std::string, std::string> files = kGoodScene;
    // Nothing else in the good scene refers to Button, so cutting it down to this line leaves the
    // path as the single problem. The path is refused as leading out even though no folder on disk
    // stands behind these files.
    files["overlay.yaml"] = "- {name: Button, music: ../beep.wav}\n";
    LoadResult out = loadScene(MemoryFiles(files), registry);
    ASSERT_EQ(out.problems.size(), 1u);
    EXPECT_EQ(out.problems[0].text(),
              "overlay.yaml:1: object 'Button': music '../beep.wav' leads out of the scene's folder");
}

}  // namespace
}  // namespace torii::testing
