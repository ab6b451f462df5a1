// Photos as the window and play scripts keep them: PNG files, made and read
// with cairo, in the save's folder or in memory; and the photo the window
// takes, drawn again from its renderer.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "hosts/common/album.h"
#include "render/renderer.h"

namespace torii {

// Photos kept as PNG files, under their names; the files' bytes are the
// subclass's to keep.
class PngPhotoStore : public PhotoStore {
public:
    struct File {
        std::string name, png;
    };
    std::vector<Stored> load(std::vector<std::string>& problems) override;
    std::shared_ptr<const ScreenPixels> thumb(const ScreenPixels& picture) override;
    std::string keep(const std::string& name, const ScreenPixels& picture) override;
    std::shared_ptr<const ScreenPixels> picture(const std::string& name) override;

protected:
    // Every file kept; PROBLEMS gets a line for each one that cannot be read.
    virtual std::vector<File> stored(std::vector<std::string>& problems) = 0;
    // The bytes of one file; false when it cannot be read.
    virtual bool read(const std::string& name, std::string& png) = 0;
    virtual std::string write(const std::string& name, std::string_view png) = 0;
};

// For play scripts and tests: kept as long as the store lives, across restarts.
class MemoryPhotoStore final : public PngPhotoStore {
public:
    std::string remove(const std::string& name) override;
    std::map<std::string, std::string> files;

protected:
    std::vector<File> stored(std::vector<std::string>&) override;
    bool read(const std::string& name, std::string& png) override;
    std::string write(const std::string& name, std::string_view png) override;
};

// PNG files in the save's folder, each written as the save is (a temporary
// file, flushed, renamed). When another window keeps the save, nothing is
// written or removed there: its photos stay in memory.
class FolderPhotoStore final : public PngPhotoStore {
public:
    FolderPhotoStore(std::filesystem::path folder, bool writable) : folder_(std::move(folder)), writable_(writable) {}
    std::string remove(const std::string& name) override;

protected:
    std::vector<File> stored(std::vector<std::string>& problems) override;
    bool read(const std::string& name, std::string& png) override;
    std::string write(const std::string& name, std::string_view png) override;

private:
    std::filesystem::path folder_;
    bool writable_;
    std::map<std::string, std::string> unwritten_;  // kept here while the save is another window's
};

// The canvas as drawn at SCALE pixels a canvas unit, without the bar, then
// made kPhotoWidth wide when it is wider.
ScreenPixels drawPhoto(Renderer& renderer, const Engine& engine, int camera, double scale);

}  // namespace torii
