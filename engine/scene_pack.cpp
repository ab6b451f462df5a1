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
#include <limits>
#include <map>

#include "engine/scene_check.h"
#include "engine/scene_files.h"

namespace torii {

namespace {

constexpr std::string_view kMagic = "torii-pack\n";
// Three 4-byte numbers follow the magic (version, body size, hash), so the body starts at byte 11
// + 12 = 23. The writer, the header check and the offsets in messages all rest on this.
constexpr std::size_t kHeader = kMagic.size() + 12;

std::uint32_t fnv1a(std::string_view bytes) {
    std::uint32_t h = 2166136261u;
    for (char c : bytes) {
        // The cast matters where char is signed: a byte 0xff would otherwise widen to 0xffffffff
        // and change the upper bits of the hash, so the same pack would hash differently on
        // another platform.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

class Writer {
public:
    // Writes seven bits per byte, lowest first, with the top bit set while more follow: 300
    // becomes 0xac 0x02. The loop tests at its end, so 0 still takes one byte; Reader::count
    // relies on every value taking at least one.
    void u(std::uint64_t v) {
        do {
            unsigned char b = v & 0x7f;
            v >>= 7;
            out_.push_back(static_cast<char>(v ? b | 0x80 : b));
        } while (v);
    }
    // Interleaves the signs so that small negative numbers stay short: 0, -1, 1, -2 become 0, 1,
    // 2, 3. The shift left is done unsigned because it may push the sign bit out; v >> 63 is all
    // ones for a negative number and flips the rest.
    void i(std::int64_t v) { u((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
    void f(float v) {
        char b[4];
        std::memcpy(b, &v, 4);
        out_.append(b, 4);
    }
    // The size goes first, so a text may hold any byte, a zero or a newline included, and an empty
    // one is the single byte 0.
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

// Shifting gives the low byte first whatever the machine's own order: 0x01020304 goes out as 04 03
// 02 01.
void put32(std::string& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}

// Does no bounds check: the caller must know that four bytes exist at AT. headerProblem compares
// the size with kHeader before its first call.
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
    // Keeps the first problem, since later ones would merely follow from it. The offset counts
    // from the start of the pack, not of the body: at_ = 5 is reported as byte 28. It is where
    // reading stands, which for a refused value is just past it.
    void fail(const std::string& why) {
        if (problem_.empty()) problem_ = "byte " + std::to_string(kHeader + at_) + ": " + context_ + why;
    }
    // What the values read next belong to, for messages.
    void context(std::string c) { context_ = c.empty() ? std::string() : std::move(c) + ": "; }
    bool atEnd() const { return at_ == in_.size(); }

    // Takes ten bytes at most, at shifts 0 to 63, so a run of bytes with the top bit set cannot
    // keep it going. Once a problem is recorded it returns 0 without moving on.
    std::uint64_t u() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (failed()) return 0;
            // The comma records the problem and then returns 0 in one statement; the other reads
            // use the same form.
            if (at_ == in_.size()) return fail("ends in the middle of a number"), 0;
            auto b = static_cast<unsigned char>(in_[at_++]);
            v |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        return fail("a number runs past 64 bits"), 0;
    }
    std::int64_t i() {
        std::uint64_t z = u();
        // Undoes Writer::i: the lowest bit holds the sign and the rest the size, so 1 gives 0 ^ -1
        // = -1 and 2 gives 1 ^ 0 = 1.
        return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
    }
    // A count of things that take at least one byte each: never more than the bytes left.
    std::size_t count(const char* what) {
        std::uint64_t n = u();
        // Callers resize a vector to this count before reading its entries, so the bound must come
        // first: with 100 bytes left, a damaged count can ask for 100 entries at most. at_ stays
        // within in_.size(), so the subtraction cannot wrap. After a failure the count is 0.
        if (n > in_.size() - at_)
            return fail(std::string("claims ") + std::to_string(n) + " " + what + " in " +
                        std::to_string(in_.size() - at_) + " bytes left"),
                   0;
        return static_cast<std::size_t>(n);
    }
    // Returns a number below SIZE, or 0 after a failure. That 0 is a usable index only if SIZE is
    // above 0, so a caller that indexes at once must rule out an empty list first, as
    // BodyReader::loc does.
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
        // Four bytes can also spell NaN or an infinity. They are refused here, so each float that
        // reaches the scene is finite.
        if (!std::isfinite(v)) return fail(std::string(what) + " is not a finite number"), 0;
        return v;
    }
    std::string s() {
        // count has already held the size to the bytes left, so substr below takes exactly n bytes
        // and at_ cannot pass the end.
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
    // Offset into the body of the next byte to read; at most in_.size().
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

// Works in two passes: the first collects the source files, the second writes the body. The order
// of the writes is the format itself, with no tags between values, so BodyReader must change in
// step with any change here, and kPackVersion with them, or packs already written would be
// misread.
std::string writePack(const SceneDesc& scene) {
    // The source files, once each; every place names one by its index.
    std::vector<std::string> files;
    std::map<std::string, std::size_t> fileIndex;
    auto fileOf = [&](const SourceLoc& loc) {
        // emplace leaves a known file's index alone, and files.size() is the next free one: places
        // in a, b, a get 0, 1, 0.
        auto [it, fresh] = fileIndex.emplace(loc.file, files.size());
        if (fresh) files.push_back(loc.file);
        return it->second;
    };
    // The list is written ahead of the places that use it, so it must be complete first. Each kind
    // of place written through loc below needs its visit here; one left out makes fileIndex.at
    // throw.
    for (const ObjectDesc& o : scene.objects) fileOf(o.loc);
    for (const ComponentDesc& c : scene.components) {
        fileOf(c.loc);
        for (const FieldAssign& a : c.fields) fileOf(a.loc);
    }
    for (const Language& l : scene.languages) fileOf(l.loc);
    for (const ClueDesc& c : scene.clues) fileOf(c.loc);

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
    w.s(scene.camera);
    w.s(scene.shutter);
    w.s(scene.album);
    w.u(files.size());
    for (const std::string& f : files) w.s(f);
    w.u(scene.pictures.size());
    for (const std::string& p : scene.pictures) w.s(p);

    w.u(scene.objects.size());
    for (const ObjectDesc& o : scene.objects) {
        loc(o.loc);
        w.s(o.name);
        // Signed, because -1 is a valid parent.
        w.i(o.parent);
        w.u(o.children.size());
        for (int c : o.children) w.u(static_cast<std::uint64_t>(c));
        // The flags come before the optional parts because the last three tell the reader which of
        // them follow. A shown object with a text is 1 + 64 = 65, one byte; a slider's 128 makes
        // the number take two.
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
            w.s(o.text->key);
            w.f(o.text->size);
            w.colour(o.text->colour);
            // Alignments are stored as their enumerators' numbers, so reordering the enumerators
            // would change what existing packs mean. BodyReader::text holds the accepted ranges
            // and must grow with the enums.
            w.u(static_cast<unsigned>(o.text->align));
            w.u(static_cast<unsigned>(o.text->valign));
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
            // Says which shape follows. An empty list is written as 1 0 and an empty scalar as 0
            // 0, so the two stay distinct.
            w.flag(a.value.isList);
            if (a.value.isList) {
                w.u(a.value.list.size());
                for (const std::string& e : a.value.list) w.s(e);
            } else {
                w.s(a.value.scalar);
            }
        }
    }

    w.u(scene.languages.size());
    for (const Language& l : scene.languages) {
        loc(l.loc);
        w.s(l.code);
        w.u(l.texts.size());
        for (const auto& [key, text] : l.texts) {
            w.s(key);
            w.s(text);
        }
        w.u(l.pictures.size());
        for (const auto& [picture, twin] : l.pictures) {
            w.s(picture);
            w.s(twin);
        }
        w.u(l.japanese.size());
        for (const std::string& key : l.japanese) w.s(key);
    }

    w.u(scene.clues.size());
    for (const ClueDesc& c : scene.clues) {
        loc(c.loc);
        w.s(c.lock);
        w.u(c.objects.size());
        for (const std::string& o : c.objects) w.s(o);
    }

    // The header is built last, since it needs the finished body's size and hash.
    std::string out(kMagic);
    put32(out, kPackVersion);
    put32(out, static_cast<std::uint32_t>(w.bytes().size()));
    put32(out, fnv1a(w.bytes()));
    out += w.bytes();
    return out;
}

namespace {

// Why BYTES cannot be a pack this build reads, or empty: what is checked
// before the body is read at all.
std::string headerProblem(std::string_view bytes) {
    if (bytes.size() > kMaxPackBytes)
        return "is larger than a scene pack can be (" + std::to_string(bytes.size()) + " bytes, at most " +
               std::to_string(kMaxPackBytes) + ")";
    // substr shortens itself on a short input, so fewer than 11 bytes simply fail to match.
    if (bytes.substr(0, kMagic.size()) != kMagic) return "is not a scene pack (made by `torii pack`)";
    if (bytes.size() < kHeader) return "is cut short: " + std::to_string(bytes.size()) + " bytes, less than its header";
    std::uint32_t version = get32(bytes, kMagic.size());
    // Tested before size and hash, so a pack of another version is told to be packed again rather
    // than called damaged.
    if (version != kPackVersion)
        return "is a scene pack of version " + std::to_string(version) + "; this build reads version " +
               std::to_string(kPackVersion) + " (pack the scene again)";
    std::uint32_t size = get32(bytes, kMagic.size() + 4);
    std::string_view body = bytes.substr(kHeader);
    // Both figures include the header: a body of 90 bytes where 100 are announced reads "113 bytes
    // of 123".
    if (body.size() < size)
        return "is cut short: " + std::to_string(kHeader + body.size()) + " bytes of " +
               std::to_string(kHeader + std::size_t{size});
    if (body.size() > size) return "has " + std::to_string(body.size() - size) + " bytes after its end";
    // Comes after the size tests, so a cut or lengthened pack gets the more exact message. The
    // hash covers the body alone, not the header.
    if (fnv1a(body) != get32(bytes, kMagic.size() + 8)) return "is damaged: its contents do not match its checksum";
    return "";
}

// The body's values in the order writePack puts them. It reads what is
// there and that every index stays in range; what the values mean is for
// the checks the loader's scenes pass too.
class BodyReader {
public:
    explicit BodyReader(std::string_view body) : r_(body) {}

    // Returns the first problem, or an empty text when the whole body was read. The loops over
    // objects, components, languages and clues stop at a failure, as a large count may already
    // have been accepted. The pictures go to their own list, for readPack to compare.
    std::string scene(SceneDesc& scene, std::vector<std::string>& pictures) {
        scene.name = r_.s();
        scene.ending = r_.s();
        scene.camera = r_.s();
        scene.shutter = r_.s();
        scene.album = r_.s();
        files_.resize(r_.count("files"));
        for (std::string& f : files_) f = r_.s();
        pictures.resize(r_.count("pictures"));
        for (std::string& p : pictures) p = r_.s();
        scene.objects.resize(r_.count("objects"));
        for (std::size_t k = 0; k < scene.objects.size() && !r_.failed(); ++k) object(k, scene.objects[k]);
        scene.components.resize(r_.count("components"));
        // Objects are read before components because their number is the limit for each
        // component's object index.
        for (std::size_t k = 0; k < scene.components.size() && !r_.failed(); ++k)
            component(k, scene.components[k], scene.objects.size());
        scene.languages.resize(r_.count("languages"));
        for (std::size_t k = 0; k < scene.languages.size() && !r_.failed(); ++k) language(k, scene.languages[k]);
        scene.clues.resize(r_.count("clues"));
        for (std::size_t k = 0; k < scene.clues.size() && !r_.failed(); ++k) clue(k, scene.clues[k]);
        r_.context("");
        if (!r_.failed() && !r_.atEnd()) r_.fail("more bytes follow the last clue");
        return r_.problem();
    }

private:
    Reader r_;
    std::vector<std::string> files_;  // the source files places name by index

    SourceLoc loc() {
        SourceLoc l;
        if (files_.empty())
            r_.fail("names a source file, and the pack has none");
        else
            l.file = files_[r_.index(files_.size(), "file")];
        l.line = static_cast<int>(r_.i());
        return l;
    }

    StepRef step() {
        StepRef s;
        s.component = r_.s();
        s.step = r_.s();
        return s;
    }

    TextDesc text() {
        TextDesc t;
        t.value = r_.s();
        t.key = r_.s();
        t.size = r_.f("its text size");
        t.colour = r_.colour();
        std::uint64_t align = r_.u();
        if (align > 2) r_.fail("unknown text alignment " + std::to_string(align));
        t.align = static_cast<TextDesc::Align>(align);
        std::uint64_t valign = r_.u();
        if (valign > 1) r_.fail("unknown vertical text alignment " + std::to_string(valign));
        t.valign = static_cast<TextDesc::VAlign>(valign);
        t.bold = r_.flag();
        return t;
    }

    SliderDesc slider() {
        SliderDesc s;
        s.runs = step();
        s.min = r_.f("its slider's minimum");
        s.max = r_.f("its slider's maximum");
        s.value = r_.f("its slider's value");
        s.knob = r_.s();
        return s;
    }

    void object(std::size_t k, ObjectDesc& o) {
        // The number alone serves until the name is known, so a failure in the place or the name
        // still says which object it is in.
        r_.context("object " + std::to_string(k));
        o.loc = loc();
        o.name = r_.s();
        r_.context("object " + std::to_string(k) + " '" + o.name + "'");
        std::int64_t parent = r_.i();
        // A parent must have a lower index: object 3 may have -1, 0, 1 or 2, and object 0 only -1.
        // Parent links therefore cannot form a loop.
        if (parent < -1 || parent >= static_cast<std::int64_t>(k)) r_.fail("its parent does not come before it");
        o.parent = static_cast<int>(parent);
        o.children.resize(r_.count("children"));
        for (int& c : o.children) c = r_.index(std::numeric_limits<int>::max(), "child");
        std::uint64_t flags = r_.u();
        // The eight known flags add up to 255, so anything larger carries a bit this reader does
        // not know.
        if (flags > 255) r_.fail("unknown flags");
        o.shown = flags & kShown;
        o.isControl = flags & kControl;
        o.blocksTaps = flags & kBlocksTaps;
        o.survivesReload = flags & kSurvivesReload;
        o.raiseWhenShown = flags & kRaiseWhenShown;
        o.x = r_.f("its position");
        o.y = r_.f("its position");
        o.w = r_.f("its size");
        o.h = r_.f("its size");
        o.picture = r_.s();
        if (flags & kHasColour) o.colour = r_.colour();
        if (flags & kHasText) o.text = text();
        o.control.resize(r_.count("steps"));
        for (StepRef& s : o.control) s = step();
        if (flags & kHasSlider) o.slider = slider();
        o.music = r_.s();
        o.follows = r_.s();
    }

    void language(std::size_t k, Language& l) {
        r_.context("language " + std::to_string(k));
        l.loc = loc();
        l.code = r_.s();
        for (std::size_t n = r_.count("texts"); n > 0 && !r_.failed(); --n) {
            // Read into a variable first: in l.texts[r_.s()] = r_.s() the right side is evaluated
            // first, and the text would be taken for the key. The pictures below need the same. A
            // key that comes twice keeps its last text.
            std::string key = r_.s();
            l.texts[key] = r_.s();
        }
        for (std::size_t n = r_.count("twins"); n > 0 && !r_.failed(); --n) {
            std::string picture = r_.s();
            l.pictures[picture] = r_.s();
        }
        l.japanese.resize(r_.count("keys in Japanese"));
        for (std::string& key : l.japanese) key = r_.s();
    }

    void clue(std::size_t k, ClueDesc& c) {
        r_.context("clue " + std::to_string(k));
        c.loc = loc();
        c.lock = r_.s();
        c.objects.resize(r_.count("clue objects"));
        for (std::string& o : c.objects) o = r_.s();
    }

    FieldAssign field() {
        FieldAssign a;
        a.loc = loc();
        a.field = r_.s();
        a.value.isList = r_.flag();
        if (a.value.isList) {
            a.value.list.resize(r_.count("list entries"));
            for (std::string& e : a.value.list) e = r_.s();
        } else {
            a.value.scalar = r_.s();
        }
        return a;
    }

    void component(std::size_t k, ComponentDesc& c, std::size_t objects) {
        r_.context("component " + std::to_string(k));
        c.loc = loc();
        c.type = r_.s();
        c.name = r_.s();
        r_.context("component " + std::to_string(k) + " '" + c.name + "'");
        // With no objects every index is out of range, so a component then makes the pack fail.
        c.object = r_.index(objects, "object");
        c.fields.resize(r_.count("fields"));
        for (FieldAssign& a : c.fields) a = field();
    }
};

}  // namespace

// Goes from cheap checks to deep ones: the header, the body's structure, then the scene's meaning
// through checkScene. Each stage relies on the one before. Unlike loadScene it reports a single
// problem, the first, under the pack's name.
LoadResult readPack(std::string_view bytes, const std::string& name, const std::filesystem::path& folder,
                    const ComponentRegistry& registry) {
    if (std::string why = headerProblem(bytes); !why.empty()) return failure(name, why);
    auto scene = std::make_shared<SceneDesc>();
    scene->folder = folder;
    std::vector<std::string> pictures;
    if (std::string why = BodyReader(bytes.substr(kHeader)).scene(*scene, pictures); !why.empty())
        return failure(name, why);
    // The pack's files are not at hand (the browser fetches them later), so
    // paths are held to what a path of the scene may be: inside its folder.
    FileCheck inside = [](const std::string& path) { return scenePathProblem(path); };
    // The place passed along is the first object's file; front() is called only when there is an
    // object, as a pack may hold none.
    std::vector<Problem> problems =
        checkScene(*scene, registry, inside, {scene->objects.empty() ? "" : scene->objects.front().loc.file, 0});
    if (!problems.empty()) return failure(name, problems.front().text());
    // BodyReader leaves scene->pictures alone, so the pack's own list is compared with what the
    // scene holds after checkScene. Order counts as well as content.
    if (pictures != scene->pictures)
        return failure(name, "its list of pictures is not the pictures its objects and components use");
    LoadResult result;
    // The scene becomes const here, so whoever shares it from the result can read it but not
    // change it.
    result.scene = std::move(scene);
    return result;
}

}  // namespace torii
