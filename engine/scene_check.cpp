// The checks every scene description passes, after the loader or the pack
// reader: what the engine relies on when it builds and runs the scene.
#include "engine/scene_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "engine/scene_files.h"

namespace torii {

namespace {

// Streams with the default six significant digits, so the bounds in messages come out as "25000"
// or "100000", but kMaxSliderValue as "1e+06".
std::string fmt(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// The kinds whose value must be written as a list. value() compares this with FieldValue::isList
// before it reads either the scalar or the list. Notification is the one list kind without a fixed
// length.
bool isList(FieldKind k) {
    return k == FieldKind::IntArray || k == FieldKind::ObjectArray || k == FieldKind::PictureArray ||
           k == FieldKind::Notification;
}

// A field that names something the scene must provide: left out, the
// component would run with a handle to nothing.
bool isHandle(FieldKind k) {
    // Kinds not named here (numbers, booleans, strings, notifications) may be left out of a
    // component without a problem from fields().
    return k == FieldKind::Object || k == FieldKind::Clip || k == FieldKind::Picture || k == FieldKind::Text ||
           k == FieldKind::ObjectArray || k == FieldKind::PictureArray || k == FieldKind::Ref;
}

// Walks a scene once and gathers problems instead of stopping at the first; a broken tree is the
// exception, since the later checks index by parent and by component object. The early passes fill
// the lookup tables objects_ and instances_, the later ones resolve names through them, and
// pictures_ grows as paths are accepted. It also writes to the scene: followers' shown flags, the
// languages' twins and the picture list.
class Checker {
public:
    // Keeps references to all three arguments, so they must outlive the checker; checkScene() uses
    // it within a single expression.
    Checker(SceneDesc& scene, const ComponentRegistry& registry, const FileCheck& files, bool findTwins)
        : scene_(scene), registry_(registry), files_(files), findTwins_(findTwins) {}

    // The order matters. names() fills objects_, which the passes after it look names up in;
    // components() fills instances_ before clues(), object() and fields() resolve components.
    // languages() comes after object() and fields() because it needs the complete set of pictures
    // to match twins against. A checker is good for one run, as the problems are moved out at the
    // end.
    std::vector<Problem> run(const SourceLoc& endingAt, const SourceLoc& cameraAt, const SourceLoc& albumAt) {
        // On a failed tree the scene is left as it was: no shown flag, twin or picture list has
        // been written yet.
        if (!tree()) return std::move(problems_);
        names(endingAt);
        followers();
        hostControl(scene_.camera, "camera", cameraAt);
        hostControl(scene_.album, "album", albumAt);
        components();
        clues();
        for (const ObjectDesc& o : scene_.objects) object(o);
        for (const ComponentDesc& c : scene_.components) fields(c);
        languages();
        // Comes last so that the twins languages() adds are in the list too. The set makes the
        // paths unique and sorted.
        scene_.pictures.assign(pictures_.begin(), pictures_.end());
        return std::move(problems_);
    }

private:
    SceneDesc& scene_;
    const ComponentRegistry& registry_;
    const FileCheck& files_;
    std::vector<Problem> problems_;
    // Object name to index in scene_.objects. With duplicate names the first object keeps the
    // entry.
    std::map<std::string, int> objects_;
    // Instance name to description, only for components whose type the registry knows; step() and
    // the Ref check rely on that. The pointers lead into scene_.components, so that vector must
    // not grow or shrink during a run.
    std::map<std::string, const ComponentDesc*> instances_;
    // Paths of pictures that passed the file check; a refused picture is reported and stays out.
    std::set<std::string> pictures_;
    bool findTwins_;

    void problem(const SourceLoc& loc, std::string message) { problems_.push_back({loc, std::move(message)}); }

    // Every index the other checks follow: parents before their children,
    // each child listed by its own parent, each component on an object.
    bool tree() {
        // Signed, so that it compares directly with parent and object indices, for which -1 means
        // none.
        const int n = static_cast<int>(scene_.objects.size());
        std::vector<std::vector<int>> children(scene_.objects.size());
        std::vector<int> depth(scene_.objects.size(), 0);
        for (int i = 0; i < n; ++i) {
            const ObjectDesc& o = scene_.objects[i];
            // Since a parent has a smaller index than its child, the tree can hold no cycle, and
            // depth[o.parent] is already final when the child is reached. A root has parent -1;
            // object 3 may have parent 2 but not 3 or 4.
            if (o.parent < -1 || o.parent >= i) {
                problem(o.loc, "object '" + o.name + "': its parent does not come before it");
                return false;
            }
            if (o.parent >= 0) {
                children[o.parent].push_back(i);
                depth[i] = depth[o.parent] + 1;
                // Roots have depth 0, so with a limit of 32 the levels 0 to 31 are allowed and an
                // object at depth 32 is reported. Testing for equality keeps the objects below it
                // from repeating the message. The loop goes on, and the return at the end of
                // tree() turns the problem into a failure.
                if (depth[i] == kMaxObjectDepth)
                    problem(o.loc, "objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                                       " in the children of object '" + scene_.objects[o.parent].name + "'");
            }
        }
        // The rebuilt lists are in ascending index order, and the comparison is of whole vectors:
        // the right children in another order are refused as well.
        for (int i = 0; i < n; ++i)
            if (scene_.objects[i].children != children[i]) {
                problem(scene_.objects[i].loc,
                        "object '" + scene_.objects[i].name + "': its children do not match their parents");
                return false;
            }
        // Later code indexes scene_.objects with c.object unchecked, as fields() does for its
        // message. A component still at the default of -1 is caught here.
        for (const ComponentDesc& c : scene_.components)
            if (c.object < 0 || c.object >= n) {
                problem(c.loc, "component '" + c.name + "': on object " + std::to_string(c.object) +
                                   ", which the scene does not have");
                return false;
            }
        // Nesting that is too deep is recorded above without returning, so it must be picked up
        // here.
        return problems_.empty();
    }

    void names(const SourceLoc& endingAt) {
        for (std::size_t i = 0; i < scene_.objects.size(); ++i) {
            const ObjectDesc& o = scene_.objects[i];
            // emplace leaves an existing entry alone, so 'it' points at the first object of that
            // name and the message can say where that one is.
            auto [it, fresh] = objects_.emplace(o.name, static_cast<int>(i));
            if (!fresh)
                problem(o.loc, "object '" + o.name + "': duplicate name (first at " +
                                   scene_.objects[it->second].loc.file + ":" +
                                   std::to_string(scene_.objects[it->second].loc.line) + ")");
        }
        // An empty ending means the scene names none, which is allowed.
        if (!scene_.ending.empty() && !objects_.count(scene_.ending))
            problem(endingAt, "'ending' names unknown object '" + scene_.ending + "'");
    }

    // A follower is shown exactly while its leader is: the leader is another
    // object, one that follows nothing itself.
    void followers() {
        // Takes objects by non-const reference because a valid follower's shown flag is
        // overwritten.
        for (ObjectDesc& o : scene_.objects) {
            if (o.follows.empty()) continue;
            auto leader = objects_.find(o.follows);
            if (leader == objects_.end()) {
                // The self-reference test must come before the chain test: an object that follows
                // itself also has a leader that follows something, and would be told to follow
                // itself.
                problem(o.loc, "object '" + o.name + "': follows unknown object '" + o.follows + "'");
            } else if (leader->first == o.name) {
                problem(o.loc, "object '" + o.name + "': follows itself");
            } else if (const ObjectDesc& l = scene_.objects[static_cast<std::size_t>(leader->second)];
                       !l.follows.empty()) {
                problem(o.loc, "object '" + o.name + "': follows '" + l.name + "', which follows '" + l.follows +
                                   "' itself: follow '" + l.follows + "'");
            } else {
                // The follower starts as its leader does, whatever its own flag said: a leader
                // with shown false makes a follower written as shown start hidden. As a leader
                // follows nothing, this loop never changes its flag, so the objects can be visited
                // in any order.
                o.shown = l.shown;
            }
        }
    }

    // A follower is shown by its leader alone: a component that showed or
    // hid it would part it from the view it keeps up with.
    void notAFollower(const ComponentDesc& c, const std::string& field, const std::string& name) {
        auto it = objects_.find(name);
        // An unknown name is no concern of this check; the callers look the name up before they
        // get here.
        if (it == objects_.end()) return;
        const ObjectDesc& o = scene_.objects[static_cast<std::size_t>(it->second)];
        if (!o.follows.empty())
            problem(c.loc, "component '" + c.name + "': field '" + field + "' names '" + name + "', which follows '" +
                               o.follows + "': name '" + o.follows + "' instead");
    }

    // The camera and the album's button are the host's: the game must not
    // run a step from them, and a tap on one must stop there instead of
    // reaching what lies beneath.
    void hostControl(const std::string& name, const char* key, const SourceLoc& at) {
        // The camera and the album are optional, and an empty name means there is none.
        if (name.empty()) return;
        auto it = objects_.find(name);
        if (it == objects_.end()) return problem(at, std::string("'") + key + "' names unknown object '" + name + "'");
        const ObjectDesc& o = scene_.objects[it->second];
        if (o.isControl || o.slider)
            return problem(o.loc,
                           "object '" + o.name + "': the " + key + " is the host's and runs no step of the game");
        if (!o.blocksTaps)
            problem(o.loc, "object '" + o.name + "': the " + key +
                               " needs 'blocks-taps: true', or its taps reach what lies beneath");
    }

    void components() {
        for (const ComponentDesc& c : scene_.components) {
            // A component of unknown type is left out of instances_, so code that finds an
            // instance there can count on a type. A clue, control or reference that names such a
            // component is then reported as naming an unknown one.
            if (!registry_.find(c.type)) {
                problem(c.loc, "component '" + c.name + "': unknown component type '" + c.type + "'");
                continue;
            }
            // The first instance keeps the name, so steps and references resolve to it even when a
            // duplicate is reported.
            if (!instances_.emplace(c.name, &c).second)
                problem(c.loc, "component '" + c.name + "': duplicate component name (give each instance a 'name')");
        }
    }

    // A clue belongs to a lock the scene has and is shown by objects it has.
    void clues() {
        for (const ClueDesc& c : scene_.clues) {
            if (!instances_.count(c.lock)) problem(c.loc, "'clues' names unknown component '" + c.lock + "'");
            if (c.objects.empty()) problem(c.loc, "the clue of " + c.lock + " names no object that shows it");
            for (const std::string& o : c.objects)
                if (!objects_.count(o)) problem(c.loc, "the clue of " + c.lock + " names unknown object '" + o + "'");
        }
    }

    // Empty when PATH may be opened; else the message's words about it.
    std::string fileProblem(const std::string& path, const std::string& what) {
        // files_ answers with words that follow a path. A missing file is reworded as "unknown
        // picture 'a.svg'"; other answers are appended, so "cannot be read" gives "picture 'a.svg'
        // cannot be read".
        std::string why = files_(path);
        if (why.empty()) return why;
        if (why == SceneFiles::kMissing) return "unknown " + what + " '" + path + "'";
        return what + " '" + path + "' " + why;
    }

    void range(const ObjectDesc& o, const char* what, float v, float lo, float hi) {
        // Written as a negated "inside" test so that NaN fails: comparisons with NaN are false,
        // and "v < lo || v > hi" would let it through. Both ends are allowed.
        if (!(v >= lo && v <= hi))
            problem(o.loc, "object '" + o.name + "': " + what + " must be from " + fmt(lo) + " to " + fmt(hi) +
                               ", not " + fmt(v));
    }
    void colour(const ObjectDesc& o, const Colour& c) {
        // Channels are tested separately, so a colour with two bad channels gives two problems.
        for (float v : {c.r, c.g, c.b, c.a}) range(o, "colour", v, 0, 1);
    }
    void path(const ObjectDesc& o, const std::string& p, const std::string& what, bool picture) {
        // An empty path means that the object has no such file.
        if (p.empty()) return;
        std::string why = fileProblem(p, what);
        if (!why.empty())
            problem(o.loc, "object '" + o.name + "': " + why);
        else if (picture)
            pictures_.insert(p);
    }

    // VALUED picks the kind of step: a slider passes a value and needs a value step, while a
    // tapped control needs a plain one.
    void step(const ObjectDesc& o, const StepRef& s, bool valued) {
        auto it = instances_.find(s.component);
        if (it == instances_.end())
            return problem(o.loc, "object '" + o.name + "': control names unknown component '" + s.component + "'");
        // Not tested for null: components() admits an instance to the table only after finding its
        // type.
        const ComponentType* type = registry_.find(it->second->type);
        bool found = valued ? type->findValueStep(s.step) != nullptr : type->findStep(s.step) >= 0;
        if (!found)
            problem(o.loc, "object '" + o.name + "': unknown step '" + s.component + "." + s.step + "'" +
                               (valued ? " (a slider needs a step that takes a value)" : ""));
    }

    // Every language says every text the first one says, and no other; a
    // text box names a key they have; a language other than the game's own
    // carries no Japanese but where the puzzle itself is Japanese; each
    // picture's twin in a language is a picture of the scene.
    void languages() {
        // Without languages a text falls back on its literal value, so a key would have nothing to
        // resolve to. The other language checks have nothing to compare and are skipped.
        if (scene_.languages.empty()) {
            for (const ObjectDesc& o : scene_.objects)
                if (o.text && !o.text->key.empty())
                    problem(o.loc, "object '" + o.name + "': text key '" + o.text->key +
                                       "' but the scene has no texts (list them under 'texts')");
            return;
        }
        // The first language is the reference for the keys. The loop compares it with itself too,
        // which finds nothing, and that saves a special case.
        const Language& first = scene_.languages.front();
        std::set<std::string> codes;
        for (Language& l : scene_.languages) {
            if (!codes.insert(l.code).second) problem(l.loc, "language '" + l.code + "' is listed twice");
            for (const auto& [key, text] : first.texts)
                if (!l.texts.count(key))
                    problem(l.loc, "language '" + l.code + "': no text for key '" + key + "' (" + first.code + ": \"" +
                                       printable(text) + "\")");
            for (const auto& [key, text] : l.texts) {
                if (!first.texts.count(key))
                    problem(l.loc,
                            "language '" + l.code + "': key '" + key + "' is not a text of '" + first.code + "'");
                // Exempt are the language with code "ja" and the keys a language lists itself. The
                // exemption is per key, so a listed key leaves the language's other texts under
                // the rule.
                bool mayBeJapanese =
                    l.code == "ja" || std::find(l.japanese.begin(), l.japanese.end(), key) != l.japanese.end();
                if (!mayBeJapanese && hasJapanese(text))
                    problem(l.loc, "language '" + l.code + "': key '" + key + "' carries Japanese: \"" +
                                       printable(text) + "\" (list it under 'japanese' if the puzzle itself shows it)");
            }
            for (const std::string& key : l.japanese)
                if (!l.texts.count(key))
                    problem(l.loc, "language '" + l.code + "': 'japanese' names unknown key '" + key + "'");
            // The addresses can be compared because both references lead into the same vector. The
            // first language is not searched for twins: the scene's pictures are already drawn in
            // it.
            if (findTwins_ && &l != &first) {
                // Searching replaces whatever twins the description held, so the result depends on
                // the files alone.
                l.pictures.clear();
                for (const std::string& p : pictures_) {
                    std::string twin = twinPath(p, l.code);
                    // A picture without a twin is no problem; it just gets no entry for this
                    // language.
                    if (!twin.empty() && files_(twin).empty()) l.pictures.emplace(p, twin);
                }
            }
            // Runs for found and for given twins alike. A given twin must belong to a picture that
            // some object or component field uses and must itself pass the file check.
            for (const auto& [picture, twin] : l.pictures) {
                if (!pictures_.count(picture))
                    problem(l.loc,
                            "language '" + l.code + "': twin of picture '" + picture + "', which no object uses");
                if (std::string why = fileProblem(twin, "picture"); !why.empty())
                    problem(l.loc, "language '" + l.code + "': " + why);
            }
        }
        // Twins join the set only after all languages are done. Added inside the loop,
        // title.en.svg would count as a picture for the next language, which would then look for a
        // twin of the twin.
        for (const Language& l : scene_.languages)
            for (const auto& [picture, twin] : l.pictures) pictures_.insert(twin);
        // Looking in the first language is enough, since the loop above reports any language whose
        // keys differ from it.
        for (const ObjectDesc& o : scene_.objects)
            if (o.text && !o.text->key.empty() && !first.texts.count(o.text->key))
                problem(o.loc, "object '" + o.name + "': unknown text key '" + o.text->key + "'");
    }

    // Needs both lookup tables filled, because control and slider steps are resolved through
    // instances_. The text's key is left to languages().
    void object(const ObjectDesc& o) {
        if (o.name.empty()) problem(o.loc, "an object has no name");
        range(o, "at", o.x, -kMaxPosition, kMaxPosition);
        range(o, "at", o.y, -kMaxPosition, kMaxPosition);
        range(o, "size", o.w, 0, kMaxSize);
        range(o, "size", o.h, 0, kMaxSize);
        if (o.colour) colour(o, *o.colour);
        if (o.text) {
            range(o, "text size", o.text->size, kMinTextSize, kMaxTextSize);
            colour(o, o.text->colour);
        }
        path(o, o.picture, "picture", true);
        path(o, o.music, "music", false);
        for (const StepRef& s : o.control) step(o, s, false);
        if (o.slider) {
            const SliderDesc& s = *o.slider;
            range(o, "slider min", s.min, -kMaxSliderValue, kMaxSliderValue);
            range(o, "slider max", s.max, -kMaxSliderValue, kMaxSliderValue);
            range(o, "slider value", s.value, -kMaxSliderValue, kMaxSliderValue);
            // At most one of these two problems is given, since a value cannot lie inside an empty
            // range. With min 0 and max 10, a value of 12 is reported while 0 and 10 pass. A max
            // equal to min is refused.
            if (!(s.max > s.min))
                problem(o.loc, "object '" + o.name + "': slider max must exceed min");
            else if (!(s.value >= s.min && s.value <= s.max))
                problem(o.loc, "object '" + o.name + "': slider value must lie from min to max");
            path(o, s.knob, "slider knob picture", true);
            step(o, s.runs, true);
        }
    }

    void fields(const ComponentDesc& c) {
        const ComponentType* type = registry_.find(c.type);
        // components() has already reported the unknown type, and without it there are no fields
        // to check against.
        if (!type) return;
        std::set<std::string> given;
        for (const FieldAssign& a : c.fields) {
            // Only the first assignment of a field is checked further. The name is recorded even
            // if the type lacks it or its value is bad, so a bad value does not also bring a "not
            // assigned" message.
            if (!given.insert(a.field).second) {
                problem(a.loc, "component '" + c.name + "': field '" + a.field + "' is given twice");
                continue;
            }
            const FieldInfo* f = type->findField(a.field);
            if (!f) {
                problem(a.loc, "component '" + c.name + "': type " + c.type + " has no field '" + a.field + "'");
                continue;
            }
            value(c, *f, a);
        }
        for (const FieldInfo& f : type->fields()) {
            // Goes through the type's fields rather than the assignments, to find handles that
            // were left out.
            if (given.count(std::string(f.name)) || !isHandle(f.kind)) continue;
            // An object or a text may be left to the object of the field's name.
            auto named = objects_.find(std::string(f.name));
            // A field 'door' of kind Object may be omitted if the scene has an object named
            // 'door'; a Text field also needs that object to carry a text. Clips, pictures, lists
            // and component references have no such fallback.
            bool byName =
                named != objects_.end() &&
                (f.kind == FieldKind::Object || (f.kind == FieldKind::Text && scene_.objects[named->second].text));
            if (!byName)
                problem(c.loc, "component '" + c.name + "' on object '" + scene_.objects[c.object].name + "': field '" +
                                   std::string(f.name) + "' is not assigned");
            else if (f.kind == FieldKind::Object)
                notAFollower(c, std::string(f.name), std::string(f.name));
        }
    }

    void value(const ComponentDesc& c, const FieldInfo& f, const FieldAssign& a) {
        auto bad = [&](const std::string& why) {
            problem(a.loc, "component '" + c.name + "': field '" + a.field + "': " + why);
        };
        bool list = isList(f.kind);
        // Must come first: the checks below read only the scalar or only the list, according to
        // the kind, and the other one holds nothing of use.
        if (list != a.value.isList) return bad(list ? "expects a list" : "expects a single value");
        // The type fixes the length of the other lists, and a shorter or longer one is refused. A
        // notification may have any number of receivers, including none.
        if (list && f.kind != FieldKind::Notification && a.value.list.size() != f.length)
            return bad("expects " + std::to_string(f.length) + " entries, got " + std::to_string(a.value.list.size()));
        auto object = [&](const std::string& name) {
            if (!objects_.count(name))
                bad("unknown object '" + name + "'");
            else
                notAFollower(c, a.field, name);
        };
        auto file = [&](const std::string& path, const char* what) {
            std::string why = fileProblem(path, what);
            if (!why.empty()) bad(why);
            return why.empty();
        };
        auto picture = [&](const std::string& path) {
            if (file(path, "picture")) pictures_.insert(path);
        };
        const std::string& v = a.value.scalar;
        switch (f.kind) {
            case FieldKind::Object: object(v); break;
            case FieldKind::Text:
                // Tests for the object before at(), which throws on a missing key.
                if (!objects_.count(v))
                    bad("unknown object '" + v + "'");
                else if (!scene_.objects[objects_.at(v)].text)
                    bad("object '" + v + "' has no text");
                break;
            // Sounds are checked but not collected; the scene keeps a list of pictures only.
            case FieldKind::Clip: file(v, "sound"); break;
            case FieldKind::Picture: picture(v); break;
            case FieldKind::ObjectArray:
                for (const auto& e : a.value.list) object(e);
                break;
            case FieldKind::PictureArray:
                for (const auto& e : a.value.list) picture(e);
                break;
            case FieldKind::Bool:
                if (v != "true" && v != "false") bad("expects true or false, got '" + v + "'");
                break;
            case FieldKind::Int:
            case FieldKind::IntArray:
                // A single Int is wrapped in a one-element vector so that both kinds share the
                // loop. The temporary lives until the loop ends.
                for (const std::string& e : list ? a.value.list : std::vector<std::string>{v}) {
                    int n = 0;
                    auto r = std::from_chars(e.data(), e.data() + e.size(), n);
                    // The end pointer must reach the end of the text, or "12a" would pass as 12.
                    // from_chars also refuses an empty text, leading spaces, a plus sign and
                    // numbers too large for an int.
                    if (r.ec != std::errc() || r.ptr != e.data() + e.size()) bad("expects an integer, got '" + e + "'");
                }
                break;
            case FieldKind::Float: {
                // Read as the engine reads it: a float, so 1e39 is too large.
                char* end = nullptr;
                float n = std::strtof(v.c_str(), &end);
                // An empty text needs its own test: strtof reads nothing and leaves end on the
                // terminating zero, which looks like success. isfinite refuses overflow as well as
                // "inf" and "nan", which strtof accepts.
                if (v.empty() || *end != '\0' || !std::isfinite(n)) bad("expects a number, got '" + v + "'");
                break;
            }
            case FieldKind::String: break;
            case FieldKind::Notification:
                for (const std::string& e : a.value.list) {
                    // Splits at the first dot: "lamp.on" is step "on" of instance "lamp", and
                    // "a.b.c" is step "b.c" of "a". Without a dot the lookup counts as failed, so
                    // t stays null and findStep() is not reached.
                    auto dot = e.find('.');
                    auto it = dot == std::string::npos ? instances_.end() : instances_.find(e.substr(0, dot));
                    const ComponentType* t = it == instances_.end() ? nullptr : registry_.find(it->second->type);
                    if (!t || t->findStep(e.substr(dot + 1)) < 0) bad("no step '" + e + "' to receive it");
                }
                break;
            case FieldKind::Ref: {
                auto it = instances_.find(v);
                if (it == instances_.end())
                    bad("unknown component '" + v + "'");
                else if (it->second->type != f.refType)
                    bad("component '" + v + "' is a " + it->second->type + ", not a " + std::string(f.refType));
                break;
            }
        }
    }
};

}  // namespace

std::string twinPath(const std::string& picture, const std::string& language) {
    std::size_t dot = picture.rfind('.');
    // A dot before the last slash belongs to a folder, as in "v1.2/title", so that path has no
    // extension. The empty result tells languages() that there can be no twin.
    if (dot == std::string::npos || picture.find('/', dot) != std::string::npos) return "";
    return picture.substr(0, dot) + "." + language + picture.substr(dot);
}

bool hasJapanese(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        // The first byte gives the length of the UTF-8 sequence, and the mask on the next line
        // keeps its payload bits. For U+3042, bytes e3 81 82: e3 gives length 3 and payload 3,
        // then (3 << 6) | 1 is 0xc1, and (0xc1 << 6) | 2 is 0x3042, which falls in the first range
        // below.
        int n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        char32_t c = n == 1 ? b : n == 2 ? b & 0x1f : n == 3 ? b & 0x0f : b & 0x07;
        // The size test stops the read at the end of a text that breaks off within a sequence.
        for (int k = 1; k < n && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        i += n;
        // CJK punctuation, kana, the unified ideographs and their extension A,
        // full-width forms: what a reader of English could not read.
        if ((c >= 0x3000 && c <= 0x30ff) || (c >= 0x3400 && c <= 0x4dbf) || (c >= 0x4e00 && c <= 0x9fff) ||
            (c >= 0xff00 && c <= 0xffef))
            return true;
    }
    return false;
}

std::vector<Problem> checkScene(SceneDesc& scene, const ComponentRegistry& registry, const FileCheck& files,
                                const SourceLoc& endingAt, bool findTwins, const SourceLoc& cameraAt,
                                const SourceLoc& albumAt) {
    // The checker lives for this call alone. SCENE is changed even when problems are returned,
    // unless the tree itself was refused.
    return Checker(scene, registry, files, findTwins).run(endingAt, cameraAt, albumAt);
}

}  // namespace torii
