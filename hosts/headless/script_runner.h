// The play-script runner as its two files share it: the commands
// (play_script.cpp) and the expectations (expectations.cpp). Each is a row
// of a table: its name, how many words it takes, the member that runs it and
// its forms as docs/play-scripts.md writes them.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/memory_store.h"
#include "hosts/common/photo_files.h"
#include "hosts/common/session.h"
#include "hosts/common/shared_log.h"
#include "hosts/headless/script_words.h"
#include "render/renderer.h"

namespace torii::play {

struct Failure {
    std::string reason;
};

[[noreturn]] inline void fail(const std::string& reason) { throw Failure{reason}; }

using Token = ScriptWord;
using Words = std::vector<Token>;

double number(const Token& t);
std::string joined(const std::vector<std::string>& v);
std::string fmt(double v);

class Runner;
using Handler = void (Runner::*)(const Words&);

// What a script plays on: the save, the photos kept beside it, the running
// game, and where the game tells its faults. A runner makes its own; a caller
// that plays on from where a script leaves the game lends its own (the
// monkey starts its rounds part way along a road). The game's cues and log
// lines are heard on a runner's own ground only.
struct Ground {
    MemoryStore& store;
    Album& album;
    Session& session;
    std::vector<std::string>& faults;  // in the order told
};

// A command: its name, the least and most arguments it takes (a command of
// several forms checks its own when it runs, to name the forms), what runs
// it, and its forms, " / " between them.
struct Command {
    std::string_view name;
    std::size_t least, most;
    Handler run;
    std::string_view forms;
};
inline constexpr std::size_t kAny = ~std::size_t{0};
std::span<const Command> commands();

// An expectation: the word after `expect`, the words of the whole line (0:
// its check counts them), the check, and its forms.
struct Expectation {
    std::string_view what;
    std::size_t words;
    Handler check;
    std::string_view forms;
};
std::span<const Expectation> expectations();

class Runner {
public:
    // On a fresh build of the scene, with a fresh in-memory save store and
    // hand-driven services.
    Runner(std::shared_ptr<const SceneDesc> scene, const RunOptions& options, std::filesystem::path script);
    // On the caller's ground, as it stands; the ground must outlive the runner.
    Runner(const Ground& ground, const RunOptions& options, std::filesystem::path script);
    ~Runner();

    // A command parsePlayScript has checked: known, with its number of
    // arguments, its frame count in range.
    void run(const ScriptCommand& c);

    // The commands (play_script.cpp).
    void storeKey(const Words& t);
    void restart(const Words& t);
    void language(const Words& t);
    void photo(const Words& t);
    void album(const Words& t);
    ServiceView view();
    void runFrames(const Words& t);
    void tap(const Words& t);
    void call(const Words& t);
    void slide(const Words& t);
    void shot(const Words& t);
    void sheet(const Words& t);
    void pause(const Words& t);
    void rewarded(const Words& t);
    void video(const Words& t);
    void interstitials(const Words& t);
    void services(const Words& t);
    void review(const Words& t);
    void beginPlay(const Words& t);
    void expect(const Words& t);

    // The expectations (expectations.cpp).
    void expectShown(const Words& t);
    void expectButtons(const Words& t);
    void expectWall(const Words& t);
    void expectPanel(const Words& t);
    void expectField(const Words& t);
    void expectText(const Words& t);
    void expectSaved(const Words& t);
    void expectMixer(const Words& t);
    void expectCues(const Words& t);
    void expectAds(const Words& t);
    void expectScreen(const Words& t);
    void expectBanners(const Words& t);
    void expectLog(const Words& t);

private:
    struct OwnGround;
    Runner(std::unique_ptr<OwnGround> own, const RunOptions& options, std::filesystem::path script);

    RunOptions options_;
    std::filesystem::path script_;    // where `begin-play` looks for the shared start
    std::unique_ptr<OwnGround> own_;  // empty on a lent ground
    MemoryStore& store_;
    Album& album_;
    Session* session_;
    std::vector<std::string>& faults_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<std::string> cues_;
    SharedLog log_;                        // the reward's line comes from the network's thread
    std::vector<std::string> sinceSheet_;  // shots since the last contact sheet
    long long frameCount_ = 0;             // the frames of the command running now
    bool beginning_ = false;               // the shared start is playing

    Engine& engine() { return session_->engine(); }
    void checkFaults();
    void frames(long long n);
    static std::pair<std::string, std::string> split(const std::string& s, const char* form);
    int instance(const std::string& name);
    const FieldInfo& fieldOf(const std::string& ref, int& inst);
    int object(const std::string& ref);
    const std::string& name(int object) { return engine().scene().objects[object].name; }
    bool isObjectField(const std::string& ref);
    int control(const std::string& target, bool slider);
    std::filesystem::path shotPath(const std::string& file, const std::string& what);
    std::string onScreen();
};

}  // namespace torii::play
