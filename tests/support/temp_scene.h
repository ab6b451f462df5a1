// A scene folder written to a temporary directory, for tests that need a
// small scene of their own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace torii::testing {

class TempScene {
public:
    TempScene() {
        std::random_device rd;
        folder_ =
            std::filesystem::temp_directory_path() / ("torii-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(folder_);
    }
    ~TempScene() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    TempScene(const TempScene&) = delete;
    TempScene& operator=(const TempScene&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    void write(const std::string& file, const std::string& text) const {
        auto path = folder_ / file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

private:
    std::filesystem::path folder_;
};

}  // namespace torii::testing
