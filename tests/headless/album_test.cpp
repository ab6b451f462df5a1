// The album as the player keeps it: photos newest first, kept in files that
// come back at the next launch, a damaged file skipped and named, twelve at
// most with the thirteenth asking first, and a new game taking them away.
#include "hosts/common/photo_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "engine/memory_store.h"

namespace torii {
namespace {

namespace fs = std::filesystem;

// A small picture of one colour, told apart by its colour.
ScreenPixels picture(std::uint32_t colour) {
    ScreenPixels p;
    p.width = 30;
    p.height = 45;
    // The data must hold width times height pixels, here 1350. As all are alike, any one of them
    // identifies the picture, even in a scaled thumbnail.
    p.data.assign(std::size_t(p.width * p.height), colour);
    return p;
}

// The top byte of an RGB picture is unused, and set by some readers.
std::uint32_t colourOf(const ServicePicture& p) { return p.pixels->data[p.pixels->data.size() / 2] & 0xffffff; }

// The thumbnails' colours, in the album's order.
std::vector<std::uint32_t> page(Album& album) {
    // Opens and closes the album itself, so the album is closed afterwards even if the caller had
    // it open.
    album.open();
    std::vector<std::uint32_t> out;
    for (const ServicePicture& p : album.screen(nullptr).pictures) out.push_back(colourOf(p));
    album.close();
    return out;
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    // A directory is listed in no set order, so the names are sorted before tests compare them.
    std::sort(out.begin(), out.end());
    return out;
}

// Gives each test a folder of its own, named after the process and the test, so that tests running
// side by side do not see each other's photos.
class AlbumTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("torii-album-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover folder of the same name would add photos to the test; removing one that does
        // not exist is no error.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    void write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file when write returns.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    fs::path folder;
};

// The first store and album end with the inner block; the second pair, made after the files are
// tampered with, stands for the next launch and knows only what the folder holds.
TEST_F(AlbumTest, PhotosComeBackNewestFirstAndADamagedOneIsSkippedAndNamed) {
    {
        FolderPhotoStore store(folder, true);
        Album album(store);
        EXPECT_TRUE(album.reload().empty());
        for (std::uint32_t c : {0x112233u, 0x445566u, 0x778899u}) album.take(picture(c));
        EXPECT_EQ(page(album), (std::vector<std::uint32_t>{0x778899, 0x445566, 0x112233}));
        EXPECT_TRUE(filesIn(folder).empty()) << "written only when the host is idle";
        EXPECT_TRUE(album.writePending().empty());
    }
    ASSERT_EQ(filesIn(folder), (std::vector<std::string>{"photo-0001.png", "photo-0002.png", "photo-0003.png"}));
    std::string whole;
    {
        std::ifstream in(folder / "photo-0001.png", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Half of a valid picture still starts like a PNG, while photo-0004.png below is none from its
    // first byte, so both kinds of damage are tried.
    write("photo-0002.png", whole.substr(0, whole.size() / 2));  // cut short by a full disk
    write("photo-0004.png", "not a picture at all");
    write("notes.txt", "the player's own file, not a photo");
    FolderPhotoStore store(folder, true);
    Album album(store);
    std::vector<std::string> problems = album.reload();
    // Two problems and not three: notes.txt is passed over without a word. It is an ASSERT because
    // the next line indexes both entries.
    ASSERT_EQ(problems.size(), 2u);
    // Joined so that the test does not depend on the order in which the problems are reported.
    std::string all = problems[0] + "\n" + problems[1];
    EXPECT_NE(all.find("photo-0002.png"), std::string::npos) << all;
    EXPECT_NE(all.find("photo-0004.png"), std::string::npos) << all;
    EXPECT_EQ(page(album), (std::vector<std::uint32_t>{0x778899, 0x112233}));
    // A new photo is numbered after the damaged ones, never over them.
    album.take(picture(0xabcdef));
    EXPECT_TRUE(album.writePending().empty());
    // The highest number in the folder is 4, though that file cannot be read, so the new photo
    // gets 5.
    EXPECT_TRUE(fs::exists(folder / "photo-0005.png"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
}

TEST_F(AlbumTest, TheThirteenthAsksToReplaceTheOldest) {
    MemoryPhotoStore store;
    Album album(store);
    // Colour c goes into the c-th photo, so colour 1 is the oldest and lies in photo-0001.png.
    for (std::uint32_t c = 1; c <= Album::kMaxPhotos; ++c) album.take(picture(c));
    album.writePending();
    // The album is full, so this photo is not added yet; it waits for the answer to the question.
    album.take(picture(100));
    ASSERT_TRUE(album.showing());
    ServiceScreen question = album.screen(nullptr);
    ASSERT_EQ(question.controls.size(), 2u);
    EXPECT_TRUE(album.press("keep"));
    EXPECT_FALSE(album.showing());
    EXPECT_EQ(album.size(), Album::kMaxPhotos);
    EXPECT_EQ(page(album).back(), 1u) << "kept: the oldest stays";

    album.take(picture(101));
    // Colour 1 gives way to 101, which leaves 101 at the front and 2 at the back. The old file's
    // removal is checked only after writePending.
    EXPECT_TRUE(album.press("replace"));
    album.writePending();
    std::vector<std::uint32_t> shown = page(album);
    ASSERT_EQ(shown.size(), Album::kMaxPhotos);
    EXPECT_EQ(shown.front(), 101u);
    EXPECT_EQ(shown.back(), 2u);
    EXPECT_EQ(store.files.count("photo-0001.png"), 0u);
    EXPECT_EQ(store.files.size(), Album::kMaxPhotos);
}

TEST_F(AlbumTest, OnePhotoFullScreenUntilTheNextTapAndDeleteRemovesIt) {
    MemoryPhotoStore store;
    Album album(store);
    album.take(picture(7));
    album.take(picture(8));
    // Once written, the photo is no longer held whole, so showing it below has to read it back
    // from the store.
    album.writePending();
    album.open();
    ServiceScreen s = album.screen(nullptr);
    ASSERT_EQ(s.pictures.size(), 2u);
    // A reference into s, so it must not be used once s is assigned anew below.
    const ServicePicture& older = s.pictures[1];
    album.tap(older.x + older.w / 2, older.y + older.h / 2);
    s = album.screen(nullptr);
    ASSERT_EQ(s.kind, ServiceScreen::Kind::Photo);
    ASSERT_EQ(s.pictures.size(), 1u);
    EXPECT_EQ(colourOf(s.pictures[0]), 7u) << "decoded again from its PNG";
    EXPECT_EQ(s.pictures[0].pixels->width, 30);
    album.tap(750, 1000);
    EXPECT_EQ(album.screen(nullptr).kind, ServiceScreen::Kind::Album);
    // Controls are numbered from the newest, unlike the files: photo1 is colour 8, kept in
    // photo-0002.png. Deleting it leaves photo-0001.png and no second photo to press.
    EXPECT_TRUE(album.press("photo1"));
    EXPECT_TRUE(album.press("delete"));
    album.writePending();
    EXPECT_EQ(album.screen(nullptr).kind, ServiceScreen::Kind::Album);
    EXPECT_EQ(store.files.size(), 1u);
    EXPECT_EQ(store.files.count("photo-0001.png"), 1u);
    EXPECT_FALSE(album.press("photo2"));
}

// deleteKey and deleteKeys differ on purpose: giving up a single key leaves the photos, while
// deleting a list of keys, as a new game does, takes them too.
TEST_F(AlbumTest, ANewGamesDeleteTakesThePhotosAndOnlyThen) {
    FolderPhotoStore photos(folder, true);
    Album album(photos);
    MemoryStore save;
    SaveWithPhotos store(save, album);
    album.take(picture(1));
    album.writePending();
    store.save("doesHaveYumi", true);
    store.deleteKey("doesHaveYumi");  // a key given up during play
    EXPECT_EQ(album.size(), 1u);
    store.save("doesHaveYumi", true);
    std::string_view keys[] = {"doesHaveYumi"};
    store.deleteKeys(keys);
    EXPECT_FALSE(save.keyExists("doesHaveYumi"));
    EXPECT_EQ(album.size(), 0u);
    // No writePending comes before this: the files must be gone when deleteKeys returns.
    EXPECT_TRUE(filesIn(folder).empty());
    EXPECT_TRUE(store.problems().empty());
}

TEST_F(AlbumTest, AWindowThatDoesNotKeepTheSaveWritesNoPhoto) {
    FolderPhotoStore photos(folder, false);
    Album album(photos);
    album.take(picture(1));
    EXPECT_TRUE(album.writePending().empty());
    EXPECT_EQ(album.size(), 1u);
    EXPECT_TRUE(filesIn(folder).empty());
}

// Nothing was written, so there is no file to decode: the album must keep the whole photo in
// memory even after writePending.
TEST_F(AlbumTest, AWindowThatDoesNotKeepTheSaveStillShowsItsPhotos) {
    FolderPhotoStore photos(folder, false);
    Album album(photos);
    album.take(picture(0x224466));
    album.writePending();
    album.open();
    ASSERT_TRUE(album.press("photo1"));
    ServiceScreen one = album.screen(nullptr);
    ASSERT_EQ(one.pictures.size(), 1u);
    ASSERT_TRUE(one.pictures[0].pixels);
    EXPECT_EQ(colourOf(one.pictures[0]), 0x224466u);
}

// Pictures a host keeps itself, as the web page keeps images: the album sees
// their sizes and numbers, never their pixels.
class HostImages final : public PhotoStore {
public:
    int whole = 0;                      // whole photos alive, wherever held
    std::map<std::string, int> stored;  // name -> the image kept under it
    int next = 1;

    // Makes a picture with sizes and a number but no pixels. Its deleter lowers the count of whole
    // photos when the last holder lets go, and it reaches back into this object, so HostImages
    // must outlive every picture it gave out.
    std::shared_ptr<const ScreenPixels> image(bool isWhole) {
        auto* p = new ScreenPixels{isWhole ? 750 : 330, isWhole ? 1130 : 497, {}, next++};
        whole += isWhole;
        return std::shared_ptr<const ScreenPixels>(p, [this, isWhole](const ScreenPixels* q) {
            whole -= isWhole;
            delete q;
        });
    }
    std::vector<Stored> load(std::vector<std::string>&) override {
        std::vector<Stored> out;
        // Gives out thumbnails only, so that a launch does not raise the count of whole photos.
        for (const auto& [name, id] : stored) out.push_back({name, image(false)});
        return out;
    }
    std::shared_ptr<const ScreenPixels> thumb(const ScreenPixels&) override { return image(false); }
    std::string keep(const std::string& name, const ScreenPixels& picture) override {
        // Keeps the image's number and no reference to it; holding the picture here would keep
        // whole from ever falling back to 0.
        stored[name] = picture.image;
        return {};
    }
    std::shared_ptr<const ScreenPixels> picture(const std::string& name) override {
        // Each call makes a new whole picture, so an album that failed to let go of the one before
        // would show as a count of 2.
        return stored.count(name) ? image(true) : nullptr;
    }
    std::string remove(const std::string& name) override {
        stored.erase(name);
        return {};
    }
};

TEST(HostImagesAlbumTest, OnlyThePhotoShownIsWholeOnceKept) {
    HostImages images;
    Album album(images);
    for (int k = 0; k < 3; ++k) album.take(images.image(true));
    EXPECT_EQ(images.whole, 3) << "a photo is held whole until it is kept";
    EXPECT_TRUE(album.writePending().empty());
    EXPECT_EQ(images.stored.size(), 3u);
    EXPECT_EQ(images.whole, 0) << "kept photos are let go: only their thumbnails stay";
    album.open();
    ASSERT_TRUE(album.press("photo2"));
    EXPECT_EQ(images.whole, 1);
    ASSERT_TRUE(album.press("close"));
    ASSERT_TRUE(album.press("photo1"));
    EXPECT_EQ(images.whole, 1) << "the photo shown before is let go";
    // photo1 is the newest of the three, so the file that has to go is photo-0003.png.
    ASSERT_TRUE(album.press("delete"));
    EXPECT_EQ(images.whole, 0);
    EXPECT_TRUE(album.writePending().empty());
    EXPECT_EQ(images.stored.count("photo-0003.png"), 0u);
    EXPECT_EQ(images.stored.size(), 2u);

    // Reads the same store as the next launch would, while the first album still exists but is not
    // used again.
    Album again(images);  // the next launch
    EXPECT_TRUE(again.reload().empty());
    EXPECT_EQ(again.size(), 2u);
    again.take(images.image(true));
    again.writePending();
    // Only 1 and 2 are left, so the number 3 of the deleted photo is given out again.
    EXPECT_EQ(images.stored.count("photo-0003.png"), 1u) << "numbered after the newest kept";
}

// The whole name must match: a temporary file's extra ending, a missing number or a letter before
// the digits gives -1. Padding to four digits is not required, so photo-12.png counts as 12, but
// ten digits are refused even though 1234567890 would fit in a long.
TEST(PhotoNumberTest, OnlyThePhotosOwnNamesCount) {
    struct Case {
        const char* name;
        long number;
    } cases[] = {
        {"photo-0001.png", 1}, {"photo-12.png", 12}, {"photo-.png", -1},           {"photo-1.png.tmp", -1},
        {"photo-x1.png", -1},  {"save.txt", -1},     {"photo-1234567890.png", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(photoNumber(c.name), c.number) << c.name;
}

}  // namespace
}  // namespace torii
