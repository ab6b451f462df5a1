// The scene linter.
#include "engine/scene_lint.h"

#include "engine/picture_cost.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace torii {

namespace {

std::string fmt(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Where an object lies within the screen it is part of: the nearest ancestor
// as large as the canvas (a wall, a panel), or the canvas itself.
std::pair<float, float> onItsScreen(const SceneDesc& scene, int o) {
    float x = 0, y = 0;
    for (int k = o; k >= 0; k = scene.objects[k].parent) {
        const ObjectDesc& d = scene.objects[k];
        if (k != o && d.w >= kCanvasWidth && d.h >= kCanvasHeight) break;
        x += d.x;
        y += d.y;
    }
    return {x, y};
}

bool isScreen(const ObjectDesc& d) { return d.w >= kCanvasWidth && d.h >= kCanvasHeight; }

// The screen an object is part of (its nearest ancestor as large as the
// canvas), or -1 for one that lies on the canvas itself.
int screenOf(const SceneDesc& scene, int o) {
    for (int k = scene.objects[o].parent; k >= 0; k = scene.objects[k].parent)
        if (isScreen(scene.objects[k])) return k;
    return -1;
}

// Whether the object starts shown whenever its screen is: it and everything
// between it and its screen start shown.
bool upWithItsScreen(const SceneDesc& scene, int o) {
    int screen = screenOf(scene, o);
    for (int k = o; k >= 0 && k != screen; k = scene.objects[k].parent)
        if (!scene.objects[k].shown) return false;
    return true;
}

// Each object's place in the drawing order: parents before their children,
// siblings in the order of the scene.
std::vector<int> drawingPlaces(const SceneDesc& scene) {
    std::vector<int> place(scene.objects.size());
    int next = 0;
    auto visit = [&](auto& self, int o) -> void {
        place[static_cast<std::size_t>(o)] = next++;
        for (int child : scene.objects[o].children) self(self, child);
    };
    for (std::size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].parent < 0) visit(visit, static_cast<int>(i));
    return place;
}

}  // namespace

std::vector<Problem> lintScene(const SceneDesc& scene, const ComponentRegistry& registry) {
    std::vector<Problem> out;
    auto problem = [&](const SourceLoc& loc, std::string what) { out.push_back({loc, std::move(what)}); };

    // Controls a finger can hit, on the screen; the host's camera and album
    // button are two.
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const ObjectDesc& d = scene.objects[i];
        bool host = !d.name.empty() && (d.name == scene.camera || d.name == scene.album);
        if (!d.isControl && !d.slider && !host) continue;
        if (d.w < kFingerSize || d.h < kFingerSize)
            problem(d.loc, "object '" + d.name + "': a control of " + fmt(d.w) + " x " + fmt(d.h) +
                               " is smaller than a finger (" + fmt(kFingerSize) + " x " + fmt(kFingerSize) + ")");
        auto [x, y] = onItsScreen(scene, int(i));
        if (x < 0 || y < 0 || x + d.w > kCanvasWidth || y + d.h > kCanvasHeight)
            problem(d.loc, "object '" + d.name + "': the control reaches past its screen (at " + fmt(x) + ", " +
                               fmt(y) + ", " + fmt(d.w) + " x " + fmt(d.h) + ")");
    }

    // Controls that another object taking taps lies over, whole, as the
    // scene starts them: on the same screen, or over every screen.
    std::vector<int> place = drawingPlaces(scene);
    std::vector<int> takers;
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const ObjectDesc& d = scene.objects[i];
        if ((d.isControl || d.slider || d.blocksTaps) && !isScreen(d) && upWithItsScreen(scene, int(i)))
            takers.push_back(int(i));
    }
    for (int a : takers) {
        const ObjectDesc& da = scene.objects[a];
        if (!da.isControl && !da.slider) continue;
        auto [ax, ay] = onItsScreen(scene, a);
        int screen = screenOf(scene, a);
        for (int b : takers) {
            const ObjectDesc& db = scene.objects[b];
            int over = screenOf(scene, b);
            if (place[b] <= place[a] || (over != screen && over >= 0)) continue;
            auto [bx, by] = onItsScreen(scene, b);
            if (bx <= ax && by <= ay && bx + db.w >= ax + da.w && by + db.h >= ay + da.h) {
                problem(da.loc, "object '" + da.name + "': the control lies wholly under '" + db.name +
                                    "', which takes its taps");
                break;
            }
        }
    }

    // What the components name: objects by their fields (or by a field's own
    // name, when the scene assigns none), pictures and sounds by their paths.
    std::set<std::string> named, files;
    if (!scene.shutter.empty()) files.insert(scene.shutter);
    for (const ObjectDesc& d : scene.objects) {
        if (!d.picture.empty()) files.insert(d.picture);
        if (!d.music.empty()) files.insert(d.music);
        if (d.slider && !d.slider->knob.empty()) files.insert(d.slider->knob);
    }
    for (const Language& l : scene.languages)
        for (const auto& [picture, twin] : l.pictures) files.insert(twin);
    for (const ComponentDesc& c : scene.components) {
        const ComponentType* type = registry.find(c.type);
        if (!type) continue;
        for (const FieldInfo& f : type->fields()) {
            const FieldAssign* given = nullptr;
            for (const FieldAssign& a : c.fields)
                if (a.field == f.name) given = &a;
            std::vector<std::string> values;
            if (given)
                values = given->value.isList ? given->value.list : std::vector<std::string>{given->value.scalar};
            else
                values = {std::string(f.name)};  // the object of the same name
            for (const std::string& v : values) {
                named.insert(v);
                files.insert(v);
            }
        }
    }

    // Objects that start hidden, under no shown parent that a component
    // could show, and that no component names: nothing can ever show them.
    std::vector<char> showable(scene.objects.size());
    for (std::size_t i = 0; i < scene.objects.size(); ++i) {
        const ObjectDesc& d = scene.objects[i];
        bool own = d.shown || named.count(d.name) || (!d.follows.empty() && named.count(d.follows));
        showable[i] = own && (d.parent < 0 || showable[d.parent]);
        if (!showable[i] && (d.parent < 0 || showable[d.parent]))
            problem(d.loc, "object '" + d.name + "': starts hidden, and no component can show it");
    }

    // Pictures over what a picture may cost to draw: the game would show
    // nothing in their place.
    for (const std::string& picture : scene.pictures) {
        if (scene.folder.empty()) break;
        std::string svg;
        std::string why = readPicture(scene.folder / picture, svg);
        if (why.empty()) why = pictureCostProblem(svg);
        if (!why.empty()) problem({picture, 0}, why);
    }

    // Pictures and sounds in the scene's folders that nothing uses (a scene
    // read from memory has no folder to look in).
    for (const char* folder : {"pictures", "sounds"}) {
        if (scene.folder.empty()) break;
        std::error_code ec;
        std::filesystem::path root = scene.folder / folder;
        if (!std::filesystem::is_directory(root, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string relative = std::filesystem::relative(it->path(), scene.folder, ec).generic_string();
            if (!files.count(relative)) problem({relative, 0}, "used by no object or component");
        }
    }
    return out;
}

}  // namespace torii
