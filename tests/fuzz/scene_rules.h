// What the engine relies on in every scene a reader accepts, written once for
// the harnesses of both readers (the YAML loader and the pack reader), so
// that a pack is held to the rules a loaded scene keeps.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/scene_desc.h"
#include "engine/scene_files.h"
#include "stage/component.h"

namespace torii::fuzzing {

[[noreturn]] inline void fail(const char* harness, const std::string& why) {
    // The reason may quote names taken from the fuzzer's bytes, so it goes through printable
    // before it reaches the terminal.
    std::fprintf(stderr, "%s: %s\n", harness, torii::printable(why).c_str());
    // An abort counts as a crash for libFuzzer, which then keeps the input that led here.
    std::abort();
}

// A scene's files in one text: it starts with scene.yaml, and each line
// "#file PATH" (a YAML comment) starts the file PATH. The files pic.svg and
// beep.wav are always there.
inline std::map<std::string, std::string> filesOf(std::string_view input) {
    // These are ordinary entries, so an input with its own "#file pic.svg" replaces the one given
    // here.
    std::map<std::string, std::string> files = {
        {"pic.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"},
        {"beep.wav", "not really a sound"},
    };
    std::string name = "scene.yaml", text;
    std::size_t begin = 0;
    while (begin < input.size()) {
        std::size_t end = input.find('\n', begin);
        // The last line may lack a newline; end is then the last character. With 10 bytes and
        // begin at 7, end is 9 and the line is the 3 bytes left. The loop condition keeps size() -
        // 1 from wrapping on empty input.
        if (end == std::string_view::npos) end = input.size() - 1;
        // The line keeps its newline, so a file's text comes out byte for byte as it stood in the
        // input.
        std::string_view line = input.substr(begin, end - begin + 1);
        if (line.rfind("#file ", 0) == 0) {
            // Stores the file gathered so far before the next one starts. A path that appears
            // twice keeps its later text.
            files[name] = std::move(text);
            // A string that was moved from holds an unspecified value, so it is cleared before the
            // next file is added to it.
            text.clear();
            name = std::string(line.substr(6));
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        } else {
            text += line;
        }
        begin = end + 1;
    }
    // No "#file" line follows the last file, so it is stored here. Empty input ends here too, as
    // an empty scene.yaml.
    files[name] = std::move(text);
    return files;
}

// Fails HARNESS unless SCENE keeps every rule: the tree in order, values in
// range, paths inside the scene (and among FILES when they are known), and
// every step, reference and handle a component is given naming what it must.
inline void holdToTheRules(const char* harness, const SceneDesc& scene, const ComponentRegistry& registry,
                           const std::map<std::string, std::string>* files) {
    // fail does not return, so the code after a call to bad can count on the rule it tested, such
    // as a type that is not null.
    auto bad = [&](const std::string& why) { fail(harness, why); };
    const int n = static_cast<int>(scene.objects.size());
    std::map<std::string, int> objects;
    for (int i = 0; i < n; ++i) {
        const ObjectDesc& o = scene.objects[i];
        if (!objects.emplace(o.name, i).second) bad("two objects are named '" + o.name + "'");
        // A root has the parent -1, and any other parent has a smaller index: object 3 may have
        // -1, 0, 1 or 2. This also rules out cycles.
        if (o.parent >= i || o.parent < -1) bad("object '" + o.name + "' comes before its parent");
        // The range of a child is tested before it is used as an index, so a wrong number is
        // reported and not read through.
        for (int child : o.children)
            if (child <= i || child >= n || scene.objects[child].parent != i)
                bad("object '" + o.name + "' has a child that is not its own");
        // Written as "not within range" because every comparison with NaN is false: a NaN size
        // fails here, while a test for "too small or too large" would let it pass. The position,
        // text size and slider checks below are built the same way.
        if (!(o.w >= 0 && o.h >= 0 && o.w <= kMaxSize && o.h <= kMaxSize))
            bad("object '" + o.name + "' has a size out of range");
        if (!(std::abs(o.x) <= kMaxPosition && std::abs(o.y) <= kMaxPosition))
            bad("object '" + o.name + "' is placed out of range");
        if (o.text && !(o.text->size >= kMinTextSize && o.text->size <= kMaxTextSize))
            bad("object '" + o.name + "' has a text size out of range");
        if (o.slider &&
            !(o.slider->min < o.slider->max && o.slider->value >= o.slider->min && o.slider->value <= o.slider->max))
            bad("object '" + o.name + "' has a slider out of its range");
        // An empty path means the object has none, so only paths that are set are checked.
        for (const std::string& p : {o.picture, o.music, o.slider ? o.slider->knob : std::string()})
            if (!p.empty() && !scenePathProblem(p).empty()) bad("object '" + o.name + "' opens '" + p + "'");
    }
    if (!scene.ending.empty() && !objects.count(scene.ending)) bad("the ending is no object");
    std::map<std::string, const ComponentType*> instances;
    for (const ComponentDesc& c : scene.components) {
        if (c.object < 0 || c.object >= n) bad("component '" + c.name + "' is on no object");
        const ComponentType* type = registry.find(c.type);
        if (!type) bad("component '" + c.name + "' is of no type");
        // The type goes in after the check for null above, so hasStep can use the pointers in this
        // map without testing them.
        if (!instances.emplace(c.name, type).second) bad("two components are named '" + c.name + "'");
    }
    // The two lookups report a missing step differently: findValueStep gives a null pointer,
    // findStep a negative index. A slider needs a step that takes a value; controls and
    // notifications need a plain one.
    auto hasStep = [&](const std::string& component, const std::string& step, bool valued) {
        auto it = instances.find(component);
        return it != instances.end() &&
               (valued ? it->second->findValueStep(step) != nullptr : it->second->findStep(step) >= 0);
    };
    // Objects are visited a second time because their steps name components, and the map of those
    // is complete only now.
    for (const ObjectDesc& o : scene.objects) {
        for (const StepRef& s : o.control)
            if (!hasStep(s.component, s.step, false)) bad("object '" + o.name + "' runs no step");
        if (o.slider && !hasStep(o.slider->runs.component, o.slider->runs.step, true))
            bad("object '" + o.name + "' slides no step");
    }
    std::set<std::string> pictures(scene.pictures.begin(), scene.pictures.end());
    for (const std::string& p : scene.pictures) {
        if (!scenePathProblem(p).empty()) bad("picture '" + p + "' lies outside the scene");
        // FILES is null when the scene came from a pack, and then only the path itself can be
        // checked.
        if (files && !files->count(p)) bad("picture '" + p + "' is not a file of the scene");
    }
    for (const ComponentDesc& c : scene.components) {
        const ComponentType* type = registry.find(c.type);
        std::set<std::string> given;
        for (const FieldAssign& a : c.fields) {
            const FieldInfo* f = type->findField(a.field);
            // insert reports false for a name already in the set, so a field given twice fails as
            // an unknown one does.
            if (!f || !given.insert(a.field).second) bad("component '" + c.name + "' has a stray field");
            const std::string& v = a.value.scalar;
            auto object = [&](const std::string& name) {
                if (!objects.count(name)) bad("component '" + c.name + "' names no object");
            };
            auto picture = [&](const std::string& p) {
                if (!pictures.count(p)) bad("component '" + c.name + "' shows a picture not listed");
            };
            switch (f->kind) {
                case FieldKind::Object: object(v); break;
                case FieldKind::Text:
                    // Must come before the next line: it ends the run on an unknown name, so at(v)
                    // cannot throw.
                    object(v);
                    if (!scene.objects[objects.at(v)].text) bad("component '" + c.name + "' writes into no text");
                    break;
                case FieldKind::Clip:
                    if (!scenePathProblem(v).empty()) bad("component '" + c.name + "' plays '" + v + "'");
                    break;
                case FieldKind::Picture: picture(v); break;
                case FieldKind::ObjectArray:
                case FieldKind::PictureArray:
                    // An array field has a fixed length in its type, and the list must match it
                    // exactly, neither shorter nor longer.
                    if (a.value.list.size() != f->length) bad("component '" + c.name + "' has a short list");
                    for (const std::string& e : a.value.list) {
                        if (f->kind == FieldKind::ObjectArray)
                            object(e);
                        else
                            picture(e);
                    }
                    break;
                case FieldKind::Ref: {
                    auto it = instances.find(v);
                    // The component must exist and its type must bear exactly the name the field
                    // asks for.
                    if (it == instances.end() || it->second->name() != f->refType)
                        bad("component '" + c.name + "' refers to something that is no " + std::string(f->refType));
                    break;
                }
                case FieldKind::Notification:
                    for (const std::string& e : a.value.list) {
                        // Splits at the first dot: "Door.Open" is the step "Open" of the component
                        // "Door". A text without a dot names no step.
                        auto dot = e.find('.');
                        if (dot == std::string::npos || !hasStep(e.substr(0, dot), e.substr(dot + 1), false))
                            bad("component '" + c.name + "' notifies no step");
                    }
                    break;
                default: break;
            }
        }
        // The loop above sees only the fields that were given; this one goes through those the
        // type declares, to find the ones left out.
        for (const FieldInfo& f : type->fields()) {
            bool handle = f.kind == FieldKind::Object || f.kind == FieldKind::Clip || f.kind == FieldKind::Picture ||
                          f.kind == FieldKind::Text || f.kind == FieldKind::ObjectArray ||
                          f.kind == FieldKind::PictureArray || f.kind == FieldKind::Ref;
            // An Object or Text field may be left out when an object bears the field's own name.
            // The other handles must be given, while a Notification is not among them and may be
            // absent.
            if (handle && !given.count(std::string(f.name)) &&
                !((f.kind == FieldKind::Object || f.kind == FieldKind::Text) && objects.count(std::string(f.name))))
                bad("component '" + c.name + "' has field '" + std::string(f.name) + "' unassigned");
        }
    }
}

}  // namespace torii::fuzzing
