// The scene description reader and its checks.
#include "engine/scene_loader.h"

#include "engine/scene_check.h"

#include <yaml-cpp/yaml.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace torii {

namespace {

namespace fs = std::filesystem;

// A stream drops trailing zeros, so 0.5 prints as "0.5" where std::to_string would give
// "0.500000". It keeps six significant digits: 1234567 prints as 1.23457e+06.
std::string fmt(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// What a value is, for a message that says what it should have been.
std::string kindOf(const YAML::Node& node) {
    // A scalar would also come out as "nothing", so callers deal with scalars before they ask.
    if (node.IsSequence()) return "a list";
    if (node.IsMap()) return "a mapping";
    return "nothing";
}

// Reads one scene in two steps: the readers below walk the YAML tree and fill scene_, then check()
// applies the rules that need the whole scene. An ordinary problem is noted and reading goes on,
// so one load can report many; stop() ends the reading. The files and the registry are held by
// reference and must outlive the Reader, and run() moves the results out, so it is for one call.
class Reader {
public:
    Reader(const SceneFiles& files, const ComponentRegistry& registry) : files_(files), registry_(registry) {
        scene_ = std::make_shared<SceneDesc>();
        scene_->folder = files.folder();
    }

    LoadResult run() {
        // Every value is checked before it is converted, so nothing below
        // throws; should a YAML call throw after all, the scene still fails
        // with a problem where the reading was, instead of ending the game.
        try {
            readRoot("scene.yaml");
            // The rules for the whole scene run only when reading found nothing wrong, so they
            // never see a tree with entries left out.
            if (problems_.empty()) check();
        } catch (const std::exception& e) {
            // Added directly, not through problem(), which would drop it once a limit has stopped
            // the reading.
            problems_.push_back({where_, std::string("unexpected error while reading: ") + e.what()});
        }
        LoadResult result;
        result.problems = std::move(problems_);
        // A scene is handed over only with an empty problem list, so the readers may leave
        // half-filled values behind once they have noted a problem.
        if (result.problems.empty()) result.scene = std::move(scene_);
        return result;
    }

private:
    const SceneFiles& files_;
    const ComponentRegistry& registry_;
    std::shared_ptr<SceneDesc> scene_;
    std::vector<Problem> problems_;
    // Normalised paths of the files being read now, the scene file first and the innermost include
    // last.
    std::vector<std::string> includeStack_;
    std::pair<std::string, SourceLoc> ending_;    // the ending object named, and where
    std::pair<std::string, SourceLoc> camera_;    // the host's camera, and where
    std::pair<std::string, SourceLoc> shutter_;   // its sound, and where
    std::pair<std::string, SourceLoc> album_;     // the host's album button, and where
    std::map<std::string, std::string> checked_;  // a file's problem by path, each file asked once
    // Running totals for the whole scene, held against kMaxSceneBytes, kMaxSceneIncludes and
    // kMaxSceneValues. They never go down, so a file or value met twice counts twice.
    std::size_t bytes_ = 0, includes_ = 0, values_ = 0;
    bool stopped_ = false;  // a limit was reached: read nothing more
    SourceLoc where_;       // the value read last

    SourceLoc at(const std::string& file, const YAML::Node& node) const {
        return {file, node.Mark().line >= 0 ? node.Mark().line + 1 : 0};
    }

    void problem(SourceLoc loc, std::string message) {
        if (stopped_) return;
        // The problem that would go past the limit is replaced by the note that more follow, so
        // the list grows by at most one entry beyond kMaxSceneProblems here.
        if (problems_.size() >= kMaxSceneProblems) {
            stop(loc, "more problems follow; these are the first " + std::to_string(kMaxSceneProblems));
            return;
        }
        problems_.push_back({std::move(loc), std::move(message)});
    }
    void stop(SourceLoc loc, std::string message) {
        // The first stop wins. Nothing is thrown: spend() returns false from here on, and the
        // readers return one after another.
        if (stopped_) return;
        problems_.push_back({std::move(loc), std::move(message)});
        stopped_ = true;
    }

    // Counts one value read; false once the scene has cost too much.
    bool spend(const std::string& file, const YAML::Node& node) {
        if (stopped_) return false;
        // Noted before anything can fail, so that run() can place an unexpected exception.
        where_ = at(file, node);
        // Exactly kMaxSceneValues values pass, and the next one stops the reading. An alias is
        // walked again at each use, so a short file whose lists repeat one another can stand for a
        // huge tree; counting while walking bounds the work.
        if (++values_ > kMaxSceneValues)
            stop(where_, "the scene holds more than " + std::to_string(kMaxSceneValues) +
                             " values (an alias counts each time it is used)");
        return !stopped_;
    }

    // A plain value as text; anything else is a problem of OWNER's WHAT.
    bool text(const std::string& file, const YAML::Node& node, std::string& out, const std::string& owner,
              const std::string& what) {
        // A key with nothing after it is null and not a scalar, so it is refused as "nothing".
        // Numbers pass as they are written, and OUT keeps its old value on failure.
        if (node.IsScalar()) {
            out = node.Scalar();
            return true;
        }
        problem(at(file, node), owner + ": '" + what + "' must be a text, not " + kindOf(node));
        return false;
    }

    // A mapping's key, which must be a plain name.
    bool key(const std::string& file, const YAML::Node& node, std::string& out, const std::string& owner) {
        if (node.IsScalar()) {
            out = node.Scalar();
            return true;
        }
        problem(at(file, node), owner + ": a key must be a plain name, not " + kindOf(node));
        return false;
    }

    // Empty when FILE is a file of the scene that can be read; else why not.
    const std::string& fileProblem(const std::string& file) {
        auto it = checked_.find(file);
        // The reference stays good while later files are added, because a std::map does not move
        // its entries.
        if (it != checked_.end()) return it->second;
        std::string why = scenePathProblem(file);
        // The files are asked only about a path that passed scenePathProblem, which fileProblem of
        // SceneFiles requires.
        if (why.empty()) why = files_.fileProblem(file);
        return checked_.emplace(file, std::move(why)).first->second;
    }

    // A path to a file the running game opens: WHAT ("picture") of OWNER.
    bool path(const std::string& file, const YAML::Node& node, std::string& out, const std::string& owner,
              const std::string& what) {
        if (!text(file, node, out, owner, what)) return false;
        const std::string& why = fileProblem(out);
        if (why.empty()) return true;
        // Compares the words themselves, since a std::string is on one side. A missing file gets
        // the shorter message "unknown picture".
        if (why == SceneFiles::kMissing)
            problem(at(file, node), owner + ": unknown " + what + " '" + printable(out) + "'");
        else
            problem(at(file, node), owner + ": " + what + " '" + printable(out) + "' " + why);
        return false;
    }

    // FROM is the place that names the file, used when it cannot be read; errors in its content
    // are placed in the file itself. Nothing is kept between calls, so a file included twice is
    // read and parsed twice.
    std::optional<YAML::Node> parseFile(const std::string& file, const SourceLoc& from) {
        std::string why = scenePathProblem(file);
        std::string content;
        if (why.empty()) why = files_.read(file, kMaxSceneFileBytes, content);
        if (!why.empty()) {
            problem(from, "file '" + printable(file) + "' " + why);
            return std::nullopt;
        }
        // The subtraction cannot wrap, because bytes_ grows only after this test and so never
        // exceeds the limit. With a limit of 1000 and 900 bytes read, a file of 100 passes and one
        // of 101 stops the reading.
        if (content.size() > kMaxSceneBytes - bytes_) {
            stop(from, "file '" + file + "' takes the scene past " + std::to_string(kMaxSceneBytes / 1024) +
                           " KiB of files read (an included file counts each time)");
            return std::nullopt;
        }
        bytes_ += content.size();
        where_ = {file, 0};
        try {
            return YAML::Load(content);
        } catch (const YAML::Exception& e) {
            problem({file, e.mark.line >= 0 ? e.mark.line + 1 : 0}, "not valid YAML: " + e.msg);
        } catch (const std::exception& e) {
            // Errors from outside the parser, such as running out of memory, carry no line.
            problem({file, 0}, std::string("not valid YAML: ") + e.what());
        }
        return std::nullopt;
    }

    void readRoot(const std::string& file) {
        // Nothing names the scene file, so a failure to read it is placed in the file itself.
        auto root = parseFile(file, {file, 0});
        if (!root) return;
        includeStack_.push_back(file);
        if (!root->IsMap()) return problem({file, 1}, "the scene file must be a mapping with 'scene' and 'objects'");
        const std::string owner = "the scene";
        bool named = false;
        std::optional<YAML::Node> objects;
        std::set<std::string> seen;
        for (auto it = root->begin(); it != root->end(); ++it) {
            if (!spend(file, it->first)) return;
            std::string k;
            if (!key(file, it->first, k, owner)) continue;
            const YAML::Node v = it->second;  // a handle: the iterator's proxy is a temporary
            // yaml-cpp keeps both entries of a repeated key, so the loop has to notice the second;
            // the value of the first stands.
            if (!seen.insert(k).second) {
                problem(at(file, it->first), "key '" + k + "' is given twice");
            } else if (k == "scene") {
                // A name that is empty or not a scalar is reported after the loop, in the same
                // words as a missing one.
                named = v.IsScalar() && !v.Scalar().empty();
                if (named) scene_->name = v.Scalar();
            } else if (k == "ending") {
                // The name is only stored, with its place: 'objects' may stand lower in the file,
                // so check() passes both on when everything is read. 'camera', 'album' and
                // 'shutter' work the same way.
                if (!v.IsScalar() || v.Scalar().empty())
                    problem(at(file, v), "'ending' names the object shown when the game is finished");
                else
                    ending_ = {v.Scalar(), at(file, v)};
            } else if (k == "camera") {
                if (!v.IsScalar() || v.Scalar().empty())
                    problem(at(file, v), "'camera' names the object the host takes photos from");
                else
                    camera_ = {v.Scalar(), at(file, v)};
            } else if (k == "album") {
                if (!v.IsScalar() || v.Scalar().empty())
                    problem(at(file, v), "'album' names the object the host opens the album from");
                else
                    album_ = {v.Scalar(), at(file, v)};
            } else if (k == "shutter") {
                if (!v.IsScalar() || v.Scalar().empty())
                    problem(at(file, v), "'shutter' names the sound the camera plays");
                else
                    shutter_ = {v.Scalar(), at(file, v)};
            } else if (k == "objects") {
                // Set aside and read after the loop, wherever the key stands in the file.
                objects = v;
            } else if (k == "clues") {
                readClues(file, v);
            } else if (k == "texts") {
                if (!v.IsSequence())
                    problem(at(file, v), "'texts' lists the languages, the game's own first: [ja, en]");
                else
                    for (const YAML::Node& code : v) {
                        if (!spend(file, code)) return;
                        // The code becomes part of a file name, so it must be a valid path with no
                        // slash: "en" leads to texts/en.yaml, and "a/b" is refused.
                        if (!code.IsScalar() || code.Scalar().empty() || !scenePathProblem(code.Scalar()).empty() ||
                            code.Scalar().find('/') != std::string::npos)
                            problem(at(file, code), "'texts' names a language by its code, such as 'en'");
                        else
                            readLanguage(code.Scalar(), at(file, code));
                    }
            } else {
                problem(at(file, it->first), "unknown scene key '" + k + "'");
            }
        }
        if (!named) problem({file, 1}, "the scene has no 'scene' name");
        if (!objects || !objects->IsSequence()) return problem({file, 1}, "the scene has no 'objects' list");
        // Parent -1 marks objects that lie on the canvas itself, and depth 0 is the outermost
        // level.
        readList(file, *objects, -1, 0);
    }

    // texts/CODE.yaml: 'texts', a mapping of key to text; 'japanese', the keys
    // whose text shows the puzzle's own Japanese.
    void readLanguage(const std::string& code, const SourceLoc& from) {
        const std::string file = "texts/" + code + ".yaml";
        Language lang;
        lang.code = code;
        lang.loc = {file, 1};
        const std::string owner = "language '" + code + "'";
        // A missing language file is reported where the scene lists the language, as FROM points
        // there.
        auto root = parseFile(file, from);
        if (!root) return;
        if (!root->IsMap()) return problem({file, 1}, owner + ": the file must be a mapping with 'texts'");
        for (auto it = root->begin(); it != root->end(); ++it) {
            if (!spend(file, it->first)) return;
            std::string k;
            if (!key(file, it->first, k, owner)) continue;
            const YAML::Node v = it->second;
            // A 'texts' that is not a mapping falls through to the last branch, which is why that
            // message tells what a table has.
            if (k == "texts" && v.IsMap()) {
                for (auto t = v.begin(); t != v.end(); ++t) {
                    if (!spend(file, t->first)) return;
                    std::string name, value;
                    // The text's own key is passed as WHAT, so a bad value is reported under the
                    // key it belongs to.
                    if (!key(file, t->first, name, owner) || !text(file, t->second, value, owner, name)) continue;
                    // emplace leaves an existing entry alone, so the first text of a repeated key
                    // stays.
                    if (!lang.texts.emplace(name, value).second)
                        problem(at(file, t->first), owner + ": key '" + name + "' is given twice");
                }
            } else if (k == "japanese" && v.IsSequence()) {
                for (const YAML::Node& j : v) {
                    if (!spend(file, j)) return;
                    std::string name;
                    if (text(file, j, name, owner, "japanese")) lang.japanese.push_back(name);
                }
            } else {
                problem(at(file, it->first), owner + ": unknown key '" + k + "' (a table has 'texts' and 'japanese')");
            }
        }
        // Languages keep the order of the scene's 'texts' list, in which the game's own comes
        // first.
        scene_->languages.push_back(std::move(lang));
    }

    void readList(const std::string& file, const YAML::Node& list, int parent, int depth) {
        // Parent and depth go to every entry unchanged; only readObject adds a level, for its
        // children.
        for (const YAML::Node& entry : list) {
            if (!spend(file, entry)) return;
            readEntry(file, entry, parent, depth);
        }
    }

    // Where an entry sits, for the problems of entries that are not objects.
    std::string placeOf(int parent) const {
        // The parent can be looked up because readObject stores an object before it reads the
        // children.
        return parent < 0 ? "the scene's objects" : "the children of object '" + scene_->objects[parent].name + "'";
    }

    void readEntry(const std::string& file, const YAML::Node& entry, int parent, int depth) {
        // A mapping with 'include' is taken as an include whatever else it holds, and readInclude
        // reports the extra keys.
        if (entry.IsMap() && entry["include"]) return readInclude(file, entry, parent, depth);
        if (!entry.IsMap())
            return problem(at(file, entry), "an object in " + placeOf(parent) + " must be a mapping, not " +
                                                (entry.IsScalar() ? "a text" : kindOf(entry)));
        // Objects on the canvas have depth 0, so kMaxObjectDepth levels are allowed. The limit
        // also bounds the recursion from readObject through readList and back to here.
        if (depth >= kMaxObjectDepth)
            return stop(at(file, entry),
                        "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " in " + placeOf(parent));
        readObject(file, entry, parent, depth);
    }

    void readInclude(const std::string& file, const YAML::Node& entry, int parent, int depth) {
        // What the file holds takes the place of the entry: it is read with the same parent and
        // depth, so an include adds no level of objects.
        SourceLoc loc = at(file, entry);
        // Noted without returning, so the problems of the included file are still found.
        if (entry.size() != 1) problem(loc, "an include entry in " + placeOf(parent) + " holds nothing but 'include'");
        std::string included;
        if (!text(file, entry["include"], included, "an include entry in " + placeOf(parent), "include")) return;
        // The path is taken from the scene's folder, not from the folder of the file that includes
        // it.
        if (std::string why = scenePathProblem(included); !why.empty())
            return problem(loc, "file '" + printable(included) + "' " + why);
        // The normal form lets "parts/../scene.yaml" be recognised as "scene.yaml" in the stack.
        std::string key = fs::path(included).lexically_normal().generic_string();
        // Only files still being read count, so two entries side by side may include the same
        // file, while a file that leads back to itself, directly or through others, is refused.
        for (const std::string& open : includeStack_)
            if (open == key) return problem(loc, "file '" + included + "' includes itself");
        // The scene file is on the stack too, so the limit counts it: at most kMaxIncludeDepth
        // files are open at once.
        if (static_cast<int>(includeStack_.size()) >= kMaxIncludeDepth)
            return stop(loc, "includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " files");
        // The depth alone does not bound the work: if each file includes the next one twice, ten
        // levels already mean 1024 reads of the last file.
        if (++includes_ > kMaxSceneIncludes)
            return stop(loc, "the scene follows more than " + std::to_string(kMaxSceneIncludes) +
                                 " includes (an included file counts each time)");
        std::optional<YAML::Node> node = parseFile(included, loc);
        if (!node) return;
        // Pushed only after the file was parsed, and popped below on every branch. A return in
        // between would leave the file marked as open, and a later include of it would be refused
        // as including itself.
        includeStack_.push_back(key);
        // readList counts each entry itself, while a single mapping must be counted here, as
        // readEntry does not. The last branch asks for the type again so that a mapping refused by
        // spend() is not reported as a wrong kind.
        if (node->IsSequence())
            readList(included, *node, parent, depth);
        else if (node->IsMap() && spend(included, *node))
            readEntry(included, *node, parent, depth);
        else if (!node->IsMap())
            problem({included, 1}, "an included file holds one object or a list of objects");
        includeStack_.pop_back();
    }

    // A finite number from LO to HI, as WHAT of OWNER.
    bool number(const std::string& file, const YAML::Node& node, float& out, const std::string& what,
                const std::string& owner, float lo, float hi) {
        float v = 0;
        bool parsed = false;
        if (node.IsScalar()) {
            // yaml-cpp reads .inf and .nan as numbers; a value beyond a float
            // fails to convert at all.
            parsed = YAML::convert<float>::decode(node, v) && std::isfinite(v);
        }
        if (!parsed) {
            problem(at(file, node), owner + ": " + what + " must be a number");
            return false;
        }
        // Both ends are allowed. OUT is written only after this test, so a bad number leaves the
        // default in place.
        if (v < lo || v > hi) {
            problem(at(file, node),
                    owner + ": " + what + " must be from " + fmt(lo) + " to " + fmt(hi) + ", not " + node.Scalar());
            return false;
        }
        out = v;
        return true;
    }

    bool pair(const std::string& file, const YAML::Node& node, float& a, float& b, const std::string& what,
              const std::string& owner, float lo, float hi) {
        if (!node.IsSequence() || node.size() != 2) {
            problem(at(file, node), owner + ": '" + what + "' must be a list of two numbers");
            return false;
        }
        // Read into copies first, so that a and b change together or not at all: [10, x] leaves
        // both as they were.
        float x = a, y = b;
        if (!number(file, node[0], x, what, owner, lo, hi) || !number(file, node[1], y, what, owner, lo, hi))
            return false;
        a = x;
        b = y;
        return true;
    }

    std::optional<Colour> colour(const std::string& file, const YAML::Node& node, const std::string& owner) {
        if (node.IsScalar()) {
            const std::string& s = node.Scalar();
            unsigned v = 0;
            // The end pointer must reach the last character, since from_chars stops quietly at a
            // bad digit: "#12345g" would otherwise be read as 0x12345. "#ff8000" gives 255, 128
            // and 0, so 1, about 0.502 and 0, with alpha 1.
            if (s.size() == 7 && s[0] == '#' && std::from_chars(s.data() + 1, s.data() + 7, v, 16).ptr == s.data() + 7)
                return Colour{((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, 1};
        } else if (node.IsSequence() && (node.size() == 3 || node.size() == 4)) {
            // Alpha stays 1 when the list has three numbers.
            float c[4] = {1, 1, 1, 1};
            bool ok = true;
            // After the first bad number the rest are not read, so one colour gives one problem.
            for (std::size_t i = 0; i < node.size(); ++i) ok = ok && number(file, node[i], c[i], "colour", owner, 0, 1);
            if (ok) return Colour{c[0], c[1], c[2], c[3]};
            // number() has already reported the entry, so the general message below is left out.
            return std::nullopt;
        }
        // A colour written without quotes also ends here: in YAML a # after a space starts a
        // comment, so the value is null.
        problem(at(file, node), owner + ": colour must be \"#rrggbb\" or [r, g, b] or [r, g, b, a]");
        return std::nullopt;
    }

    std::optional<StepRef> stepRef(const std::string& file, const YAML::Node& node, const std::string& owner) {
        std::string s = node.IsScalar() ? node.Scalar() : "";
        // Splits at the first dot, so "Door.Open.Now" gives "Door" and "Open.Now".
        auto dot = s.find('.');
        // Refuses text with no dot, with nothing before it (".Open") or with nothing after it
        // ("Door."). A value that is not a scalar became "" above and has no dot either.
        if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) {
            problem(at(file, node), owner + ": " + (node.IsScalar() ? "'" + s + "'" : kindOf(node)) +
                                        " is not of the form Component.Step");
            return std::nullopt;
        }
        return StepRef{s.substr(0, dot), s.substr(dot + 1)};
    }

    bool flag(const std::string& file, const YAML::Node& node, const std::string& what, const std::string& owner) {
        bool v = false;
        // yaml-cpp also takes yes, no, on and off as truth values.
        if (node.IsScalar() && YAML::convert<bool>::decode(node, v)) return v;
        problem(at(file, node), owner + ": '" + what + "' must be true or false");
        // The false returned here never reaches a game, because the noted problem keeps the scene
        // from being handed over.
        return false;
    }

    void readObject(const std::string& file, const YAML::Node& node, int parent, int depth) {
        // The object's own keys are gathered in o first, then o is stored, and only then are
        // components and children read, because both need its index.
        ObjectDesc o;
        o.loc = at(file, node);
        o.parent = parent;
        // Looked up before the loop, so that messages can name the object even when 'name' is not
        // its first key.
        const YAML::Node name = node["name"];
        if (!name || !name.IsScalar() || name.Scalar().empty()) {
            problem(o.loc, "an object in " + placeOf(parent) + " has no name");
            o.name = "?";
        } else {
            o.name = name.Scalar();
        }
        const std::string owner = "object '" + o.name + "'";
        std::optional<YAML::Node> components, children;
        std::set<std::string> seen;
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (!spend(file, it->first)) return;
            std::string k;
            if (!key(file, it->first, k, owner)) continue;
            const YAML::Node v = it->second;
            if (!seen.insert(k).second) {
                problem(at(file, it->first), owner + ": key '" + k + "' is given twice");
            } else if (k == "name") {
            } else if (k == "shown") {
                o.shown = flag(file, v, "shown", owner);
            } else if (k == "at") {
                pair(file, v, o.x, o.y, "at", owner, -kMaxPosition, kMaxPosition);
            } else if (k == "size") {
                pair(file, v, o.w, o.h, "size", owner, 0, kMaxSize);
            } else if (k == "picture") {
                path(file, v, o.picture, owner, "picture");
            } else if (k == "colour") {
                o.colour = colour(file, v, owner);
            } else if (k == "music") {
                path(file, v, o.music, owner, "music");
            } else if (k == "blocks-taps") {
                o.blocksTaps = flag(file, v, "blocks-taps", owner);
            } else if (k == "survives-reload") {
                o.survivesReload = flag(file, v, "survives-reload", owner);
            } else if (k == "raise-when-shown") {
                o.raiseWhenShown = flag(file, v, "raise-when-shown", owner);
            } else if (k == "follows") {
                if (v.IsScalar() && !v.Scalar().empty())
                    o.follows = v.Scalar();
                else
                    problem(at(file, v), owner + ": 'follows' must name an object");
            } else if (k == "text") {
                readText(file, v, o, owner);
            } else if (k == "control") {
                // Set by the key itself and not by its steps: an empty list still makes the object
                // a control, one that runs nothing.
                o.isControl = true;
                if (!v.IsSequence()) {
                    problem(at(file, v), owner + ": 'control' must be a list of Component.Step");
                    continue;
                }
                for (const YAML::Node& s : v) {
                    if (!spend(file, s)) return;
                    if (auto ref = stepRef(file, s, owner)) o.control.push_back(*ref);
                }
            } else if (k == "slider") {
                readSlider(file, v, o, owner);
            } else if (k == "components") {
                components = v;
            } else if (k == "children") {
                children = v;
            } else {
                problem(at(file, it->first), owner + ": unknown key '" + k + "'");
            }
        }
        // problem() may have reached its limit on the last key, with no spend() after it to
        // notice.
        if (stopped_) return;
        // Asks which keys were written, since the value of o.shown does not tell a default from a
        // given one.
        if (seen.count("follows") && seen.count("shown"))
            problem(o.loc, owner + ": gives 'shown' and 'follows': a follower is shown exactly while its leader is");

        // Objects are stored depth first, so a parent's index is always lower than its children's,
        // and lintScene relies on this when it goes through them once. A with children B and C,
        // followed by D, gives 0, 1, 2, 3, and A lists 1 and 2.
        int index = static_cast<int>(scene_->objects.size());
        // The link is an index because the push_back below may move the whole array, which would
        // break a reference to the parent.
        if (parent >= 0) scene_->objects[parent].children.push_back(index);
        scene_->objects.push_back(std::move(o));

        if (components) {
            if (!components->IsSequence())
                problem(at(file, *components), owner + ": 'components' must be a list");
            else
                for (const YAML::Node& c : *components) {
                    if (!spend(file, c)) return;
                    readComponent(file, c, index);
                }
        }
        if (children) {
            if (!children->IsSequence())
                problem(at(file, *children), owner + ": 'children' must be a list");
            else
                readList(file, *children, index, depth + 1);
        }
    }

    // clues: {Lock: [Object, ...], ...}: the objects that show each lock's clue.
    void readClues(const std::string& file, const YAML::Node& v) {
        if (!v.IsMap()) return problem(at(file, v), "'clues' must map each lock to the objects that show its clue");
        std::set<std::string> named;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!spend(file, it->first)) return;
            std::string lock;
            if (!key(file, it->first, lock, "'clues'")) continue;
            if (!named.insert(lock).second) {
                problem(at(file, it->first), "'clues' names " + lock + " twice");
                continue;
            }
            const YAML::Node list = it->second;
            std::vector<std::string> objects;
            if (list.IsSequence())
                for (const YAML::Node& o : list) {
                    if (!spend(file, o)) return;
                    // Entries that are empty or not scalars are left out here and noticed by the
                    // count below.
                    if (o.IsScalar() && !o.Scalar().empty()) objects.push_back(o.Scalar());
                }
            // A shorter result means that an entry was left out: [Note, [x]] gives one name for
            // two entries. The list gets one problem, however many entries are bad, and an empty
            // list is refused too.
            if (!list.IsSequence() || objects.size() != list.size() || objects.empty()) {
                problem(at(file, list), "the clue of " + lock + " must be a list of the objects that show it");
                continue;
            }
            scene_->clues.push_back({lock, std::move(objects), at(file, it->first)});
        }
    }

    void readText(const std::string& file, const YAML::Node& t, ObjectDesc& o, const std::string& owner) {
        TextDesc desc;
        // The short form "text: Hello" sets the value and leaves the rest at the defaults.
        if (t.IsScalar()) {
            desc.value = t.Scalar();
        } else if (t.IsMap()) {
            std::set<std::string> seen;
            for (auto it = t.begin(); it != t.end(); ++it) {
                if (!spend(file, it->first)) return;
                std::string k;
                if (!key(file, it->first, k, owner)) continue;
                const YAML::Node v = it->second;
                if (!seen.insert(k).second) {
                    problem(at(file, it->first), owner + ": text key '" + k + "' is given twice");
                } else if (k == "value") {
                    text(file, v, desc.value, owner, "text value");
                } else if (k == "key") {
                    text(file, v, desc.key, owner, "text key");
                } else if (k == "size") {
                    number(file, v, desc.size, "text size", owner, kMinTextSize, kMaxTextSize);
                } else if (k == "colour") {
                    if (auto c = colour(file, v, owner)) desc.colour = *c;
                } else if (k == "bold") {
                    desc.bold = flag(file, v, "bold", owner);
                } else if (k == "align") {
                    // A list or a mapping becomes "" and so gets the same message as an unknown
                    // word.
                    std::string a = v.IsScalar() ? v.Scalar() : "";
                    if (a == "left")
                        desc.align = TextDesc::Align::Left;
                    else if (a == "centre" || a == "center")
                        desc.align = TextDesc::Align::Centre;
                    else if (a == "right")
                        desc.align = TextDesc::Align::Right;
                    else
                        problem(at(file, v), owner + ": text align must be left, centre or right");
                } else if (k == "valign") {
                    std::string a = v.IsScalar() ? v.Scalar() : "";
                    if (a == "top")
                        desc.valign = TextDesc::VAlign::Top;
                    else if (a == "middle")
                        desc.valign = TextDesc::VAlign::Middle;
                    else
                        problem(at(file, v), owner + ": text valign must be top or middle");
                } else {
                    problem(at(file, it->first), owner + ": unknown text key '" + k + "'");
                }
            }
        } else {
            problem(at(file, t), owner + ": 'text' must be a string or a mapping, not " + kindOf(t));
        }
        o.text = desc;
    }

    void readSlider(const std::string& file, const YAML::Node& s, ObjectDesc& o, const std::string& owner) {
        SliderDesc slider;
        // Asked for before the loop, so a slider without 'runs' gets this one problem and its
        // other keys are not read.
        if (!s.IsMap() || !s["runs"]) {
            problem(at(file, s), owner + ": 'slider' needs 'runs: Component.Step'");
            return;
        }
        // Turns false once a number could not be read, which skips the range checks below: they
        // would compare a default the scene did not mean to use.
        bool ranged = true;
        std::set<std::string> seen;
        for (auto it = s.begin(); it != s.end(); ++it) {
            if (!spend(file, it->first)) return;
            std::string k;
            if (!key(file, it->first, k, owner)) continue;
            const YAML::Node v = it->second;
            if (!seen.insert(k).second) {
                problem(at(file, it->first), owner + ": slider key '" + k + "' is given twice");
            } else if (k == "runs") {
                if (auto ref = stepRef(file, v, owner)) slider.runs = *ref;
            } else if (k == "min" || k == "max" || k == "value") {
                float& out = k == "min" ? slider.min : k == "max" ? slider.max : slider.value;
                // number() stands to the left of && so that it runs even after an earlier failure,
                // and every bad number is reported.
                ranged = number(file, v, out, "slider " + k, owner, -kMaxSliderValue, kMaxSliderValue) && ranged;
            } else if (k == "knob") {
                path(file, v, slider.knob, owner, "slider knob picture");
            } else {
                problem(at(file, it->first), owner + ": unknown slider key '" + k + "'");
            }
        }
        // Keys that were not given take part with their defaults, so a 'min' alone is held against
        // the default max. Equal ends are refused, as they leave no range; the value may lie on
        // either end.
        if (ranged && slider.max <= slider.min)
            problem(at(file, s), owner + ": slider max must exceed min");
        else if (ranged && (slider.value < slider.min || slider.value > slider.max))
            problem(at(file, s), owner + ": slider value must lie from min to max");
        o.slider = slider;
    }

    void readComponent(const std::string& file, const YAML::Node& node, int object) {
        const std::string objectOwner = "object '" + scene_->objects[object].name + "'";
        ComponentDesc c;
        c.loc = at(file, node);
        c.object = object;
        // 'type' is read ahead of the loop because it supplies the name for the messages when the
        // component has none.
        if (!node.IsMap() || !node["type"]) return problem(c.loc, objectOwner + ": a component has no 'type'");
        if (!text(file, node["type"], c.type, objectOwner + ": a component", "type")) return;
        // A component without a name of its own goes by its type.
        c.name = c.type;
        if (const YAML::Node name = node["name"];
            name && !text(file, name, c.name, "component '" + c.type + "'", "name"))
            return;
        const std::string owner = "component '" + c.name + "'";
        std::optional<YAML::Node> fields;
        std::set<std::string> seen;
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (!spend(file, it->first)) return;
            std::string k;
            if (!key(file, it->first, k, owner)) continue;
            if (!seen.insert(k).second)
                problem(at(file, it->first), owner + ": key '" + k + "' is given twice");
            else if (k == "fields")
                fields = it->second;
            else if (k != "type" && k != "name")
                problem(at(file, it->first), owner + ": unknown key '" + k + "'");
        }
        // "fields:" with nothing after it is null and counts as no fields.
        if (fields && !fields->IsNull()) {
            if (!fields->IsMap()) {
                problem(at(file, *fields), owner + ": 'fields' must be a mapping");
            } else {
                std::set<std::string> given;
                for (auto it = fields->begin(); it != fields->end(); ++it) {
                    if (!spend(file, it->first)) return;
                    FieldAssign a;
                    // The place of the key, which readValue also uses when it reports a value of
                    // the wrong kind.
                    a.loc = at(file, it->first);
                    if (!key(file, it->first, a.field, owner)) continue;
                    if (!given.insert(a.field).second) {
                        problem(a.loc, owner + ": field '" + a.field + "' is given twice");
                        continue;
                    }
                    // A field whose value was refused is left out, and the ones after it are still
                    // read.
                    if (readValue(file, it->second, a, owner)) c.fields.push_back(std::move(a));
                }
            }
        }
        // The component keeps the index of its object. Its type is not looked up here; check()
        // passes the registry on for the rules that come later.
        scene_->components.push_back(std::move(c));
    }

    bool readValue(const std::string& file, const YAML::Node& value, FieldAssign& a, const std::string& owner) {
        if (value.IsScalar()) {
            // Kept as text with no conversion, so 3 and "3" come out the same.
            a.value.scalar = value.Scalar();
            return true;
        }
        if (!value.IsSequence()) {
            problem(a.loc, owner + ": field '" + a.field + "' has a bad value (" + kindOf(value) + ")");
            return false;
        }
        // Set even when the list is empty, which tells [] from an empty text.
        a.value.isList = true;
        std::size_t n = 0;
        for (const YAML::Node& v : value) {
            // Counted from 1, for the message: in [a, [b]] the bad entry is number 2.
            ++n;
            if (!spend(file, v)) return false;
            if (!v.IsScalar()) {
                problem(at(file, v), owner + ": field '" + a.field + "': entry " + std::to_string(n) +
                                         " must be a text or a number, not " + kindOf(v));
                return false;
            }
            a.value.list.push_back(v.Scalar());
        }
        return true;
    }

    // The rules both readers share, once the whole tree is read.
    void check() {
        // An empty name means that the key was not given, since readRoot does not store empty
        // ones.
        scene_->ending = ending_.first;
        scene_->camera = camera_.first;
        scene_->shutter = shutter_.first;
        scene_->album = album_.first;
        if (!shutter_.first.empty() && camera_.first.empty())
            problem(shutter_.second, "'shutter' is the camera's sound, and the scene names no 'camera'");
        // Asked only when a shutter was given, because scenePathProblem would report the empty
        // path as a problem.
        if (std::string why = shutter_.first.empty() ? "" : fileProblem(shutter_.first); !why.empty())
            problem(shutter_.second, "the camera's shutter '" + shutter_.first + "': " + why);
        // Goes through the Reader's own fileProblem, so a path asked about during reading is
        // answered from checked_ and not looked up again.
        FileCheck files = [this](const std::string& path) { return fileProblem(path); };
        // These problems pass through problem() as well, so the limit on their number holds for
        // them too.
        for (Problem& p : checkScene(*scene_, registry_, files, ending_.second, true, camera_.second, album_.second))
            problem(std::move(p.loc), std::move(p.message));
    }
};

}  // namespace

LoadResult loadScene(const SceneFiles& files, const ComponentRegistry& registry) {
    // Each load gets a new Reader, so no totals, problems or open files carry over from an earlier
    // scene.
    return Reader(files, registry).run();
}

LoadResult loadScene(const std::filesystem::path& folder, const ComponentRegistry& registry) {
    // The temporary FolderFiles lives until the whole call has returned, which is as long as the
    // Reader's reference to it is used.
    return loadScene(FolderFiles(folder), registry);
}

}  // namespace torii
