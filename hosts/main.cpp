// The torii command: the desktop game, or headless play scripts and checks.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "engine/file_store.h"
#include "engine/scene_lint.h"
#include "engine/scene_loader.h"
#include "engine/scene_pack.h"
#include "engine/version.h"
#include "hosts/common/session.h"
#include "hosts/headless/monkey.h"
#include "hosts/headless/play_script.h"
#include "hosts/headless/solver.h"
#include "render/text.h"

#ifdef TORII_DESKTOP
#include "hosts/desktop/desktop.h"
#endif

namespace {

// Goes to stderr when a command's arguments do not fit, and to stdout for --help and -h. Nothing
// ties it to the parsing loops of the run functions, so an option added or renamed there has to be
// changed here by hand.
const char* kUsage =
    "usage: torii [--scene DIR] [--fullscreen]   play in a window\n"
    "             [--yaml]                       (read the scene's YAML even beside a fresh scene.pack)\n"
    "       torii --version                      say which version this is\n"
    "             [--verbose] [--quit-after S]   (report taps; close after S seconds)\n"
    "             [--SERVICE BEHAVIOUR]...       how our ad, video and review services act\n"
    "       torii test [--shots DIR] PATH...     run play scripts headless\n"
    "       torii check [DIR]                    check a scene folder (the game's own unless told)\n"
    "       torii pack DIR OUT                   check a scene folder and write it as a pack\n"
    "       torii texts [--language L] [DIR]     list every text a player can read, one a line with its key\n"
    "       torii solve [--jobs N] [--max-states N] [--consistency] [--first-arrivals]\n"
    "                   [--no-chain-taps] [--road FILE.play] [DIR]\n"
    "                                            prove the scene can be finished from every state\n"
    "                                            (and, asked, that every shown component is consistent in each)\n"
    "       torii monkey [--taps N] [--seed S] [--max-wait SECONDS] [--road FILE.play [--round-taps N]]\n"
    "                    [--require-controls PERCENT] [--require-keys all] [DIR]\n"
    "                                            play by random taps and waits, checking the game after each\n"
    "                                            (in rounds from points along a road; asked, tap that share\n"
    "                                            of the controls and make the game write every saved key)\n";

// Exit codes: 0 when the scripts all pass, 1 when at least one fails, 2 when no script could be
// run (bad arguments, scripts not collected, scene not loaded). A caller can thus tell a failing
// game from a failing call.
int runTests(const std::vector<std::string>& args) {
    torii::RunOptions options;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--shots") {
            // Checked before the ++i below steps onto the value: in `--shots` alone, i + 1 equals
            // the size and there is no folder to read.
            if (i + 1 == args.size()) {
                std::cerr << "torii test: --shots needs a folder\n";
                return 2;
            }
            options.shotFolder = args[++i];
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::string error;
    auto scripts = torii::collectScripts(paths, error);
    // The error string is what tells failure here, not an empty list. It is tested before the
    // scene is loaded, so a bad path is told at once and no script runs.
    if (!error.empty()) {
        std::cerr << "torii test: " << torii::printable(error) << "\n";
        return 2;
    }
    // Loaded once, from the default scene folder, and handed to each script's run through a
    // pointer to const. `torii test` has no argument for another scene.
    std::shared_ptr<const torii::SceneDesc> scene;
    try {
        scene = torii::loadOrThrow(torii::defaultSceneFolder());
    } catch (const std::exception& e) {
        std::cerr << "torii test: " << torii::printable(e.what()) << "\n";
        return 2;
    }
    int passed = 0, failed = 0;
    for (const auto& script : scripts) {
        // A failed script does not stop the loop: the later ones still run, and the two counts at
        // the end cover the whole list.
        torii::ScriptOutcome r = torii::runPlayScript(script, scene, options);
        if (r.passed) {
            ++passed;
            std::cout << "ok " << torii::printable(script.string()) << "\n";
        } else {
            ++failed;
            std::cout << "FAIL " << torii::printable(script.string()) << ":" << r.line << ": "
                      << torii::printable(r.reason) << "\n";
        }
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed ? 1 : 0;
}

// Without a folder, checks the scene the game plays (the installed one, when
// installed) and says where it is.
int runCheck(const std::vector<std::string>& args) {
    // Works in two stages. Problems from loading come first, and only a scene that did load goes
    // on to the lint and to the check for texts that overflow. Exits with 1 if either stage fails,
    // 2 for more than one argument.
    if (args.size() > 1) {
        std::cerr << kUsage;
        return 2;
    }
    const std::filesystem::path folder = args.empty() ? torii::defaultSceneFolder() : std::filesystem::path(args[0]);
    torii::LoadResult r = torii::loadScene(folder, torii::gameRegistry());
    // Printed whether or not the scene loaded. What decides failure is the missing scene below, so
    // problems that come with a loaded scene are shown and the check carries on.
    for (const torii::Problem& p : r.problems) std::cout << torii::printable((folder / p.text()).string()) << "\n";
    if (!r.scene) {
        std::cout << r.problems.size() << " problem(s)\n";
        return 1;
    }
    std::vector<torii::Problem> lint = torii::lintScene(*r.scene, torii::gameRegistry());
    // Added to the lint's own list so that one count and one exit code cover both kinds.
    for (torii::Problem& p : torii::overflowingTexts(*r.scene)) lint.push_back(std::move(p));
    for (const torii::Problem& p : lint) std::cout << torii::printable((folder / p.text()).string()) << "\n";
    if (!lint.empty()) {
        std::cout << lint.size() << " problem(s) a player would meet\n";
        return 1;
    }
    std::cout << "scene " << torii::printable(r.scene->name) << " in " << torii::printable(folder.string()) << ": "
              << r.scene->objects.size() << " objects, " << r.scene->components.size() << " components, no problems\n";
    return 0;
}

// Every text a player can read, in one language (the game's own unless
// told), a line each: the key, a tab, the text with its line breaks as \n.
int runTexts(const std::vector<std::string>& args) {
    std::string language;
    std::vector<std::string> rest;
    // An option takes its value only when one follows it: in `--language en DIR`, ++i steps over
    // "en" and DIR alone is left in rest.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--language" && i + 1 < args.size())
            language = args[++i];
        else
            rest.push_back(args[i]);
    }
    if (rest.size() > 1) {
        std::cerr << kUsage;
        return 2;
    }
    const std::filesystem::path folder = rest.empty() ? torii::defaultSceneFolder() : std::filesystem::path(rest[0]);
    torii::LoadResult r = torii::loadScene(folder, torii::gameRegistry());
    // Sent to stderr, unlike in runCheck, because stdout here carries the list itself and should
    // hold nothing but key, tab and text.
    for (const torii::Problem& p : r.problems) std::cerr << torii::printable((folder / p.text()).string()) << "\n";
    if (!r.scene) return 1;
    // Tested before front() is called below, which is undefined on an empty vector.
    if (r.scene->languages.empty()) {
        std::cerr << "torii texts: the scene in " << torii::printable(folder.string()) << " has no texts\n";
        return 1;
    }
    // The first language stands in for "the game's own". The pointer refers into r.scene, so r
    // must outlive the loop that prints. An empty --language value counts as none given and keeps
    // this choice.
    const torii::Language* chosen = &r.scene->languages.front();
    if (!language.empty()) {
        // Cleared first, so that a code which matches nothing is caught below and does not fall
        // back to the first language without a word.
        chosen = nullptr;
        for (const torii::Language& l : r.scene->languages)
            if (l.code == language) chosen = &l;
        if (!chosen) {
            std::cerr << "torii texts: the scene has no language '" << torii::printable(language) << "'\n";
            return 2;
        }
    }
    for (const auto& [key, text] : chosen->texts) {
        std::string line;
        // A text of two lines, "a" and "b", comes out as a, backslash, n, b. Without this, the
        // text would spread over two output lines and break the rule of one line for each key.
        for (char c : text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
        std::cout << key << "\t" << line << "\n";
    }
    return 0;
}

// Writes the scene as a pack, read back and compared before it is kept: a
// pack that would not load the same scene is never left behind.
int runPack(const std::vector<std::string>& args) {
    // The output path has no default, and neither has the scene folder: both must be named, so a
    // pack is not written from or to a place nobody asked for.
    if (args.size() != 2) {
        std::cerr << kUsage;
        return 2;
    }
    torii::LoadResult r = torii::loadScene(args[0], torii::gameRegistry());
    for (const torii::Problem& p : r.problems)
        std::cerr << torii::printable((std::filesystem::path(args[0]) / p.text()).string()) << "\n";
    // Only a scene that failed to load stops the pack. Problems reported beside a loaded scene
    // have been printed above and do not change the exit code. The lint of runCheck is not run
    // here.
    if (!r.scene) {
        std::cerr << "torii pack: " << r.problems.size() << " problem(s); nothing written\n";
        return 1;
    }
    std::string bytes = torii::writePack(*r.scene);
    // Reads the bytes still in memory, before anything touches the disk. When the comparison
    // fails, a file already at the output path stays as it was.
    torii::LoadResult back = torii::readPack(bytes, args[1], r.scene->folder, torii::gameRegistry());
    // The null test must come first, as the comparison dereferences back.scene. The comparison is
    // as deep as the scene's own ==, so data which that operator passes over would not be noticed
    // here.
    if (!back.scene || !(*back.scene == *r.scene)) {
        std::cerr << "torii pack: the pack does not read back as the scene"
                  << (back.problems.empty() ? std::string() : ": " + back.problems.front().text()) << "\n";
        return 1;
    }
    torii::FileWrite written = torii::replaceFile(args[1], bytes);
    // Two separate results are read from the write. replaced false means failure and exit 1;
    // replaced true with a problem text means the pack is in place, and the message below is a
    // warning that leaves the exit code at 0.
    if (!written.replaced) {
        std::cerr << "torii pack: " << torii::printable(args[1])
                  << ": cannot be written: " << torii::printable(written.problem) << "\n";
        return 1;
    }
    if (!written.problem.empty())
        std::cerr << "torii pack: " << torii::printable(args[1])
                  << ": written, but its folder could not be flushed to disk (" << written.problem << ")\n";
    std::cout << "scene " << torii::printable(r.scene->name) << ": " << r.scene->objects.size() << " objects, "
              << r.scene->components.size() << " components, " << bytes.size() << " bytes in "
              << torii::printable(args[1]) << "\n";
    return 0;
}

}  // namespace

// Turns the arguments into SolveOptions, runs the search and prints the report. Exits with 0 only
// when report.ok() holds, 1 when the proof failed or there is no road to write, 2 for bad
// arguments, a scene that does not load or a road file that cannot be written.
int runSolve(const std::vector<std::string>& args) {
    torii::SolveOptions options;
    std::vector<std::string> folders;
    std::string roadFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--road" && i + 1 < args.size()) {
            roadFile = args[++i];
        } else if (args[i] == "--max-states" && i + 1 < args.size()) {
            char* end = nullptr;
            unsigned long long n = std::strtoull(args[++i].c_str(), &end, 10);
            // end points at the first character not read, so "12x" is refused for the "x", and an
            // empty text for its 0. Overflow needs no errno test: strtoull then returns its
            // largest value, which is far above the limit.
            if (*end != '\0' || n == 0 || n > 100'000'000) {
                std::cerr << "torii solve: --max-states takes a whole number from 1 to 100000000, not '"
                          << torii::printable(args[i]) << "'\n";
                return 2;
            }
            options.maxStates = n;
        } else if (args[i] == "--first-arrivals") {
            // These two switches settle for a lesser proof in exchange for a smaller search. Both
            // are on in SolveOptions, so the plain command asks for the full one.
            options.everyArrival = false;
        } else if (args[i] == "--no-chain-taps") {
            options.chainTaps = false;
        } else if (args[i] == "--consistency") {
            options.consistency = true;
        } else if (args[i] == "--jobs" && i + 1 < args.size()) {
            char* end = nullptr;
            unsigned long n = std::strtoul(args[++i].c_str(), &end, 10);
            // 0 is refused although SolveOptions gives it a meaning: one thread for each usable
            // core is had by leaving --jobs out.
            if (*end != '\0' || n == 0 || n > 256) {
                std::cerr << "torii solve: --jobs takes a whole number from 1 to 256, not '"
                          << torii::printable(args[i]) << "'\n";
                return 2;
            }
            options.jobs = static_cast<unsigned>(n);
        } else {
            folders.push_back(args[i]);
        }
    }
    if (folders.size() > 1) {
        std::cerr << kUsage;
        return 2;
    }
    std::shared_ptr<const torii::SceneDesc> scene;
    try {
        scene = torii::loadOrThrow(folders.empty() ? torii::defaultSceneFolder() : std::filesystem::path(folders[0]));
    } catch (const std::exception& e) {
        std::cerr << "torii solve: " << torii::printable(e.what()) << "\n";
        return 2;
    }
    // The clock starts after loading, so the seconds printed are those of the search alone. A
    // steady clock is not moved when the system time is set.
    auto began = std::chrono::steady_clock::now();
    torii::SolveReport report = torii::solve(scene, options);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::cout << torii::describe(report) << "(" << std::fixed << std::setprecision(1) << seconds << " s)\n";
    if (!roadFile.empty()) {
        // Written only when it replayed to the ending, so that a stale road
        // cannot pass for this one.
        std::filesystem::remove(roadFile);
        // Asks less than report.ok(): a scene with dead ends or unreached controls still gets its
        // road written, and the command then exits with 1 on the last line. An ending reached only
        // within chains leaves endingReached false, so there is no road for it.
        if (!report.problem.empty() || !report.endingReached) {
            std::cerr << "torii solve: no road to write to " << roadFile << "\n";
            return 1;
        }
        // Binary mode keeps the script's line breaks as they are on every platform.
        std::ofstream out(roadFile, std::ios::binary);
        out << report.roadScript;
        // Covers a file that could not be opened as well, since a failed open leaves the stream in
        // a failed state. Flushing here brings out errors that buffering would hold back until the
        // destructor, where nobody would see them.
        if (!out.flush()) {
            std::cerr << "torii solve: cannot write " << roadFile << "\n";
            return 2;
        }
    }
    // ok() also demands a complete search, so meeting --max-states ends in 1 even if no fault was
    // found up to there.
    return report.ok() ? 0 : 1;
}

// Reads a whole number from min to max, or says what is wrong with it.
bool wholeNumber(const std::string& text, unsigned long long min, unsigned long long max, unsigned long long& out) {
    char* end = nullptr;
    // strtoull accepts a minus sign and wraps the value around: "-1" would become the largest
    // number and pass as a seed.
    if (text.empty() || text[0] == '-') return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise be taken for this one. The test matters where max is the largest value, as for
    // --seed: an overflowing text returns just that value and would pass the range check.
    errno = 0;
    out = std::strtoull(text.c_str(), &end, 10);
    return *end == '\0' && errno == 0 && out >= min && out <= max;
}

// Parses, plays, then judges in two steps: first whether the game faulted, then whether enough was
// tapped and saved. Exits with 0 when both are met, 1 when either is not, 2 when the run could not
// start.
int runMonkey(const std::vector<std::string>& args) {
    torii::MonkeyOptions options;
    // Drawn before parsing, so --seed simply overwrites it. Without it, each run differs, and the
    // seed printed later is what makes a run repeatable.
    options.seed = std::random_device{}();
    bool seedGiven = false;
    // Kept as typed, for the command that plays a fault again. Printing the parsed double would
    // round it: 1.23456789 would come out as 1.23457, and the waits could differ. An empty text
    // also marks an option that was not given.
    std::string maxWaitText, roundTapsText;
    double requireControls = 0;
    bool requireKeys = false;
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool hasValue = i + 1 < args.size();
        if (args[i] == "--taps" && hasValue) {
            unsigned long long n = 0;
            if (!wholeNumber(args[++i], 1, 1'000'000'000, n)) {
                std::cerr << "torii monkey: --taps takes a whole number from 1 to 1000000000, not '"
                          << torii::printable(args[i]) << "'\n";
                return 2;
            }
            options.taps = n;
        } else if (args[i] == "--seed" && hasValue) {
            unsigned long long n = 0;
            // The whole unsigned 64-bit range is allowed, 0 included, as any number can be a seed.
            if (!wholeNumber(args[++i], 0, ~0ull, n)) {
                std::cerr << "torii monkey: --seed takes a whole number, not '" << torii::printable(args[i]) << "'\n";
                return 2;
            }
            options.seed = n;
            seedGiven = true;
        } else if (args[i] == "--max-wait" && hasValue) {
            char* end = nullptr;
            maxWaitText = args[++i];
            double s = std::strtod(maxWaitText.c_str(), &end);
            // Less than a frame lets no game time pass: nothing timed would
            // ever run, and the round would tap a frozen game.
            if (maxWaitText.empty() || *end != '\0' || !(s * 60 >= 1 && s <= 3600)) {
                std::cerr << "torii monkey: --max-wait takes seconds from one frame (0.017) to 3600, not '"
                          << torii::printable(maxWaitText) << "'\n";
                return 2;
            }
            options.maxWait = s;
        } else if (args[i] == "--road" && hasValue) {
            options.road = args[++i];
        } else if (args[i] == "--round-taps" && hasValue) {
            unsigned long long n = 0;
            roundTapsText = args[++i];
            if (!wholeNumber(roundTapsText, 1, 1'000'000'000, n)) {
                std::cerr << "torii monkey: --round-taps takes a whole number from 1 to 1000000000, not '"
                          << torii::printable(roundTapsText) << "'\n";
                return 2;
            }
            options.roundTaps = n;
        } else if (args[i] == "--require-controls" && hasValue) {
            char* end = nullptr;
            const std::string& text = args[++i];
            requireControls = std::strtod(text.c_str(), &end);
            // Negated for the same reason as in --max-wait: "nan" fails both comparisons and is
            // refused.
            if (text.empty() || *end != '\0' || !(requireControls >= 0 && requireControls <= 100)) {
                std::cerr << "torii monkey: --require-controls takes a percentage from 0 to 100, not '"
                          << torii::printable(text) << "'\n";
                return 2;
            }
        } else if (args[i] == "--require-keys" && hasValue) {
            if (args[++i] != "all") {
                std::cerr << "torii monkey: --require-keys takes 'all', not '" << torii::printable(args[i]) << "'\n";
                return 2;
            }
            requireKeys = true;
        } else if (args[i].rfind("--", 0) == 0) {
            // Also reached by a known option that stands last without its value, since hasValue is
            // then false and its own branch is passed over. Such a word is not taken for a folder.
            std::cerr << "torii monkey: unknown option '" << torii::printable(args[i]) << "'\n" << kUsage;
            return 2;
        } else {
            folders.push_back(args[i]);
        }
    }
    if (folders.size() > 1) {
        std::cerr << kUsage;
        return 2;
    }
    // Tested after the loop, so --round-taps may stand before or after --road.
    if (!roundTapsText.empty() && options.road.empty()) {
        std::cerr << "torii monkey: --round-taps needs a --road to start its rounds from\n";
        return 2;
    }
    std::filesystem::path folder = folders.empty() ? torii::defaultSceneFolder() : std::filesystem::path(folders[0]);
    std::shared_ptr<const torii::SceneDesc> scene;
    try {
        scene = torii::loadOrThrow(folder);
    } catch (const std::exception& e) {
        std::cerr << "torii monkey: " << torii::printable(e.what()) << "\n";
        return 2;
    }
    // Told before the play begins, and std::endl flushes it, so the seed is on the screen even if
    // the run never comes back to print a report.
    std::cout << "torii monkey: " << options.taps << " taps with seed " << options.seed
              << (seedGiven ? "" : " (chosen at random)") << " on " << folder.string()
              << (options.road.empty() ? "" : ", in rounds from points along " + options.road.string()) << std::endl;
    auto began = std::chrono::steady_clock::now();
    torii::MonkeyReport report = torii::runMonkey(scene, options);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::cout << torii::describe(report);
    if (!report.ok()) {
        // --taps becomes the number of the faulty tap: a run of 1000 taps that faults at tap 37 is
        // played again with --taps 37. Options that shape the play must be repeated here, or the
        // same seed would lead elsewhere. The two --require options are left out, as they only
        // judge a finished run.
        std::cout << "play it again: torii monkey --seed " << report.seed << " --taps " << report.faultTap;
        if (!maxWaitText.empty()) std::cout << " --max-wait " << maxWaitText;
        if (!options.road.empty()) std::cout << " --road " << torii::printable(options.road.string());
        if (!roundTapsText.empty()) std::cout << " --round-taps " << roundTapsText;
        if (!folders.empty()) std::cout << " " << torii::printable(folders[0]);
        std::cout << "\n";
    }
    std::cout << "(" << std::fixed << std::setprecision(1) << seconds << " s)\n";
    if (!report.ok()) return 1;
    // Asked only of a run without a fault, since a run cut off early says little about how much
    // can be reached. An empty text means that the demands were met.
    if (std::string missing = torii::shortfall(report, requireControls, requireKeys); !missing.empty()) {
        std::cout << "NOT ENOUGH: " << missing;
        return 1;
    }
    return 0;
}

// Only the first argument picks a command, and the words after it are passed on without it: `torii
// solve --jobs 4 DIR` gives runSolve "--jobs", "4", "DIR". The value returned by the chosen
// function becomes the exit code.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--version") {
        std::cout << "torii " << torii::kVersion << "\n";
        return 0;
    }
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        // Asked for, so it goes to stdout with exit code 0, where the same usage text after a
        // mistake goes to stderr with 2. The behaviours are fetched from the session code and so
        // need no copy in kUsage.
        std::cout << kUsage << "\nservices and their behaviours in the window (the first is the default):\n"
                  << torii::behaviourChoices() << "\n";
        return 0;
    }
    if (!args.empty() && args[0] == "test") return runTests({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "check") return runCheck({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "texts") return runTexts({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "pack") return runPack({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "solve") return runSolve({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "monkey") return runMonkey({args.begin() + 1, args.end()});
#ifdef TORII_DESKTOP
    // Takes whatever matched no command: no arguments at all, window options such as --scene, and
    // also a mistyped command. The whole list is passed on, first word included, and runDesktop
    // has to judge it.
    return torii::runDesktop(args);
#else
    // Without the desktop host the headless commands above still work. Only a call that would open
    // a window ends here.
    std::cerr << "torii: this build has no window; run `torii test PATH...`\n";
    return 1;
#endif
}
