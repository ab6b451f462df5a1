// The scene description reader and its checks.
#include "engine/scene_loader.h"

#include <yaml-cpp/yaml.h>

#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace torii {

std::string Problem::text() const {
    std::ostringstream out;
    out << loc.file;
    if (loc.line > 0) out << ':' << loc.line;
    out << ": " << message;
    return out.str();
}

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kObjectKeys = {
    "name",  "shown",      "at",      "size",        "picture",         "colour",
    "text",  "control",    "slider",  "blocks-taps", "survives-reload", "raise-when-shown",
    "music", "components", "children"};

class Reader {
public:
    Reader(const fs::path& folder, const ComponentRegistry& registry) : folder_(folder), registry_(registry) {
        scene_ = std::make_shared<SceneDesc>();
        scene_->folder = folder;
    }

    LoadResult run() {
        readRoot("scene.yaml");
        if (problems_.empty()) check();
        LoadResult result;
        result.problems = std::move(problems_);
        if (result.problems.empty()) result.scene = std::move(scene_);
        return result;
    }

private:
    fs::path folder_;
    const ComponentRegistry& registry_;
    std::shared_ptr<SceneDesc> scene_;
    std::vector<Problem> problems_;
    std::set<std::string> includeStack_;
    std::pair<std::string, SourceLoc> ending_;  // the ending object named, and where

    SourceLoc at(const std::string& file, const YAML::Node& node) const {
        return {file, node.Mark().line >= 0 ? node.Mark().line + 1 : 0};
    }
    void problem(SourceLoc loc, std::string message) { problems_.push_back({std::move(loc), std::move(message)}); }

    std::optional<YAML::Node> parseFile(const std::string& file, const SourceLoc& from) {
        fs::path path = folder_ / file;
        if (!fs::is_regular_file(path)) {
            problem(from, "file '" + file + "' does not exist");
            return std::nullopt;
        }
        try {
            return YAML::LoadFile(path.string());
        } catch (const YAML::Exception& e) {
            problem({file, e.mark.line >= 0 ? e.mark.line + 1 : 0}, "not valid YAML: " + e.msg);
            return std::nullopt;
        }
    }

    void readRoot(const std::string& file) {
        auto root = parseFile(file, {file, 0});
        if (!root) return;
        if (!root->IsMap()) return problem({file, 1}, "the scene file must be a mapping with 'scene' and 'objects'");
        if (!(*root)["scene"] || !(*root)["scene"].IsScalar())
            problem({file, 1}, "the scene has no 'scene' name");
        else
            scene_->name = (*root)["scene"].as<std::string>();
        for (auto it = root->begin(); it != root->end(); ++it) {
            std::string key = it->first.as<std::string>();
            if (key != "scene" && key != "objects" && key != "ending")
                problem(at(file, it->first), "unknown scene key '" + key + "'");
        }
        if (YAML::Node ending = (*root)["ending"]) {
            if (!ending.IsScalar() || ending.as<std::string>().empty())
                problem(at(file, ending), "'ending' names the object shown when the game is finished");
            else
                ending_ = {ending.as<std::string>(), at(file, ending)};
        }
        YAML::Node objects = (*root)["objects"];
        if (!objects || !objects.IsSequence()) return problem({file, 1}, "the scene has no 'objects' list");
        readList(file, objects, -1);
    }

    void readList(const std::string& file, const YAML::Node& list, int parent) {
        for (const YAML::Node& entry : list) readEntry(file, entry, parent);
    }

    void readEntry(const std::string& file, const YAML::Node& entry, int parent) {
        if (entry.IsMap() && entry["include"]) {
            if (entry.size() != 1) problem(at(file, entry), "an include entry holds nothing but 'include'");
            std::string included = entry["include"].as<std::string>();
            if (!includeStack_.insert(included).second)
                return problem(at(file, entry), "file '" + included + "' includes itself");
            if (auto node = parseFile(included, at(file, entry))) {
                if (node->IsSequence())
                    readList(included, *node, parent);
                else if (node->IsMap())
                    readEntry(included, *node, parent);
                else
                    problem({included, 1}, "an included file holds one object or a list of objects");
            }
            includeStack_.erase(included);
            return;
        }
        if (!entry.IsMap()) return problem(at(file, entry), "an object must be a mapping");
        readObject(file, entry, parent);
    }

    bool number(const std::string& file, const YAML::Node& node, float& out, const std::string& what,
                const std::string& object) {
        try {
            out = node.as<float>();
            if (std::isfinite(out)) return true;
        } catch (const YAML::Exception&) {
        }
        problem(at(file, node), "object '" + object + "': " + what + " must be a number");
        return false;
    }

    bool pair(const std::string& file, const YAML::Node& node, float& a, float& b, const std::string& what,
              const std::string& object) {
        if (!node.IsSequence() || node.size() != 2) {
            problem(at(file, node), "object '" + object + "': '" + what + "' must be a list of two numbers");
            return false;
        }
        return number(file, node[0], a, what, object) && number(file, node[1], b, what, object);
    }

    std::optional<Colour> colour(const std::string& file, const YAML::Node& node, const std::string& object) {
        if (node.IsScalar()) {
            std::string s = node.as<std::string>();
            unsigned v = 0;
            if (s.size() == 7 && s[0] == '#' && std::from_chars(s.data() + 1, s.data() + 7, v, 16).ptr == s.data() + 7)
                return Colour{((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, 1};
        } else if (node.IsSequence() && (node.size() == 3 || node.size() == 4)) {
            float c[4] = {1, 1, 1, 1};
            bool ok = true;
            for (std::size_t i = 0; i < node.size(); ++i) ok = ok && number(file, node[i], c[i], "colour", object);
            if (ok) return Colour{c[0], c[1], c[2], c[3]};
            return std::nullopt;
        }
        problem(at(file, node), "object '" + object + "': colour must be \"#rrggbb\" or [r, g, b] or [r, g, b, a]");
        return std::nullopt;
    }

    std::optional<StepRef> stepRef(const std::string& file, const YAML::Node& node, const std::string& object) {
        std::string s = node.IsScalar() ? node.as<std::string>() : "";
        auto dot = s.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) {
            problem(at(file, node), "object '" + object + "': '" + s + "' is not of the form Component.Step");
            return std::nullopt;
        }
        return StepRef{s.substr(0, dot), s.substr(dot + 1)};
    }

    bool flag(const std::string& file, const YAML::Node& node, const std::string& what, const std::string& object) {
        try {
            return node.as<bool>();
        } catch (const YAML::Exception&) {
            problem(at(file, node), "object '" + object + "': '" + what + "' must be true or false");
            return false;
        }
    }

    void readObject(const std::string& file, const YAML::Node& node, int parent) {
        ObjectDesc o;
        o.loc = at(file, node);
        o.parent = parent;
        if (!node["name"] || !node["name"].IsScalar() || node["name"].as<std::string>().empty()) {
            problem(o.loc, "an object has no name");
            o.name = "?";
        } else {
            o.name = node["name"].as<std::string>();
        }
        for (auto it = node.begin(); it != node.end(); ++it) {
            std::string key = it->first.as<std::string>();
            if (!kObjectKeys.count(key))
                problem(at(file, it->first), "object '" + o.name + "': unknown key '" + key + "'");
        }
        if (node["shown"]) o.shown = flag(file, node["shown"], "shown", o.name);
        if (node["at"]) pair(file, node["at"], o.x, o.y, "at", o.name);
        if (node["size"] && pair(file, node["size"], o.w, o.h, "size", o.name) && (o.w < 0 || o.h < 0))
            problem(at(file, node["size"]), "object '" + o.name + "': size must not be negative");
        if (node["picture"]) o.picture = node["picture"].as<std::string>();
        if (node["colour"]) o.colour = colour(file, node["colour"], o.name);
        if (node["music"]) o.music = node["music"].as<std::string>();
        if (node["blocks-taps"]) o.blocksTaps = flag(file, node["blocks-taps"], "blocks-taps", o.name);
        if (node["survives-reload"]) o.survivesReload = flag(file, node["survives-reload"], "survives-reload", o.name);
        if (node["raise-when-shown"])
            o.raiseWhenShown = flag(file, node["raise-when-shown"], "raise-when-shown", o.name);
        if (YAML::Node t = node["text"]) readText(file, t, o);
        if (YAML::Node c = node["control"]) {
            o.isControl = true;
            if (!c.IsSequence())
                problem(at(file, c), "object '" + o.name + "': 'control' must be a list of Component.Step");
            else
                for (const YAML::Node& s : c)
                    if (auto ref = stepRef(file, s, o.name)) o.control.push_back(*ref);
        }
        if (YAML::Node s = node["slider"]) readSlider(file, s, o);
        if (!o.picture.empty() && !fs::is_regular_file(folder_ / o.picture))
            problem(at(file, node["picture"]), "object '" + o.name + "': unknown picture '" + o.picture + "'");
        if (!o.music.empty() && !fs::is_regular_file(folder_ / o.music))
            problem(at(file, node["music"]), "object '" + o.name + "': unknown music '" + o.music + "'");

        int index = static_cast<int>(scene_->objects.size());
        if (parent >= 0) scene_->objects[parent].children.push_back(index);
        scene_->objects.push_back(std::move(o));

        if (YAML::Node comps = node["components"]) {
            if (!comps.IsSequence())
                problem(at(file, comps), "object '" + scene_->objects[index].name + "': 'components' must be a list");
            else
                for (const YAML::Node& c : comps) readComponent(file, c, index);
        }
        if (YAML::Node kids = node["children"]) {
            if (!kids.IsSequence())
                problem(at(file, kids), "object '" + scene_->objects[index].name + "': 'children' must be a list");
            else
                readList(file, kids, index);
        }
    }

    void readText(const std::string& file, const YAML::Node& t, ObjectDesc& o) {
        TextDesc text;
        if (t.IsScalar()) {
            text.value = t.as<std::string>();
        } else if (t.IsMap()) {
            for (auto it = t.begin(); it != t.end(); ++it) {
                std::string key = it->first.as<std::string>();
                const YAML::Node v = it->second;
                if (key == "value")
                    text.value = v.as<std::string>();
                else if (key == "size")
                    number(file, v, text.size, "text size", o.name);
                else if (key == "colour") {
                    if (auto c = colour(file, v, o.name)) text.colour = *c;
                } else if (key == "bold")
                    text.bold = flag(file, v, "bold", o.name);
                else if (key == "align") {
                    std::string a = v.as<std::string>();
                    if (a == "left")
                        text.align = TextDesc::Align::Left;
                    else if (a == "centre" || a == "center")
                        text.align = TextDesc::Align::Centre;
                    else if (a == "right")
                        text.align = TextDesc::Align::Right;
                    else
                        problem(at(file, v), "object '" + o.name + "': text align must be left, centre or right");
                } else
                    problem(at(file, it->first), "object '" + o.name + "': unknown text key '" + key + "'");
            }
        } else {
            problem(at(file, t), "object '" + o.name + "': 'text' must be a string or a mapping");
        }
        o.text = text;
    }

    void readSlider(const std::string& file, const YAML::Node& s, ObjectDesc& o) {
        SliderDesc slider;
        if (!s.IsMap() || !s["runs"]) {
            problem(at(file, s), "object '" + o.name + "': 'slider' needs 'runs: Component.Step'");
            return;
        }
        if (auto ref = stepRef(file, s["runs"], o.name)) slider.runs = *ref;
        if (s["min"]) number(file, s["min"], slider.min, "slider min", o.name);
        if (s["max"]) number(file, s["max"], slider.max, "slider max", o.name);
        if (s["value"]) number(file, s["value"], slider.value, "slider value", o.name);
        if (slider.max <= slider.min) problem(at(file, s), "object '" + o.name + "': slider max must exceed min");
        if (YAML::Node k = s["knob"]) {
            slider.knob = k.IsScalar() ? k.as<std::string>() : std::string();
            if (slider.knob.empty() || !fs::is_regular_file(folder_ / slider.knob))
                problem(at(file, k), "object '" + o.name + "': unknown slider knob picture '" + slider.knob + "'");
        }
        o.slider = slider;
    }

    void readComponent(const std::string& file, const YAML::Node& node, int object) {
        const std::string& owner = scene_->objects[object].name;
        ComponentDesc c;
        c.loc = at(file, node);
        c.object = object;
        if (!node.IsMap() || !node["type"]) return problem(c.loc, "object '" + owner + "': a component has no 'type'");
        c.type = node["type"].as<std::string>();
        c.name = node["name"] ? node["name"].as<std::string>() : c.type;
        for (auto it = node.begin(); it != node.end(); ++it) {
            std::string key = it->first.as<std::string>();
            if (key != "type" && key != "name" && key != "fields")
                problem(at(file, it->first), "component '" + c.name + "': unknown key '" + key + "'");
        }
        if (YAML::Node fields = node["fields"]; fields && !fields.IsNull()) {
            if (!fields.IsMap()) {
                problem(at(file, fields), "component '" + c.name + "': 'fields' must be a mapping");
            } else {
                for (auto it = fields.begin(); it != fields.end(); ++it) {
                    FieldAssign a;
                    a.loc = at(file, it->first);
                    a.field = it->first.as<std::string>();
                    const YAML::Node value = it->second;  // a handle: the iterator's proxy is a temporary
                    if (value.IsSequence()) {
                        a.value.isList = true;
                        for (const YAML::Node& v : value) a.value.list.push_back(v.as<std::string>());
                    } else if (value.IsScalar()) {
                        a.value.scalar = value.as<std::string>();
                    } else {
                        problem(a.loc, "component '" + c.name + "': field '" + a.field + "' has a bad value");
                        continue;
                    }
                    c.fields.push_back(std::move(a));
                }
            }
        }
        scene_->components.push_back(std::move(c));
    }

    // Cross-references, once the whole tree is read.
    void check() {
        std::map<std::string, int> objects;
        for (std::size_t i = 0; i < scene_->objects.size(); ++i) {
            const ObjectDesc& o = scene_->objects[i];
            auto [it, fresh] = objects.emplace(o.name, static_cast<int>(i));
            if (!fresh)
                problem(o.loc, "object '" + o.name + "': duplicate name (first at " +
                                   scene_->objects[it->second].loc.file + ":" +
                                   std::to_string(scene_->objects[it->second].loc.line) + ")");
        }
        if (!ending_.first.empty()) {
            if (objects.count(ending_.first))
                scene_->ending = ending_.first;
            else
                problem(ending_.second, "'ending' names unknown object '" + ending_.first + "'");
        }
        std::map<std::string, const ComponentDesc*> instances;
        for (const ComponentDesc& c : scene_->components) {
            if (!registry_.find(c.type)) {
                problem(c.loc, "component '" + c.name + "': unknown component type '" + c.type + "'");
                continue;
            }
            if (!instances.emplace(c.name, &c).second)
                problem(c.loc, "component '" + c.name + "': duplicate component name (give each instance a 'name')");
        }
        std::set<std::string> pictures;
        for (const ObjectDesc& o : scene_->objects) {
            if (!o.picture.empty()) pictures.insert(o.picture);
            if (o.slider && !o.slider->knob.empty()) pictures.insert(o.slider->knob);
            for (const StepRef& s : o.control) checkStep(o, s, instances, false);
            if (o.slider) checkStep(o, o.slider->runs, instances, true);
        }
        for (const ComponentDesc& c : scene_->components) {
            const ComponentType* type = registry_.find(c.type);
            if (!type) continue;
            std::set<std::string> given;
            for (const FieldAssign& a : c.fields) {
                given.insert(a.field);
                const FieldInfo* f = type->findField(a.field);
                if (!f) {
                    problem(a.loc, "component '" + c.name + "': type " + c.type + " has no field '" + a.field + "'");
                    continue;
                }
                checkValue(c, *f, a, objects, instances, pictures);
            }
            for (const FieldInfo& f : type->fields()) {
                if (given.count(std::string(f.name))) continue;
                bool handle = f.kind == FieldKind::Object || f.kind == FieldKind::Clip ||
                              f.kind == FieldKind::Picture || f.kind == FieldKind::Text ||
                              f.kind == FieldKind::ObjectArray || f.kind == FieldKind::PictureArray ||
                              f.kind == FieldKind::Ref;
                if (!handle) continue;  // plain values keep the component's own initial value
                bool byName = (f.kind == FieldKind::Object && objects.count(std::string(f.name))) ||
                              (f.kind == FieldKind::Text && objects.count(std::string(f.name)) &&
                               scene_->objects[objects.at(std::string(f.name))].text);
                if (!byName)
                    problem(c.loc, "component '" + c.name + "' on object '" + scene_->objects[c.object].name +
                                       "': field '" + std::string(f.name) + "' is not assigned");
            }
        }
        scene_->pictures.assign(pictures.begin(), pictures.end());
    }

    void checkStep(const ObjectDesc& o, const StepRef& s, const std::map<std::string, const ComponentDesc*>& instances,
                   bool valued) {
        auto it = instances.find(s.component);
        if (it == instances.end())
            return problem(o.loc, "object '" + o.name + "': control names unknown component '" + s.component + "'");
        const ComponentType* type = registry_.find(it->second->type);
        bool found = valued ? type->findValueStep(s.step) != nullptr : type->findStep(s.step) >= 0;
        if (!found)
            problem(o.loc, "object '" + o.name + "': unknown step '" + s.component + "." + s.step + "'" +
                               (valued ? " (a slider needs a step that takes a value)" : ""));
    }

    void checkValue(const ComponentDesc& c, const FieldInfo& f, const FieldAssign& a,
                    const std::map<std::string, int>& objects,
                    const std::map<std::string, const ComponentDesc*>& instances, std::set<std::string>& pictures) {
        auto bad = [&](const std::string& why) {
            problem(a.loc, "component '" + c.name + "': field '" + a.field + "': " + why);
        };
        bool list = f.kind == FieldKind::IntArray || f.kind == FieldKind::ObjectArray ||
                    f.kind == FieldKind::PictureArray || f.kind == FieldKind::Notification;
        if (list != a.value.isList) return bad(list ? "expects a list" : "expects a single value");
        if (list && f.kind != FieldKind::Notification && a.value.list.size() != f.length)
            return bad("expects " + std::to_string(f.length) + " entries, got " + std::to_string(a.value.list.size()));
        auto checkObject = [&](const std::string& name) {
            if (!objects.count(name)) bad("unknown object '" + name + "'");
        };
        auto checkPicture = [&](const std::string& path) {
            if (!fs::is_regular_file(folder_ / path))
                bad("unknown picture '" + path + "'");
            else
                pictures.insert(path);
        };
        const std::string& v = a.value.scalar;
        switch (f.kind) {
            case FieldKind::Object: checkObject(v); break;
            case FieldKind::Text:
                if (!objects.count(v))
                    bad("unknown object '" + v + "'");
                else if (!scene_->objects[objects.at(v)].text)
                    bad("object '" + v + "' has no text");
                break;
            case FieldKind::Clip:
                if (!fs::is_regular_file(folder_ / v)) bad("unknown sound '" + v + "'");
                break;
            case FieldKind::Picture: checkPicture(v); break;
            case FieldKind::ObjectArray:
                for (const auto& e : a.value.list) checkObject(e);
                break;
            case FieldKind::PictureArray:
                for (const auto& e : a.value.list) checkPicture(e);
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
                char* end = nullptr;
                std::strtod(v.c_str(), &end);
                if (v.empty() || *end != '\0') bad("expects a number, got '" + v + "'");
                break;
            }
            case FieldKind::String: break;
            case FieldKind::Notification:
                for (const std::string& e : a.value.list) {
                    auto dot = e.find('.');
                    auto it = dot == std::string::npos ? instances.end() : instances.find(e.substr(0, dot));
                    const ComponentType* t = it == instances.end() ? nullptr : registry_.find(it->second->type);
                    if (!t || t->findStep(e.substr(dot + 1)) < 0) bad("no step '" + e + "' to receive it");
                }
                break;
            case FieldKind::Ref: {
                auto it = instances.find(v);
                if (it == instances.end())
                    bad("unknown component '" + v + "'");
                else if (it->second->type != f.refType)
                    bad("component '" + v + "' is a " + it->second->type + ", not a " + std::string(f.refType));
                break;
            }
        }
    }
};

}  // namespace

LoadResult loadScene(const std::filesystem::path& folder, const ComponentRegistry& registry) {
    return Reader(folder, registry).run();
}

}  // namespace torii
