// The checks every scene description passes, after the loader or the pack
// reader: what the engine relies on when it builds and runs the scene.
#include "engine/scene_check.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "engine/scene_files.h"
#include "engine/scene_loader.h"

namespace torii {

namespace {

std::string fmt(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

bool isList(FieldKind k) {
    return k == FieldKind::IntArray || k == FieldKind::ObjectArray || k == FieldKind::PictureArray ||
           k == FieldKind::Notification;
}

// A field that names something the scene must provide: left out, the
// component would run with a handle to nothing.
bool isHandle(FieldKind k) {
    return k == FieldKind::Object || k == FieldKind::Clip || k == FieldKind::Picture || k == FieldKind::Text ||
           k == FieldKind::ObjectArray || k == FieldKind::PictureArray || k == FieldKind::Ref;
}

class Checker {
public:
    Checker(SceneDesc& scene, const ComponentRegistry& registry, const FileCheck& files)
        : scene_(scene), registry_(registry), files_(files) {}

    std::vector<Problem> run(const SourceLoc& endingAt, const SourceLoc& cameraAt, const SourceLoc& albumAt) {
        if (!tree()) return std::move(problems_);
        names(endingAt);
        hostControl(scene_.camera, "camera", cameraAt);
        hostControl(scene_.album, "album", albumAt);
        components();
        for (const ObjectDesc& o : scene_.objects) object(o);
        for (const ComponentDesc& c : scene_.components) fields(c);
        scene_.pictures.assign(pictures_.begin(), pictures_.end());
        return std::move(problems_);
    }

private:
    SceneDesc& scene_;
    const ComponentRegistry& registry_;
    const FileCheck& files_;
    std::vector<Problem> problems_;
    std::map<std::string, int> objects_;
    std::map<std::string, const ComponentDesc*> instances_;
    std::set<std::string> pictures_;

    void problem(const SourceLoc& loc, std::string message) { problems_.push_back({loc, std::move(message)}); }

    // Every index the other checks follow: parents before their children,
    // each child listed by its own parent, each component on an object.
    bool tree() {
        const int n = static_cast<int>(scene_.objects.size());
        std::vector<std::vector<int>> children(scene_.objects.size());
        std::vector<int> depth(scene_.objects.size(), 0);
        for (int i = 0; i < n; ++i) {
            const ObjectDesc& o = scene_.objects[i];
            if (o.parent < -1 || o.parent >= i) {
                problem(o.loc, "object '" + o.name + "': its parent does not come before it");
                return false;
            }
            if (o.parent >= 0) {
                children[o.parent].push_back(i);
                depth[i] = depth[o.parent] + 1;
                if (depth[i] == kMaxObjectDepth)
                    problem(o.loc, "objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                                       " in the children of object '" + scene_.objects[o.parent].name + "'");
            }
        }
        for (int i = 0; i < n; ++i)
            if (scene_.objects[i].children != children[i]) {
                problem(scene_.objects[i].loc,
                        "object '" + scene_.objects[i].name + "': its children do not match their parents");
                return false;
            }
        for (const ComponentDesc& c : scene_.components)
            if (c.object < 0 || c.object >= n) {
                problem(c.loc, "component '" + c.name + "': on object " + std::to_string(c.object) +
                                   ", which the scene does not have");
                return false;
            }
        return problems_.empty();
    }

    void names(const SourceLoc& endingAt) {
        for (std::size_t i = 0; i < scene_.objects.size(); ++i) {
            const ObjectDesc& o = scene_.objects[i];
            auto [it, fresh] = objects_.emplace(o.name, static_cast<int>(i));
            if (!fresh)
                problem(o.loc, "object '" + o.name + "': duplicate name (first at " +
                                   scene_.objects[it->second].loc.file + ":" +
                                   std::to_string(scene_.objects[it->second].loc.line) + ")");
        }
        if (!scene_.ending.empty() && !objects_.count(scene_.ending))
            problem(endingAt, "'ending' names unknown object '" + scene_.ending + "'");
    }

    // The camera and the album's button are the host's: the game must not
    // run a step from them, and a tap on one must stop there instead of
    // reaching what lies beneath.
    void hostControl(const std::string& name, const char* key, const SourceLoc& at) {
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
            if (!registry_.find(c.type)) {
                problem(c.loc, "component '" + c.name + "': unknown component type '" + c.type + "'");
                continue;
            }
            if (!instances_.emplace(c.name, &c).second)
                problem(c.loc, "component '" + c.name + "': duplicate component name (give each instance a 'name')");
        }
    }

    // Empty when PATH may be opened; else the message's words about it.
    std::string fileProblem(const std::string& path, const std::string& what) {
        std::string why = files_(path);
        if (why.empty()) return why;
        if (why == SceneFiles::kMissing) return "unknown " + what + " '" + path + "'";
        return what + " '" + path + "' " + why;
    }

    void range(const ObjectDesc& o, const char* what, float v, float lo, float hi) {
        if (!(v >= lo && v <= hi))
            problem(o.loc, "object '" + o.name + "': " + what + " must be from " + fmt(lo) + " to " + fmt(hi) +
                               ", not " + fmt(v));
    }
    void colour(const ObjectDesc& o, const Colour& c) {
        for (float v : {c.r, c.g, c.b, c.a}) range(o, "colour", v, 0, 1);
    }
    void path(const ObjectDesc& o, const std::string& p, const std::string& what, bool picture) {
        if (p.empty()) return;
        std::string why = fileProblem(p, what);
        if (!why.empty())
            problem(o.loc, "object '" + o.name + "': " + why);
        else if (picture)
            pictures_.insert(p);
    }

    void step(const ObjectDesc& o, const StepRef& s, bool valued) {
        auto it = instances_.find(s.component);
        if (it == instances_.end())
            return problem(o.loc, "object '" + o.name + "': control names unknown component '" + s.component + "'");
        const ComponentType* type = registry_.find(it->second->type);
        bool found = valued ? type->findValueStep(s.step) != nullptr : type->findStep(s.step) >= 0;
        if (!found)
            problem(o.loc, "object '" + o.name + "': unknown step '" + s.component + "." + s.step + "'" +
                               (valued ? " (a slider needs a step that takes a value)" : ""));
    }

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
        if (!type) return;
        std::set<std::string> given;
        for (const FieldAssign& a : c.fields) {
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
            if (given.count(std::string(f.name)) || !isHandle(f.kind)) continue;
            // An object or a text may be left to the object of the field's name.
            auto named = objects_.find(std::string(f.name));
            bool byName =
                named != objects_.end() &&
                (f.kind == FieldKind::Object || (f.kind == FieldKind::Text && scene_.objects[named->second].text));
            if (!byName)
                problem(c.loc, "component '" + c.name + "' on object '" + scene_.objects[c.object].name + "': field '" +
                                   std::string(f.name) + "' is not assigned");
        }
    }

    void value(const ComponentDesc& c, const FieldInfo& f, const FieldAssign& a) {
        auto bad = [&](const std::string& why) {
            problem(a.loc, "component '" + c.name + "': field '" + a.field + "': " + why);
        };
        bool list = isList(f.kind);
        if (list != a.value.isList) return bad(list ? "expects a list" : "expects a single value");
        if (list && f.kind != FieldKind::Notification && a.value.list.size() != f.length)
            return bad("expects " + std::to_string(f.length) + " entries, got " + std::to_string(a.value.list.size()));
        auto object = [&](const std::string& name) {
            if (!objects_.count(name)) bad("unknown object '" + name + "'");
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
                if (!objects_.count(v))
                    bad("unknown object '" + v + "'");
                else if (!scene_.objects[objects_.at(v)].text)
                    bad("object '" + v + "' has no text");
                break;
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
                for (const std::string& e : list ? a.value.list : std::vector<std::string>{v}) {
                    int n = 0;
                    auto r = std::from_chars(e.data(), e.data() + e.size(), n);
                    if (r.ec != std::errc() || r.ptr != e.data() + e.size()) bad("expects an integer, got '" + e + "'");
                }
                break;
            case FieldKind::Float: {
                // Read as the engine reads it: a float, so 1e39 is too large.
                char* end = nullptr;
                float n = std::strtof(v.c_str(), &end);
                if (v.empty() || *end != '\0' || !std::isfinite(n)) bad("expects a number, got '" + v + "'");
                break;
            }
            case FieldKind::String: break;
            case FieldKind::Notification:
                for (const std::string& e : a.value.list) {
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

std::vector<Problem> checkScene(SceneDesc& scene, const ComponentRegistry& registry, const FileCheck& files,
                                const SourceLoc& endingAt, const SourceLoc& cameraAt, const SourceLoc& albumAt) {
    return Checker(scene, registry, files).run(endingAt, cameraAt, albumAt);
}

}  // namespace torii
