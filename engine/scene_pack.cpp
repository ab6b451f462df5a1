// Writing a scene pack and reading one back.
//
// Layout, little-endian:
//   "torii-pack\n"  magic (11 bytes)
//   u32 version, u32 body size, u32 FNV-1a hash of the body
//   body: unsigned numbers as LEB128, signed ones zigzagged, floats as their
//   4 bytes, texts as a size and their bytes.
#include "engine/scene_pack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace torii {

namespace {

constexpr std::string_view kMagic = "torii-pack\n";
constexpr std::size_t kHeader = kMagic.size() + 12;

std::uint32_t fnv1a(std::string_view bytes) {
    std::uint32_t h = 2166136261u;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

class Writer {
public:
    void u(std::uint64_t v) {
        do {
            unsigned char b = v & 0x7f;
            v >>= 7;
            out_.push_back(static_cast<char>(v ? b | 0x80 : b));
        } while (v);
    }
    void i(std::int64_t v) { u((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
    void f(float v) {
        char b[4];
        std::memcpy(b, &v, 4);
        out_.append(b, 4);
    }
    void s(const std::string& v) {
        u(v.size());
        out_ += v;
    }
    void flag(bool v) { u(v ? 1 : 0); }
    void colour(const Colour& c) {
        f(c.r);
        f(c.g);
        f(c.b);
        f(c.a);
    }
    std::string& bytes() { return out_; }

private:
    std::string out_;
};

void put32(std::string& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}

std::uint32_t get32(std::string_view in, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= std::uint32_t(static_cast<unsigned char>(in[at + k])) << (8 * k);
    return v;
}

// Reads the body; the first problem stops it, and every read after that
// returns zeros, so the callers need not check after each value.
class Reader {
public:
    explicit Reader(std::string_view body) : in_(body) {}

    bool failed() const { return !problem_.empty(); }
    const std::string& problem() const { return problem_; }
    void fail(const std::string& why) {
        if (problem_.empty()) problem_ = "byte " + std::to_string(kHeader + at_) + ": " + context_ + why;
    }
    // What the values read next belong to, for messages.
    void context(std::string c) { context_ = c.empty() ? std::string() : std::move(c) + ": "; }
    bool atEnd() const { return at_ == in_.size(); }

    std::uint64_t u() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (failed()) return 0;
            if (at_ == in_.size()) return fail("ends in the middle of a number"), 0;
            auto b = static_cast<unsigned char>(in_[at_++]);
            v |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        return fail("a number runs past 64 bits"), 0;
    }
    std::int64_t i() {
        std::uint64_t z = u();
        return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
    }
    // A count of things that take at least one byte each: never more than the bytes left.
    std::size_t count(const char* what) {
        std::uint64_t n = u();
        if (n > in_.size() - at_)
            return fail(std::string("claims ") + std::to_string(n) + " " + what + " in " +
                        std::to_string(in_.size() - at_) + " bytes left"),
                   0;
        return static_cast<std::size_t>(n);
    }
    int index(std::size_t size, const char* what) {
        std::uint64_t n = u();
        if (n >= size) return fail(std::string(what) + " " + std::to_string(n) + " is out of range"), 0;
        return static_cast<int>(n);
    }
    float f(const char* what) {
        if (failed()) return 0;
        if (in_.size() - at_ < 4) return fail("ends in the middle of a number"), 0;
        float v;
        std::memcpy(&v, in_.data() + at_, 4);
        at_ += 4;
        if (!std::isfinite(v)) return fail(std::string(what) + " is not a finite number"), 0;
        return v;
    }
    std::string s() {
        std::size_t n = count("bytes of text");
        if (failed()) return {};
        std::string v(in_.substr(at_, n));
        at_ += n;
        return v;
    }
    bool flag() {
        std::uint64_t v = u();
        if (v > 1) fail("a yes-or-no value is " + std::to_string(v));
        return v == 1;
    }
    Colour colour() {
        Colour c;
        c.r = f("a colour");
        c.g = f("a colour");
        c.b = f("a colour");
        c.a = f("a colour");
        return c;
    }

private:
    std::string_view in_;
    std::size_t at_ = 0;
    std::string problem_, context_;
};

// The object's flags, one bit each, in this order.
constexpr unsigned kShown = 1, kControl = 2, kBlocksTaps = 4, kSurvivesReload = 8, kRaiseWhenShown = 16,
                   kHasColour = 32, kHasText = 64, kHasSlider = 128;

LoadResult failure(const std::string& name, std::string why) {
    LoadResult r;
    r.problems.push_back({{name, 0}, std::move(why)});
    return r;
}

}  // namespace

std::string writePack(const SceneDesc& scene) {
    // The source files, once each; every place names one by its index.
    std::vector<std::string> files;
    std::map<std::string, std::size_t> fileIndex;
    auto fileOf = [&](const SourceLoc& loc) {
        auto [it, fresh] = fileIndex.emplace(loc.file, files.size());
        if (fresh) files.push_back(loc.file);
        return it->second;
    };
    for (const ObjectDesc& o : scene.objects) fileOf(o.loc);
    for (const ComponentDesc& c : scene.components) {
        fileOf(c.loc);
        for (const FieldAssign& a : c.fields) fileOf(a.loc);
    }

    Writer w;
    auto loc = [&](const SourceLoc& l) {
        w.u(fileIndex.at(l.file));
        w.i(l.line);
    };
    auto step = [&](const StepRef& r) {
        w.s(r.component);
        w.s(r.step);
    };
    w.s(scene.name);
    w.s(scene.ending);
    w.u(files.size());
    for (const std::string& f : files) w.s(f);
    w.u(scene.pictures.size());
    for (const std::string& p : scene.pictures) w.s(p);

    w.u(scene.objects.size());
    for (const ObjectDesc& o : scene.objects) {
        loc(o.loc);
        w.s(o.name);
        w.i(o.parent);
        w.u(o.children.size());
        for (int c : o.children) w.u(static_cast<std::uint64_t>(c));
        w.u((o.shown ? kShown : 0u) | (o.isControl ? kControl : 0u) | (o.blocksTaps ? kBlocksTaps : 0u) |
            (o.survivesReload ? kSurvivesReload : 0u) | (o.raiseWhenShown ? kRaiseWhenShown : 0u) |
            (o.colour ? kHasColour : 0u) | (o.text ? kHasText : 0u) | (o.slider ? kHasSlider : 0u));
        w.f(o.x);
        w.f(o.y);
        w.f(o.w);
        w.f(o.h);
        w.s(o.picture);
        if (o.colour) w.colour(*o.colour);
        if (o.text) {
            w.s(o.text->value);
            w.f(o.text->size);
            w.colour(o.text->colour);
            w.u(static_cast<unsigned>(o.text->align));
            w.flag(o.text->bold);
        }
        w.u(o.control.size());
        for (const StepRef& r : o.control) step(r);
        if (o.slider) {
            step(o.slider->runs);
            w.f(o.slider->min);
            w.f(o.slider->max);
            w.f(o.slider->value);
            w.s(o.slider->knob);
        }
        w.s(o.music);
        w.s(o.follows);
    }

    w.u(scene.components.size());
    for (const ComponentDesc& c : scene.components) {
        loc(c.loc);
        w.s(c.type);
        w.s(c.name);
        w.u(static_cast<std::uint64_t>(c.object));
        w.u(c.fields.size());
        for (const FieldAssign& a : c.fields) {
            loc(a.loc);
            w.s(a.field);
            w.flag(a.value.isList);
            if (a.value.isList) {
                w.u(a.value.list.size());
                for (const std::string& e : a.value.list) w.s(e);
            } else {
                w.s(a.value.scalar);
            }
        }
    }

    std::string out(kMagic);
    put32(out, kPackVersion);
    put32(out, static_cast<std::uint32_t>(w.bytes().size()));
    put32(out, fnv1a(w.bytes()));
    out += w.bytes();
    return out;
}

LoadResult readPack(std::string_view bytes, const std::string& name, const std::filesystem::path& folder,
                    const ComponentRegistry& registry) {
    if (bytes.size() > kMaxPackBytes)
        return failure(name, "is larger than a scene pack can be (" + std::to_string(bytes.size()) +
                                 " bytes, at most " + std::to_string(kMaxPackBytes) + ")");
    if (bytes.substr(0, kMagic.size()) != kMagic) return failure(name, "is not a scene pack (made by `torii pack`)");
    if (bytes.size() < kHeader)
        return failure(name, "is cut short: " + std::to_string(bytes.size()) + " bytes, less than its header");
    std::uint32_t version = get32(bytes, kMagic.size());
    if (version != kPackVersion)
        return failure(name, "is a scene pack of version " + std::to_string(version) + "; this build reads version " +
                                 std::to_string(kPackVersion) + " (pack the scene again)");
    std::uint32_t size = get32(bytes, kMagic.size() + 4);
    std::string_view body = bytes.substr(kHeader);
    if (body.size() < size)
        return failure(name, "is cut short: " + std::to_string(kHeader + body.size()) + " bytes of " +
                                 std::to_string(kHeader + std::size_t{size}));
    if (body.size() > size) return failure(name, "has " + std::to_string(body.size() - size) + " bytes after its end");
    if (fnv1a(body) != get32(bytes, kMagic.size() + 8))
        return failure(name, "is damaged: its contents do not match its checksum");

    auto scene = std::make_shared<SceneDesc>();
    scene->folder = folder;
    Reader r(body);
    scene->name = r.s();
    scene->ending = r.s();
    std::vector<std::string> files(r.count("files"));
    for (std::string& f : files) f = r.s();
    auto loc = [&]() {
        SourceLoc l;
        l.file = files.empty() ? std::string() : files[r.index(files.size(), "file")];
        if (files.empty()) r.fail("names a source file, and the pack has none");
        l.line = static_cast<int>(r.i());
        return l;
    };
    scene->pictures.resize(r.count("pictures"));
    for (std::string& p : scene->pictures) p = r.s();
    for (std::size_t k = 1; k < scene->pictures.size(); ++k)
        if (!(scene->pictures[k - 1] < scene->pictures[k])) r.fail("the pictures are not sorted and unique");
    auto knownPicture = [&](const std::string& p) {
        return std::binary_search(scene->pictures.begin(), scene->pictures.end(), p);
    };
    auto step = [&]() {
        StepRef s;
        s.component = r.s();
        s.step = r.s();
        return s;
    };

    scene->objects.resize(r.count("objects"));
    std::map<std::string, int> objectIndex;
    for (std::size_t k = 0; k < scene->objects.size() && !r.failed(); ++k) {
        ObjectDesc& o = scene->objects[k];
        r.context("object " + std::to_string(k));
        o.loc = loc();
        o.name = r.s();
        r.context("object " + std::to_string(k) + " '" + o.name + "'");
        if (!objectIndex.emplace(o.name, static_cast<int>(k)).second) r.fail("a second object of that name");
        o.parent = static_cast<int>(r.i());
        if (o.parent < -1 || o.parent >= static_cast<int>(k)) r.fail("its parent does not come before it");
        // Children come after their parent: the lists are checked against
        // the parents once every object is read.
        o.children.resize(r.count("children"));
        for (int& c : o.children) c = static_cast<int>(r.u());
        unsigned flags = static_cast<unsigned>(r.u());
        if (flags > 255) r.fail("unknown flags");
        o.shown = flags & kShown;
        o.isControl = flags & kControl;
        o.blocksTaps = flags & kBlocksTaps;
        o.survivesReload = flags & kSurvivesReload;
        o.raiseWhenShown = flags & kRaiseWhenShown;
        o.x = r.f("its position");
        o.y = r.f("its position");
        o.w = r.f("its size");
        o.h = r.f("its size");
        o.picture = r.s();
        if (!o.picture.empty() && !knownPicture(o.picture)) r.fail("picture '" + o.picture + "' is not in the list");
        if (flags & kHasColour) o.colour = r.colour();
        if (flags & kHasText) {
            TextDesc t;
            t.value = r.s();
            t.size = r.f("its text size");
            t.colour = r.colour();
            std::uint64_t align = r.u();
            if (align > 2) r.fail("unknown text alignment " + std::to_string(align));
            t.align = static_cast<TextDesc::Align>(align);
            t.bold = r.flag();
            o.text = std::move(t);
        }
        o.control.resize(r.count("steps"));
        for (StepRef& s : o.control) s = step();
        if (flags & kHasSlider) {
            SliderDesc sl;
            sl.runs = step();
            sl.min = r.f("its slider's minimum");
            sl.max = r.f("its slider's maximum");
            sl.value = r.f("its slider's value");
            sl.knob = r.s();
            if (!sl.knob.empty() && !knownPicture(sl.knob)) r.fail("knob '" + sl.knob + "' is not in the pictures");
            o.slider = std::move(sl);
        }
        o.music = r.s();
        o.follows = r.s();
    }
    // Compare each object's listed children with those rebuilt from the parents.
    if (!r.failed()) {
        std::vector<std::vector<int>> rebuilt(scene->objects.size());
        for (std::size_t k = 0; k < scene->objects.size(); ++k)
            if (scene->objects[k].parent >= 0) rebuilt[scene->objects[k].parent].push_back(static_cast<int>(k));
        for (std::size_t k = 0; k < scene->objects.size(); ++k)
            if (scene->objects[k].children != rebuilt[k])
                return failure(name, "object " + std::to_string(k) + " '" + scene->objects[k].name +
                                         "': its children do not match their parents");
    }
    for (std::size_t k = 0; k < scene->objects.size() && !r.failed(); ++k) {
        const ObjectDesc& o = scene->objects[k];
        if (o.follows.empty()) continue;
        auto leader = objectIndex.find(o.follows);
        if (leader == objectIndex.end() || leader->second == static_cast<int>(k) ||
            !scene->objects[static_cast<std::size_t>(leader->second)].follows.empty())
            return failure(name, "object " + std::to_string(k) + " '" + o.name + "': follows '" + o.follows +
                                     "', which is no object that leads");
    }
    if (!scene->ending.empty() && !r.failed() && !objectIndex.count(scene->ending))
        r.fail("the ending names unknown object '" + scene->ending + "'");

    scene->components.resize(r.count("components"));
    std::map<std::string, const ComponentDesc*> instances;
    for (std::size_t k = 0; k < scene->components.size() && !r.failed(); ++k) {
        ComponentDesc& c = scene->components[k];
        r.context("component " + std::to_string(k));
        c.loc = loc();
        c.type = r.s();
        c.name = r.s();
        r.context("component " + std::to_string(k) + " '" + c.name + "'");
        c.object = r.index(scene->objects.size(), "object");
        const ComponentType* type = registry.find(c.type);
        if (!type) r.fail("unknown component type '" + c.type + "'");
        if (!instances.emplace(c.name, &c).second) r.fail("a second component of that name");
        c.fields.resize(r.count("fields"));
        for (FieldAssign& a : c.fields) {
            a.loc = loc();
            a.field = r.s();
            a.value.isList = r.flag();
            if (a.value.isList) {
                a.value.list.resize(r.count("list entries"));
                for (std::string& e : a.value.list) e = r.s();
            } else {
                a.value.scalar = r.s();
            }
            if (r.failed() || !type) continue;
            const FieldInfo* f = type->findField(a.field);
            if (!f) {
                r.fail("type " + c.type + " has no field '" + a.field + "'");
                continue;
            }
            bool list = f->kind == FieldKind::IntArray || f->kind == FieldKind::ObjectArray ||
                        f->kind == FieldKind::PictureArray || f->kind == FieldKind::Notification;
            if (list != a.value.isList) r.fail("field '" + a.field + "' is not of the shape its type takes");
            if (list && f->kind != FieldKind::Notification && a.value.list.size() != f->length)
                r.fail("field '" + a.field + "' has " + std::to_string(a.value.list.size()) + " entries, not " +
                       std::to_string(f->length));
            if (f->kind == FieldKind::Picture && !knownPicture(a.value.scalar))
                r.fail("field '" + a.field + "': picture '" + a.value.scalar + "' is not in the list");
            if (f->kind == FieldKind::PictureArray)
                for (const std::string& e : a.value.list)
                    if (!knownPicture(e)) r.fail("field '" + a.field + "': picture '" + e + "' is not in the list");
            if ((f->kind == FieldKind::Object || f->kind == FieldKind::Text) && !objectIndex.count(a.value.scalar))
                r.fail("field '" + a.field + "': unknown object '" + a.value.scalar + "'");
            if (f->kind == FieldKind::ObjectArray)
                for (const std::string& e : a.value.list)
                    if (!objectIndex.count(e)) r.fail("field '" + a.field + "': unknown object '" + e + "'");
        }
    }
    r.context("");
    if (!r.failed() && !r.atEnd()) r.fail("more bytes follow the last component");
    if (r.failed()) return failure(name, r.problem());

    // The steps controls run, now that every component is known.
    for (const ObjectDesc& o : scene->objects) {
        auto known = [&](const StepRef& s, bool valued) {
            auto it = instances.find(s.component);
            const ComponentType* t = it == instances.end() ? nullptr : registry.find(it->second->type);
            return t && (valued ? t->findValueStep(s.step) != nullptr : t->findStep(s.step) >= 0);
        };
        for (const StepRef& s : o.control)
            if (!known(s, false))
                return failure(name, "object '" + o.name + "': unknown step '" + s.component + "." + s.step + "'");
        if (o.slider && !known(o.slider->runs, true))
            return failure(name, "object '" + o.name + "': unknown slider step '" + o.slider->runs.component + "." +
                                     o.slider->runs.step + "'");
    }
    LoadResult result;
    result.scene = std::move(scene);
    return result;
}

}  // namespace torii
