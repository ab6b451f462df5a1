// The save file: "torii-save 1" on the first line, then one "key=true" or
// "key=false" line per key, written to a temporary file, flushed to disk and
// renamed over the old one.
#include "engine/file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace torii {

namespace {
constexpr const char* kHeader = "torii-save 1";
}  // namespace

FileStore::FileStore(std::filesystem::path path) : path_(std::move(path)) {
    std::error_code ec;
    // A temporary file left by a write that was cut short is never the save.
    std::filesystem::remove(path_.string() + ".tmp", ec);
    auto status = std::filesystem::status(path_, ec);
    if (status.type() == std::filesystem::file_type::not_found) return;  // no save yet

    std::string problem;
    std::map<std::string, bool> keys;
    std::ifstream in(path_, std::ios::binary);
    std::string line;
    if (!std::filesystem::is_regular_file(status) || !in) {
        problem = "cannot be read";
    } else if (!std::getline(in, line) || (line != kHeader && line != std::string(kHeader) + "\r")) {
        problem = "first line is not '" + std::string(kHeader) + "'";
    } else {
        for (int number = 2; std::getline(in, line); ++number) {
            if (!line.empty() && line.back() == '\r') line.pop_back();  // written on Windows
            if (line.empty()) continue;
            auto eq = line.find('=');
            std::string key = line.substr(0, eq);
            std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
            if (eq == std::string::npos || !validSaveKey(key) || (value != "true" && value != "false")) {
                problem = "line " + std::to_string(number) + " is not key=true or key=false";
                break;
            }
            keys[key] = value == "true";
        }
        if (problem.empty() && in.bad()) problem = "cannot be read to the end";
    }
    if (problem.empty()) {
        keys_ = std::move(keys);
        return;
    }
    // Never write over a save that could not be read: keep it aside, or, if
    // even that fails, refuse to save at all.
    in.close();
    std::string aside = path_.string() + ".bad";
    std::filesystem::rename(path_, aside, ec);
    if (!ec) {
        loadProblem_ = path_.string() + ": " + problem + "; kept as " + aside + ", starting with no save";
    } else {
        readOnly_ = true;
        loadProblem_ = path_.string() + ": " + problem + ", and it could not be kept aside as " + aside + " (" +
                       ec.message() + "); nothing will be saved, so that it is not overwritten";
    }
}

void FileStore::save(std::string_view key, bool value) {
    if (readOnly_) {
        writeProblem_ = "not saved, to keep the unreadable save file: " + loadProblem_;
        return;
    }
    if (!validSaveKey(key)) {
        writeProblem_ = "refused to save the key '" + std::string(key) + "'";
        return;
    }
    keys_[std::string(key)] = value;
    write();
}

bool FileStore::load(std::string_view key) const {
    auto it = keys_.find(std::string(key));
    return it != keys_.end() && it->second;
}

bool FileStore::keyExists(std::string_view key) const { return keys_.count(std::string(key)) > 0; }

void FileStore::deleteKey(std::string_view key) {
    if (keys_.erase(std::string(key)) && !readOnly_) write();
}

void FileStore::write() {
    std::ostringstream body;
    body << kHeader << '\n';
    for (const auto& [k, v] : keys_) body << k << '=' << (v ? "true" : "false") << '\n';
    std::string data = body.str();

    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    std::string temp = path_.string() + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        writeProblem_ = temp + ": cannot open: " + std::strerror(errno);
        return;
    }
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            writeProblem_ = temp + ": cannot write: " + std::strerror(errno);
            ::close(fd);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        writeProblem_ = temp + ": cannot flush: " + std::strerror(errno);
        return;
    }
    if (std::rename(temp.c_str(), path_.c_str()) != 0) {
        writeProblem_ = path_.string() + ": cannot replace: " + std::strerror(errno);
        std::filesystem::remove(temp, ec);
        return;
    }
    // Make the rename itself durable.
    int dir = ::open(path_.parent_path().empty() ? "." : path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0 || ::fsync(dir) != 0) {
        writeProblem_ = path_.parent_path().string() + ": cannot flush the folder: " + std::strerror(errno);
        if (dir >= 0) ::close(dir);
        return;
    }
    ::close(dir);
    writeProblem_.clear();
}

std::filesystem::path FileStore::defaultPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "torii/save.txt";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/torii/save.txt";
    return "torii-save.txt";
}

}  // namespace torii
