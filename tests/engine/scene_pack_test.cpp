// Scene packs: a packed scene reads back as the loaded one, and a damaged or
// foreign pack is refused with a message naming the pack and what is wrong.
#include "engine/scene_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>

#include "hosts/common/session.h"

namespace torii::testing {
namespace {

// B with the byte at AT changed by MASK. Out of line: GCC 12 takes the
// lambdas' strings for short ones and warns of a write past their end.
[[gnu::noinline]] std::string flipped(std::string b, std::size_t at, char mask) {
    // at() throws on an offset past the end, so a wrong offset in a case stops the test instead of
    // writing outside the string. XOR with a mask that is not zero changes the byte whatever it
    // held.
    b.at(at) = static_cast<char>(b.at(at) ^ mask);
    return b;
}

// The first field given, in the scene's components, of KIND.
FieldAssign& fieldOfKind(SceneDesc& scene, FieldKind kind) {
    // The result points into SCENE itself, so a case writes through it, and it holds only until
    // that component's list of fields changes. Types are looked up without a check for null, so
    // call this while each component's type is still one the game knows.
    for (ComponentDesc& c : scene.components)
        for (FieldAssign& a : c.fields)
            if (const FieldInfo* f = gameRegistry().find(c.type)->findField(a.field); f && f->kind == kind) return a;
    // GoogleTest reports the exception as a failure of the running test, so a temple that no
    // longer has such a field shows up by name of the kind.
    throw std::logic_error("the temple has no field of kind " + std::to_string(static_cast<int>(kind)));
}

const std::filesystem::path kTemple = std::filesystem::path(TORII_SOURCE_DIR) / "content/temple";

class ScenePack : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite: the temple is loaded and packed a single time
    // and the tests share both results. A test that needs a different scene changes a copy.
    static void SetUpTestSuite() {
        LoadResult r = loadScene(kTemple, gameRegistry());
        // The text after << is evaluated only when the assertion fails, so front() is reached only
        // without a scene, when the loader has a problem to tell.
        ASSERT_TRUE(r.scene) << r.problems.front().text();
        temple = r.scene;
        bytes = writePack(*temple);
    }
    static void TearDownTestSuite() { temple.reset(); }

    // Reads PACK under the fixed name "temple.pack", which is why the wanted messages begin with
    // it, and gives the text of the first problem.
    static std::string problemOf(std::string_view pack) {
        LoadResult r = readPack(pack, "temple.pack", kTemple, gameRegistry());
        // No scene must go with exactly one problem: a refusal with none or with two fails here,
        // as does a scene that comes with one. EXPECT lets the helper go on and return its text.
        EXPECT_EQ(r.scene == nullptr, r.problems.size() == 1);
        // A pack that was accepted gives "no problem", so the caller's comparison fails with a
        // readable text and front() is not called on an empty list.
        return r.problems.empty() ? std::string("no problem") : r.problems.front().text();
    }

    static inline std::shared_ptr<const SceneDesc> temple;
    static inline std::string bytes;
};

TEST_F(ScenePack, TheTempleReadsBackAsLoaded) {
    LoadResult r = readPack(bytes, "temple.pack", kTemple, gameRegistry());
    ASSERT_TRUE(r.scene) << r.problems.front().text();
    // The scenes are compared by value, through the pointers; comparing the pointers would always
    // differ.
    EXPECT_TRUE(*r.scene == *temple);
    // Every kind of thing an object can hold is there to be compared.
    auto some = [&](auto pred) { return std::any_of(temple->objects.begin(), temple->objects.end(), pred); };
    // Without these checks a temple that lost its last slider, song or follower would still
    // compare equal, and the test would no longer show that such a thing survives the pack.
    EXPECT_TRUE(some([](const ObjectDesc& o) { return o.slider && !o.slider->knob.empty(); }));
    EXPECT_TRUE(some([](const ObjectDesc& o) { return o.text && o.text->align != TextDesc::Align::Left; }));
    EXPECT_TRUE(some([](const ObjectDesc& o) { return o.colour.has_value(); }));
    EXPECT_TRUE(some([](const ObjectDesc& o) { return !o.music.empty(); }));
    EXPECT_TRUE(some([](const ObjectDesc& o) { return o.raiseWhenShown; }));
    EXPECT_TRUE(some([](const ObjectDesc& o) { return !o.follows.empty(); }));
    EXPECT_FALSE(temple->ending.empty());
    // Smaller than the scene's YAML (about 135 KiB), and the same every time.
    EXPECT_LT(bytes.size(), 135u * 1024);
    // Writing the scene that was read, not the loaded one, asks for two things at once: the writer
    // gives the same bytes for equal scenes, and nothing it writes is lost on the way back.
    EXPECT_EQ(writePack(*r.scene), bytes);
}

TEST_F(ScenePack, ADifferenceAnywhereIsADifferentScene) {
    // The comparison the pack command and the test above rely on sees a
    // single changed value deep in the tree.
    SceneDesc changed = *temple;
    // Searching from the back gives the last component that has fields, so the changed value lies
    // near the end of the tree, where a comparison that stops early would miss it.
    auto withFields = std::find_if(changed.components.rbegin(), changed.components.rend(),
                                   [](const ComponentDesc& c) { return !c.fields.empty(); });
    ASSERT_NE(withFields, changed.components.rend());
    // Only the line number kept for the field's place in its source changes, not the field's
    // value, so equality must cover locations too.
    withFields->fields.back().loc.line += 1;
    EXPECT_FALSE(changed == *temple);
}

TEST_F(ScenePack, ADamagedPackIsRefusedNamingWhatIsWrong) {
    // The magic "torii-pack\n" takes 11 bytes and the three numbers 4 each: 11 + 4 + 4 + 4 = 23.
    // The version thus starts at byte 11, the size at 15, and the checksum fills bytes 19 to 22.
    const std::size_t header = 23;  // magic, version, size, checksum
    struct Case {
        const char* what;
        // The pack is taken by value, so each case damages its own copy and the shared bytes stay
        // whole for the next.
        std::function<std::string(std::string)> damage;
        std::string want;
    };
    // The version case relies on v ^ (v ^ 9) being 9: version 2 would give the mask 11, and 2 ^ 11
    // = 9. It needs a kPackVersion that fits the low byte and is not 9 itself, as the mask would
    // then be 0. The last case adds kMaxPackBytes to a pack that is not empty, so it passes the
    // limit whatever the temple's size; its message requires the limit to be tested before the
    // bytes after the end.
    const Case cases[] = {
        {"empty", [](std::string) { return std::string(); }, "temple.pack: is not a scene pack (made by `torii pack`)"},
        {"a YAML file", [](std::string) { return std::string("scene: Temple\n"); },
         "temple.pack: is not a scene pack (made by `torii pack`)"},
        {"cut inside the header", [](std::string b) { return b.substr(0, 15); },
         "temple.pack: is cut short: 15 bytes, less than its header"},
        {"cut in the middle", [](std::string b) { return b.substr(0, b.size() / 2); },
         "temple.pack: is cut short: * bytes of *"},
        {"last byte lost", [](std::string b) { return b.substr(0, b.size() - 1); },
         "temple.pack: is cut short: * bytes of *"},
        {"bytes added", [](std::string b) { return b + "xyz"; }, "temple.pack: has 3 bytes after its end"},
        {"a byte changed", [](std::string b) { return flipped(b, b.size() / 3, 0x20); },
         "temple.pack: is damaged: its contents do not match its checksum"},
        {"the checksum changed", [&](std::string b) { return flipped(b, header - 1, 1); },
         "temple.pack: is damaged: its contents do not match its checksum"},
        {"another version", [](std::string b) { return flipped(b, 11, static_cast<char>(kPackVersion ^ 9)); },
         "temple.pack: is a scene pack of version 9; this build reads version " + std::to_string(kPackVersion) +
             " (pack the scene again)"},
        {"too large", [](std::string b) { return b + std::string(kMaxPackBytes, '\0'); },
         "temple.pack: is larger than a scene pack can be (*"},
    };
    for (const Case& c : cases) {
        std::string got = problemOf(c.damage(bytes));
        std::string want = c.want;
        // '*' in a wanted message stands for any number.
        bool match = true;
        // g is the place in the message, w the place in the pattern. They move together until a
        // '*', which moves g over a whole number while w moves by one.
        std::size_t g = 0;
        for (std::size_t w = 0; w < want.size() && match; ++w) {
            if (want[w] == '*') {
                std::size_t from = g;
                while (g < got.size() && std::isdigit(static_cast<unsigned char>(got[g]))) ++g;
                // At least one digit must have been taken. Taking as many as there are is right
                // because no pattern has a digit straight after its '*'.
                match = g > from;
            } else {
                // The length is tested before the character is read, so a message shorter than the
                // pattern is a mismatch and not a read past its end.
                match = g < got.size() && got[g++] == want[w];
            }
        }
        // The message must be used up, unless the pattern ends in '*', which leaves the rest free.
        // "is cut short: * bytes of *" therefore accepts "is cut short: 70 bytes of 140" with or
        // without more text after the 140.
        EXPECT_TRUE(match && (g == got.size() || want.back() == '*')) << c.what << ": " << got;
    }
}

// A pack whose bytes are whole but whose contents do not fit this build of
// the game: written from a scene changed on purpose, so that only the
// reader's own checks stand between it and the engine.
TEST_F(ScenePack, APackThatDoesNotFitTheGameIsRefused) {
    struct Case {
        const char* what;
        std::function<void(SceneDesc&)> change;
        const char* want;  // what the message holds after "temple.pack: "
    };
    // These helpers return references into the scene they are given, so a case changes its copy in
    // place. The three that search dereference the result directly: the temple must keep at least
    // one object with a control, one with a slider and one with a picture.
    auto firstWithComponent = [](SceneDesc& s) -> ComponentDesc& { return s.components.front(); };
    auto firstControl = [](SceneDesc& s) -> ObjectDesc& {
        return *std::find_if(s.objects.begin(), s.objects.end(),
                             [](const ObjectDesc& o) { return !o.control.empty(); });
    };
    auto firstSlider = [](SceneDesc& s) -> ObjectDesc& {
        return *std::find_if(s.objects.begin(), s.objects.end(), [](const ObjectDesc& o) { return o.slider; });
    };
    auto firstPictured = [](SceneDesc& s) -> ObjectDesc& {
        return *std::find_if(s.objects.begin(), s.objects.end(),
                             [](const ObjectDesc& o) { return !o.picture.empty(); });
    };
    // A wanted text that starts with a quote or a comma leaves out the name before it, which
    // depends on the temple's content. The component put on no object uses 1 << 20 = 1048576,
    // which has to stay above the number of objects.
    const Case cases[] = {
        {"a component type the game lacks", [&](SceneDesc& s) { firstWithComponent(s).type = "Lantern"; },
         "unknown component type 'Lantern'"},
        {"a field its type lacks", [&](SceneDesc& s) { firstWithComponent(s).fields.front().field = "glow"; },
         "has no field 'glow'"},
        {"a field given twice",
         [&](SceneDesc& s) {
             auto& fields = firstWithComponent(s).fields;
             // push_back may be given an element of the same container; the standard library
             // copies it correctly even when the storage grows.
             fields.push_back(fields.front());
         },
         "' is given twice"},
        {"a step the component lacks", [&](SceneDesc& s) { firstControl(s).control.front().step = "Dance"; },
         "unknown step '"},
        {"a parent after its child", [](SceneDesc& s) { s.objects[1].parent = 5; },
         "object 1 '*': its parent does not come before it"},
        {"children that are not the parent's",
         [](SceneDesc& s) {
             // With a single child the swap would change nothing, so the case needs an object with
             // two or more.
             auto& o = *std::find_if(s.objects.begin(), s.objects.end(),
                                     [](const ObjectDesc& d) { return d.children.size() > 1; });
             // The same children stay under the same parent and only their order changes, such as
             // 4, 7 into 7, 4. The refusal shows that the order counts too.
             std::swap(o.children.front(), o.children.back());
         },
         "its children do not match their parents"},
        {"a picture not in the list", [](SceneDesc& s) { s.pictures.erase(s.pictures.begin()); },
         "its list of pictures is not the pictures its objects and components use"},
        {"an unknown ending", [](SceneDesc& s) { s.ending = "Nowhere"; }, "'ending' names unknown object 'Nowhere'"},
        {"an unknown camera", [](SceneDesc& s) { s.camera = "Nowhere"; }, "'camera' names unknown object 'Nowhere'"},
        {"a component on no object", [](SceneDesc& s) { s.components.back().object = 1 << 20; },
         "object 1048576 is out of range"},
        {"two objects of one name", [](SceneDesc& s) { s.objects[2].name = s.objects[1].name; },
         "': duplicate name (first at "},
        // A lock's reward handed to a component of another type: the lock
        // would call an item's steps on whatever it is.
        {"a reference to another type",
         [](SceneDesc& s) {
             FieldAssign& a = fieldOfKind(s, FieldKind::Ref);
             // The name taken belongs to a real component, so the lookup succeeds and only the
             // type can be refused. The wanted text needs the temple's first Ref field to be one
             // that asks for an Item.
             a.value.scalar = std::find_if(s.components.begin(), s.components.end(), [](const ComponentDesc& c) {
                                  return c.type != "Item";
                              })->name;
         },
         ", not a Item"},
        {"a reference to nothing", [](SceneDesc& s) { fieldOfKind(s, FieldKind::Ref).value.scalar = "Nobody"; },
         "unknown component 'Nobody'"},
        {"a reference left out",
         [](SceneDesc& s) {
             FieldAssign& a = fieldOfKind(s, FieldKind::Ref);
             for (ComponentDesc& c : s.components) {
                 // fieldOfKind gives the field but not the list that holds it, so the list is
                 // found by comparing addresses; an equal field in another component is left
                 // alone.
                 auto it =
                     std::find_if(c.fields.begin(), c.fields.end(), [&](const FieldAssign& f) { return &f == &a; });
                 if (it != c.fields.end()) c.fields.erase(it);
             }
         },
         "' is not assigned"},
        {"a notification to no step",
         [](SceneDesc& s) {
             for (ComponentDesc& c : s.components)
                 for (const FieldInfo& f : gameRegistry().find(c.type)->fields())
                     if (f.kind == FieldKind::Notification && c.fields.size() < 100) {
                         // "Nobody.Run" has the proper form of component, dot and step, so the
                         // refusal is about the missing receiver and not about how the text is
                         // written.
                         FieldAssign a{c.loc, std::string(f.name), {}};
                         a.value.isList = true;
                         a.value.list = {"Nobody.Run"};
                         c.fields.push_back(a);
                         // Stops at the first component whose type can notify, so the scene
                         // differs from the temple by one assignment.
                         return;
                     }
         },
         "no step 'Nobody.Run' to receive it"},
        {"a sound that leads out of the scene",
         [](SceneDesc& s) { fieldOfKind(s, FieldKind::Clip).value.scalar = "../../etc/passwd"; },
         "sound '../../etc/passwd' leads out of the scene's folder"},
        {"a picture that leads out of the scene",
         [&](SceneDesc& s) {
             firstPictured(s).picture = "../../etc/passwd";
             // The path joins the scene's list as well, so that the refusal is for where the path
             // leads and not for a picture missing from the list.
             s.pictures.insert(s.pictures.begin(), "../../etc/passwd");
         },
         "picture '../../etc/passwd' leads out of the scene's folder"},
        {"music from an absolute path", [&](SceneDesc& s) { firstPictured(s).music = "/etc/passwd"; },
         "music '/etc/passwd' is absolute"},
        {"an object far off the canvas", [](SceneDesc& s) { s.objects[3].x = 1e9f; },
         "at must be from -100000 to 100000, not 1e+09"},
        {"a colour past full",
         [](SceneDesc& s) {
             s.objects[3].colour = Colour{2, 0, 0, 1};
         },
         "colour must be from 0 to 1, not 2"},
        {"a slider whose range is empty",
         [&](SceneDesc& s) { firstSlider(s).slider->max = firstSlider(s).slider->min; }, "slider max must exceed min"},
        {"an object that is not there",
         [](SceneDesc& s) { fieldOfKind(s, FieldKind::Object).value.scalar = "Nowhere"; }, "unknown object 'Nowhere'"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so the changes do not add up and a message belongs
        // to one change alone.
        SceneDesc changed = *temple;
        c.change(changed);
        std::string got = problemOf(writePack(changed));
        std::string want = c.want;
        // Unlike the test above, the wanted text may stand anywhere in the message. A '*' splits
        // it into two parts that are looked for separately: "object 1 '" and "': its parent does
        // not come before it" must both be present.
        std::size_t star = want.find('*');
        bool found = star == std::string::npos ? got.find(want) != std::string::npos
                                               : got.find(want.substr(0, star)) != std::string::npos &&
                                                     got.find(want.substr(star + 1)) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": " << got;
        // rfind from position 0 can match only at the very start, so this asks that the message
        // begin with the pack's name.
        EXPECT_EQ(got.rfind("temple.pack: ", 0), 0u) << c.what << ": " << got;
    }
}

// A pack is written only from a loaded scene, but one written by a careless
// tool must still not lead the engine to a follower's missing leader.
TEST_F(ScenePack, AFollowerWhoseLeaderIsNoLeaderIsRefused) {
    auto follower = std::find_if(temple->objects.begin(), temple->objects.end(),
                                 [](const ObjectDesc& o) { return !o.follows.empty(); });
    ASSERT_NE(follower, temple->objects.end());
    // The index is kept, not the iterator: the iterator points into the shared temple, while the
    // change goes to the object at the same place in each copy.
    std::size_t k = static_cast<std::size_t>(follower - temple->objects.begin());
    const std::string leader = follower->follows;
    struct Case {
        const char* what;
        std::string follows;
        bool leaderFollowsBack;  // the leader follows the follower: neither leads
    };
    for (const Case& c : {Case{"no such object", "Nowhere", false}, Case{"itself", follower->name, false},
                          Case{"a leader that follows", leader, true}}) {
        SCOPED_TRACE(c.what);
        SceneDesc bad = *temple;
        bad.objects[k].follows = c.follows;
        if (c.leaderFollowsBack)
            std::find_if(bad.objects.begin(), bad.objects.end(), [&](const ObjectDesc& o) {
                // The leader is sure to be found, since its name was read from a follower in the
                // loaded temple and the copy changes no names.
                return o.name == leader;
            })->follows = follower->name;
        std::string problem = problemOf(writePack(bad));
        // The follower must be the one named in every case, even in the last, where the leader now
        // follows too.
        EXPECT_NE(problem.find("'" + follower->name + "': follows"), std::string::npos) << problem;
    }
}

}  // namespace
}  // namespace torii::testing
