// The player's photos of what they saw: the camera that keeps them, the
// album that shows them over the game, and where they are kept between
// launches. A host capability: the game never sees a photo.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "render/compose.h"
#include "services/simulated_services.h"
#include "stage/save_store.h"

namespace torii {

// Where photos are kept between launches, each under a name "photo-N.png"
// (a larger N is a newer photo), and how their pictures are made smaller,
// compressed and read again: the host's. The window keeps PNG files
// (hosts/common/photo_files.h); the web page keeps compressed images in the
// browser's storage, its pictures in images of its own (ScreenPixels::image).
class PhotoStore {
public:
    static constexpr int kThumbWidth = 330;  // the album page's pictures, at most

    struct Stored {
        std::string name;
        std::shared_ptr<const ScreenPixels> thumb;  // none: the photo is damaged
    };
    virtual ~PhotoStore() = default;
    // Every photo kept, in no particular order, with its thumbnail; PROBLEMS
    // gets a line for each one that could not be read at all.
    virtual std::vector<Stored> load(std::vector<std::string>& problems) = 0;
    // A photo's thumbnail, kThumbWidth wide at most.
    virtual std::shared_ptr<const ScreenPixels> thumb(const ScreenPixels& picture) = 0;
    // Compresses and keeps a photo; what went wrong, or an empty string. The
    // album calls it between frames.
    virtual std::string keep(const std::string& name, const ScreenPixels& picture) = 0;
    // The whole photo again, as kept; none when it cannot be read.
    virtual std::shared_ptr<const ScreenPixels> picture(const std::string& name) = 0;
    virtual std::string remove(const std::string& name) = 0;
};

// The number in a photo's name, or -1 when the name is not a photo's.
long photoNumber(std::string_view name);

class Album {
public:
    static constexpr std::size_t kMaxPhotos = 12;
    static constexpr double kFlashSeconds = 0.25;

    explicit Album(PhotoStore& store);

    // Reads the store (at launch): the newest twelve readable photos; each
    // damaged one is skipped and named in what it returns.
    std::vector<std::string> reload();

    // Keeps a picture as the newest photo. With the album full it asks first
    // whether to replace the oldest, and keeps the picture until answered.
    // It is compressed and kept by writePending(), which a host calls when idle.
    void take(std::shared_ptr<const ScreenPixels> picture);
    void take(ScreenPixels pixels) { take(std::make_shared<const ScreenPixels>(std::move(pixels))); }
    // Compresses and keeps the photos taken since; returns what went wrong.
    std::vector<std::string> writePending();
    // Forgets every photo, on disk too (a new game's yes).
    std::vector<std::string> clear();

    std::size_t size() const { return photos_.size(); }
    bool showing() const { return shown_ != Shown::Nothing; }
    void open();
    void close() { shown_ = Shown::Nothing; }

    // The album's screen (page, one photo or the question), in canvas units,
    // its words from WORDS (the "album.*" texts of the language shown).
    ServiceScreen screen(const Words* words) const;
    // A tap while the album shows; it takes every one.
    void tap(float x, float y);
    // A control by name (play scripts): close, photoN (newest is 1), delete,
    // replace, keep. False when the screen shown has none of that name.
    bool press(const std::string& control);

private:
    struct Photo {
        std::string name;
        bool kept = false;                            // handed to the store
        std::shared_ptr<const ScreenPixels> picture;  // while not kept, or while shown
        std::shared_ptr<const ScreenPixels> thumb;
    };
    enum class Shown { Nothing, Page, One, Question };

    void keep(std::shared_ptr<const ScreenPixels> picture);
    void remove(std::size_t index);
    void show(std::size_t index);
    std::string nextName();

    PhotoStore& store_;
    std::deque<Photo> photos_;                     // newest first
    std::shared_ptr<const ScreenPixels> waiting_;  // taken with the album full, until the question is answered
    std::vector<std::string> pendingRemovals_;
    Shown shown_ = Shown::Nothing;
    std::size_t one_ = 0;  // the photo shown full-screen
    long last_ = 0;        // the largest number given to a photo
};

// Whether the camera (the object CAMERA of the scene) takes a photo now: it is
// shown, on top where it lies, and no timed chain is on its way.
bool cameraOffered(const Engine& engine, int camera);

// The part of the canvas a photo keeps: all of it but the bar the camera sits
// in, when that bar spans the canvas at its top or bottom edge.
CanvasRect photoFrame(const Engine& engine, int camera);

// How wide a photo is kept at most, in pixels: half the canvas, which a
// phone's screen shows sharp enough to read a clue, in some 100 to 160 KB.
inline constexpr int kPhotoWidth = 750;

// A store that forgets the photos when a new game deletes the saved game.
class SaveWithPhotos final : public SaveStore {
public:
    SaveWithPhotos(SaveStore& save, Album& album) : save_(save), album_(album) {}
    void save(std::string_view key, bool value) override { save_.save(key, value); }
    bool load(std::string_view key) const override { return save_.load(key); }
    bool keyExists(std::string_view key) const override { return save_.keyExists(key); }
    void deleteKey(std::string_view key) override { save_.deleteKey(key); }
    // The new game's delete: the whole game goes in one write, the photos after it.
    void deleteKeys(std::span<const std::string_view> keys) override {
        save_.deleteKeys(keys);
        problems_ = album_.clear();
    }
    const std::vector<std::string>& problems() const { return problems_; }

private:
    SaveStore& save_;
    Album& album_;
    std::vector<std::string> problems_;
};

}  // namespace torii
