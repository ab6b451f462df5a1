// The save file: "torii-save 1" on the first line, then one "key=true" or
// "key=false" line per key, written to a temporary file, flushed to disk and
// renamed over the old one; the folder is locked by the game that keeps it.
#include "engine/file_store.h"

#include "engine/text_lines.h"
#include "engine/version.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace torii {

namespace {
constexpr std::string_view kHeader = "torii-save 1";
constexpr std::string_view kHeaderStem = "torii-save ";
constexpr std::string_view kWrittenBy = "# written by torii ";
constexpr int kMaxKeptAside = 100;  // PATH.bad, PATH.bad.2 ... PATH.bad.100

std::string errorText(int error) { return std::strerror(error); }

// A version after ours, however many digits it has: versions only grow.
bool isLaterVersion(std::string_view s) {
    if (s.empty() || s[0] == '0') return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return s.size() > 1 || s[0] > '1';
}

std::string_view withoutTrailingSpaces(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Where the save's bytes are: the path itself, or, when a symbolic link
// stands there (a save kept in a synced folder), what it leads to, link by
// link, so that a write replaces the target and keeps the link.
std::filesystem::path linkedTarget(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    for (int hops = 0; hops < 40; ++hops) {  // as many as the kernel follows
        std::error_code ec;
        if (!std::filesystem::is_symlink(at, ec)) return at;
        std::filesystem::path to = std::filesystem::read_symlink(at, ec);
        if (ec) return at;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return at;
}

// Reads the whole file without blocking on what is not a file (a pipe): its
// text, or the reason it cannot be read. Missing is not a reason.
enum class ReadOutcome { Missing, Unreadable, TooLarge, Read };
ReadOutcome readWhole(const std::filesystem::path& path, std::string& text, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadOutcome::Missing;
        why = errorText(errno);
        return ReadOutcome::Unreadable;
    }
    struct stat st {};
    ReadOutcome outcome = ReadOutcome::Read;
    if (::fstat(fd, &st) != 0) {
        why = errorText(errno);
        outcome = ReadOutcome::Unreadable;
    } else if (S_ISDIR(st.st_mode)) {
        why = "it is a folder, not a file";
        outcome = ReadOutcome::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a plain file";
        outcome = ReadOutcome::Unreadable;
    } else if (static_cast<unsigned long long>(st.st_size) > kMaxSaveBytes) {
        why = std::to_string(st.st_size) + " bytes, far more than a save holds";
        outcome = ReadOutcome::TooLarge;
    } else {
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = errorText(errno);
                outcome = ReadOutcome::Unreadable;
                break;
            }
            if (n == 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > kMaxSaveBytes) {  // it grew while we read
                why = "more than " + std::to_string(kMaxSaveBytes) + " bytes, far more than a save holds";
                outcome = ReadOutcome::TooLarge;
                break;
            }
        }
    }
    ::close(fd);  // read-only: nothing to lose if closing fails
    return outcome;
}

// Flushes a folder, so that a rename in it is on disk; the error, or empty.
std::string flushFolder(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errorText(errno);
    std::string problem = ::fsync(dir) != 0 ? errorText(errno) : "";
    ::close(dir);
    return problem;
}

// Removes a temporary file; what became of it, for a message.
std::string removeTemporary(const std::string& temp) {
    if (::unlink(temp.c_str()) == 0 || errno == ENOENT) return "the temporary file " + temp + " was removed";
    return "the temporary file " + temp + " could not be removed either (" + errorText(errno) + ")";
}

}  // namespace

SaveText parseSaveText(std::string_view text) {
    SaveText out;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark, from a Windows editor
    std::string_view line;
    bool read = nextLine(text, line);
    if (!read || withoutTrailingSpaces(line) != kHeader) {
        if (line.substr(0, kHeaderStem.size()) == kHeaderStem) {
            // Ours, but not of this version: a later game's save is whole,
            // and one we cannot tell may be too.
            out.newer = true;
            std::string_view version = withoutTrailingSpaces(line.substr(kHeaderStem.size()));
            out.problem = isLaterVersion(version)
                              ? "it was written by a newer version of the game ('" + std::string(line) + "')"
                              : "its first line '" + std::string(line) + "' names a version this game does not know";
        } else {
            out.problem = "its first line is not '" + std::string(kHeader) + "'";
        }
        return out;
    }
    for (int number = 2; nextLine(text, line); ++number) {
        if (line.empty()) continue;
        // A remark, such as which version of the game wrote the file.
        if (line[0] == '#') {
            if (line.substr(0, kWrittenBy.size()) == kWrittenBy)
                out.writtenBy = withoutTrailingSpaces(line.substr(kWrittenBy.size()));
            continue;
        }
        std::size_t eq = line.find('=');
        std::string_view key = line.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
        if (eq == std::string_view::npos || !isStorableKey(key) || (value != "true" && value != "false")) {
            out.problem = "its line " + std::to_string(number) + " is not key=true or key=false";
            out.keys.clear();
            return out;
        }
        out.keys[std::string(key)] = value == "true";
    }
    return out;
}

std::string saveText(const std::map<std::string, bool>& keys) {
    // The format's number heads the file; the game's version is a remark
    // beside it, so that any version of one format reads the others' saves.
    std::string text(kHeader);
    text += '\n';
    text += kWrittenBy;
    text += kVersion;
    text += '\n';
    for (const auto& [k, v] : keys) text += k + (v ? "=true\n" : "=false\n");
    return text;
}

FileStore::FileStore(std::filesystem::path path) : path_(std::move(path)) {
    if (!lockFolder()) {
        // Another running game keeps this save: read what it saved, and
        // touch nothing, so that neither game writes over the other.
        openElsewhere_ = readOnly_ = true;
        loadProblem_ = "the game is already open elsewhere, and that one keeps the saved game " + path_.string() +
                       ". This one plays without saving; close it and go on in the other, or close the other and "
                       "start this one again.";
        std::string text, why;
        if (readWhole(path_, text, why) == ReadOutcome::Read) {
            SaveText save = parseSaveText(text);
            if (save.problem.empty()) keys_ = std::move(save.keys);
        }
        return;
    }
    removeLeftoverTemporary(path_.string() + ".tmp");
    if (std::filesystem::path target = linkedTarget(path_); target != path_)
        removeLeftoverTemporary(target.string() + ".tmp");
    std::string text, why;
    switch (readWhole(path_, text, why)) {
        case ReadOutcome::Missing: return;  // no save yet
        case ReadOutcome::Unreadable:
            // Its progress is probably whole: leave it exactly as it is.
            readOnly_ = true;
            loadProblem_ = "the saved game " + path_.string() + " cannot be read (" + why +
                           "). It is left as it is, and nothing will be saved while the game runs, so that it is not "
                           "overwritten: make it readable, then start the game again.";
            return;
        case ReadOutcome::TooLarge: keepAside(why); return;
        case ReadOutcome::Read: break;
    }
    SaveText save = parseSaveText(text);
    if (save.problem.empty()) {
        keys_ = std::move(save.keys);
    } else if (save.newer) {
        readOnly_ = true;
        loadProblem_ = "the saved game " + path_.string() + " is not read: " + save.problem +
                       ". It is left as it is, and nothing will be saved while this version runs.";
    } else {
        keepAside(save.problem);
    }
}

FileStore::~FileStore() {
    if (lock_ >= 0) ::close(lock_);  // lets the next game have the save
}

// True when this store may keep the save: it holds the folder's lock, or the
// folder cannot be locked at all (a file system without locks), in which case
// it goes on as before locks.
bool FileStore::lockFolder() {
    std::filesystem::path folder = path_.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // a failure shows when saving
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lock_ = fd;
        return true;
    }
    bool heldElsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return !heldElsewhere;
}

void FileStore::removeLeftoverTemporary(const std::string& temp) {
    // A temporary file left by a write that was cut short is never the save,
    // and with the folder locked no other game is writing it.
    std::string problem;
    struct stat st {};
    if (::lstat(temp.c_str(), &st) != 0) {
        if (errno != ENOENT) problem = "the leftover file " + temp + " cannot be looked at (" + errorText(errno) + ").";
    } else if ((S_ISDIR(st.st_mode) ? ::rmdir(temp.c_str()) : ::unlink(temp.c_str())) != 0) {
        // A folder in its way is removed only when empty: it is not ours.
        problem = "the leftover " + std::string(S_ISDIR(st.st_mode) ? "folder " : "file ") + temp +
                  " could not be removed (" + errorText(errno) + "); until it is, no progress can be saved.";
    }
    if (!problem.empty()) loadProblem_ += (loadProblem_.empty() ? "" : " ") + problem;
}

// Moves a damaged save to the first free PATH.bad name, never over an
// earlier one; when that fails, nothing will be written over it.
void FileStore::keepAside(const std::string& why) {
    // Behind a link, the damaged file is its target: kept aside beside it, so
    // that the link stays and the next save goes where it leads.
    const std::filesystem::path damaged = linkedTarget(path_);
    std::string failure;
    std::string intro = "the saved game " + path_.string() + " is damaged: " + why + ".";
    if (!loadProblem_.empty()) intro = loadProblem_ + " " + intro;
    for (int n = 1; n <= kMaxKeptAside && failure.empty(); ++n) {
        std::string aside = damaged.string() + ".bad";
        if (n > 1) aside += '.' + std::to_string(n);
        // A hard link never replaces what exists; where the file system has
        // none, a rename to a name that is free.
        if (::link(damaged.c_str(), aside.c_str()) == 0) {
            if (::unlink(damaged.c_str()) != 0) {
                failure = "it could not be removed after linking it as " + aside + " (" + errorText(errno) + ")";
                if (::unlink(aside.c_str()) != 0) failure += "; " + aside + " is left as a second name for it";
                break;
            }
        } else if (errno == EEXIST) {
            continue;
        } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK || errno == EXDEV) {
            struct stat st {};
            if (::lstat(aside.c_str(), &st) == 0) continue;
            if (errno != ENOENT) {
                failure = aside + " cannot be looked at (" + errorText(errno) + ")";
                break;
            }
            if (std::rename(damaged.c_str(), aside.c_str()) != 0) {
                failure = "it could not be renamed to " + aside + " (" + errorText(errno) + ")";
                break;
            }
        } else {
            failure = "it could not be kept aside as " + aside + " (" + errorText(errno) + ")";
            break;
        }
        std::string flush = flushFolder(damaged);
        loadProblem_ = intro + " It is kept as " + aside + " and the game starts with no saved progress." +
                       (flush.empty() ? "" : " (Its folder could not be flushed to disk: " + flush + ".)");
        return;
    }
    if (failure.empty())
        failure = "the names " + damaged.string() + ".bad to .bad." + std::to_string(kMaxKeptAside) +
                  " are all taken by damaged saves kept earlier";
    readOnly_ = true;
    loadProblem_ = intro + " It is left as it is, since " + failure +
                   "; nothing will be saved while the game runs, so that it is not overwritten.";
}

void FileStore::save(std::string_view key, bool value) {
    if (!isStorableKey(key)) {
        writeProblem_ = "not saved: '" + std::string(key) + "' is not a key a save file can hold";
        return;
    }
    keys_[std::string(key)] = value;
    if (readOnly_) {
        writeProblem_ = spared("not saved");
        return;
    }
    write();
}

bool FileStore::load(std::string_view key) const {
    auto it = keys_.find(std::string(key));
    return it != keys_.end() && it->second;
}

bool FileStore::keyExists(std::string_view key) const { return keys_.count(std::string(key)) > 0; }

void FileStore::deleteKey(std::string_view key) { deleteKeys({&key, 1}); }

void FileStore::deleteKeys(std::span<const std::string_view> keys) {
    bool changed = false;
    for (std::string_view key : keys) changed = keys_.erase(std::string(key)) > 0 || changed;
    if (!changed) return;
    if (readOnly_) {
        writeProblem_ = spared("not deleted from disk");
        return;
    }
    write();
}

std::string FileStore::spared(std::string_view what) const {
    if (openElsewhere_) return std::string(what) + ": the game is open elsewhere, and that one keeps the saved game";
    return std::string(what) + ", to spare the saved game that could not be read: " + loadProblem_;
}

FileWrite replaceFile(const std::filesystem::path& path, std::string_view data) {
    const std::string temp = path.string() + ".tmp";
    FileWrite w;
    auto failed = [&](std::string why, bool remove) {
        w.problem = std::move(why);
        if (remove) w.problem += "; " + removeTemporary(temp);
        return w;
    };
    // Never through a link: a link left where the temporary file goes is
    // refused, not followed to wherever it points.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return failed(temp + " cannot be opened for writing (" + errorText(errno) + ")", false);
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string why = "writing " + temp + " failed (" + (n < 0 ? errorText(errno) : "nothing written") + ")";
            ::close(fd);
            return failed(why, true);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        std::string why = temp + " could not be flushed to disk (" + errorText(errno) + ")";
        ::close(fd);
        return failed(why, true);
    }
    if (::close(fd) != 0) return failed(temp + " could not be closed (" + errorText(errno) + ")", true);
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        return failed(temp + " could not replace " + path.string() + " (" + errorText(errno) + "), which is unchanged",
                      true);
    w.replaced = true;
    w.problem = flushFolder(path);
    return w;
}

void FileStore::write() {
    const std::filesystem::path target = linkedTarget(path_);
    const std::string notSaved = "not saved: ";

    if (!target.parent_path().empty()) {
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) {
            writeProblem_ =
                notSaved + "the folder " + target.parent_path().string() + " cannot be made (" + ec.message() + ")";
            return;
        }
    }
    FileWrite w = replaceFile(target, saveText(keys_));
    if (!w.replaced)
        writeProblem_ = notSaved + w.problem;
    else if (!w.problem.empty())
        writeProblem_ = "saved in " + target.string() + ", but its folder could not be flushed to disk (" + w.problem +
                        "): a crash now may lose the last change";
    else
        writeProblem_.clear();
}

std::filesystem::path FileStore::defaultPath() {
    // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory
    // rules say: it would put the save wherever the game was started from.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "torii/save.txt";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/torii/save.txt";
    return "torii-save.txt";
}

}  // namespace torii
