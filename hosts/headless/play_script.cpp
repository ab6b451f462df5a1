// Play scripts: one command a line; see docs/play-scripts.md.
#include "hosts/headless/play_script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "hosts/common/numbers.h"
#include "hosts/common/photo_files.h"
#include "hosts/headless/script_runner.h"
#include "hosts/headless/taps.h"
#include "render/screen.h"

namespace torii::play {

namespace {

// Splits a line into words at spaces and tabs. A quote opens a quoted token only where a word
// would begin, and the same goes for '#' and comments, so a#b is one plain word while a #b is just
// a. The quoted flag is kept beside the text, since after this step the quote marks are gone. A
// blank or comment line gives an empty list.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token t{"", true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // A backslash takes the next character as it stands, so \" puts a quote into the
                // text and \n gives the letter n, not a line break. A backslash that ends the line
                // has nothing to escape: it is added as text, and the missing closing quote then
                // fails the line.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    t.text += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    t.text += line[i++];
                }
            }
            if (!closed) fail("unterminated text");
            out.push_back(t);
        } else {
            Token t;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text += line[i++];
            out.push_back(t);
        }
    }
    return out;
}

// Where a line holds a byte that is no printable text (a tab is a space; a
// carriage return may end the line, as Windows writes it).
std::string controlCharacter(std::string_view line) {
    // The column in the message is a byte position counted from 1, so a character of several bytes
    // moves the columns after it. Bytes of 0x80 and above pass, which lets UTF-8 text through.
    for (std::size_t i = 0; i < line.size(); ++i) {
        auto c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", c);
            return std::string("a control character (byte ") + hex + ") in column " + std::to_string(i + 1) +
                   "; a script holds only printable text";
        }
    }
    return "";
}

// Every command of the language, as docs/play-scripts.md lists them.
constexpr Command kCommands[] = {
    {"store", 1, 1, &Runner::storeKey, "store KEY"},
    {"unstore", 1, 1, &Runner::storeKey, "unstore KEY"},
    {"restart", 0, 0, &Runner::restart, "restart"},
    {"wait", 1, 1, &Runner::runFrames, "wait S"},
    {"frames", 1, 1, &Runner::runFrames, "frames N"},
    {"begin-play", 0, 0, &Runner::beginPlay, "begin-play"},
    {"tap", 1, 1, &Runner::tap, "tap TARGET"},
    {"call", 1, 1, &Runner::call, "call Component.Step"},
    {"slide", 2, 2, &Runner::slide, "slide TARGET VALUE"},
    {"shot", 1, 1, &Runner::shot, "shot FILE.png"},
    {"sheet", 2, 3, &Runner::sheet, "sheet FILE.png COLUMNS [FOLDER]"},
    {"pause", 0, 0, &Runner::pause, "pause"},
    {"resume", 0, 0, &Runner::pause, "resume"},
    {"rewarded", 0, kAny, &Runner::rewarded,
     "rewarded load / rewarded reward TYPE AMOUNT / rewarded fail-show \"MESSAGE\" / rewarded close"},
    {"video", 0, kAny, &Runner::video, "video ready PLACEMENT yes|no / video finish PLACEMENT failed|skipped|finished"},
    {"interstitials", 1, 1, &Runner::interstitials, "interstitials load / interstitials fail / interstitials close"},
    {"review", 1, 1, &Runner::review, "review ok / review fail"},
    {"services", 0, kAny, &Runner::services, "services SERVICE=BEHAVIOUR ... / services press CONTROL"},
    {"language", 1, 1, &Runner::language, "language CODE"},
    {"photo", 0, 0, &Runner::photo, "photo"},
    {"album", 1, 2, &Runner::album, "album N / album press CONTROL"},
    {"expect", 0, kAny, &Runner::expect, "expect WHAT ..."},
};

// Where the shared start of the scripts is written, beside them.
constexpr const char* kBeginPlay = "begin-play.steps";

// The pointer leads into the constant table behind commands(), so it stays good for the whole run.
// Null means an unknown name, which check() turns into a failure at parse time.
const Command* findCommand(std::string_view name) {
    for (const Command& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

// Checks one command's words and works out its frame count.
void check(ScriptCommand& c) {
    // Reads words[0] without a test, so the line must hold at least one word; parsePlayScript()
    // skips empty lines before it calls this.
    const std::string& name = c.words[0].text;
    const Command* command = findCommand(name);
    if (!command) fail("unknown command '" + name + "'");
    // The command's own word is not an argument: "slide TARGET VALUE" has three words and n is 2.
    std::size_t n = c.words.size() - 1;
    if (n < command->least || n > command->most)
        fail("'" + name + "' takes " + std::to_string(command->least) + " argument(s): " + std::string(command->forms));
    if (name == "wait") {
        // In range before it becomes a count: a huge wait would run for
        // ever, or wrap and run nothing.
        double s = number(c.words[1]);
        if (s < 0) fail("cannot wait a negative time");
        if (s > kMaxWaitSeconds)
            fail("wait takes at most " + std::to_string(static_cast<int>(kMaxWaitSeconds)) +
                 " seconds (an hour of game time), not " + c.words[1].text);
        // Seconds become frames at 60 to the second, rounded to the nearest: wait 0.5 gives 30
        // frames, wait 0.01 gives 1 (from 0.6), and wait 0.005 gives none (from 0.3).
        c.frames = std::llround(s * 60);
    } else if (name == "frames") {
        double f = number(c.words[1]);
        if (f < 0 || f != std::floor(f)) fail("frames takes a whole number");
        // The range is tested while the value is still a double, because converting a double too
        // large for long long is undefined.
        if (f > double(kMaxFrames))
            fail("frames takes at most " + std::to_string(kMaxFrames) + " (an hour of game time), not " +
                 c.words[1].text);
        c.frames = static_cast<long long>(f);
    } else if (name == "store" || name == "unstore") {
        if (!isStorableKey(c.words[1].text)) fail("'" + c.words[1].text + "' is not a key a save store takes");
    }
}

}  // namespace

// Turns a word into a number or fails the command with the word quoted. parseDecimal() decides
// what counts as a number, and v is used only once it has accepted the text.
double number(const Token& t) {
    double v = 0;
    if (!parseDecimal(t.text, v)) fail("'" + t.text + "' is not a number");
    return v;
}

// Lists words for a message with one space between them: {"a", "b"} gives "a b". An empty list
// gives "(none)", so that the message does not end in a blank.
std::string joined(const std::vector<std::string>& v) {
    if (v.empty()) return "(none)";
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

// Uses the stream's default of six significant digits, so 0.1 + 0.2 prints as 0.3 and 1234567 as
// 1.23457e+06. Text made here is therefore not exact enough to read a value back from.
std::string fmt(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

std::span<const Command> commands() { return kCommands; }

// What a runner owns when it makes its own game. The order of the members matters: album holds on
// to photos, and save to store and album, so each must come after what it is built from.
// Destruction runs the other way, so the session goes before the save, album and stores it works
// with.
struct Runner::OwnGround {
    explicit OwnGround(std::shared_ptr<const SceneDesc> scene) : scene(std::move(scene)) {}
    std::shared_ptr<const SceneDesc> scene;
    MemoryStore store;
    MemoryPhotoStore photos;
    Album album{photos};
    SaveWithPhotos save{store, album};
    std::unique_ptr<Session> session;  // made once the runner can hear it
    std::vector<std::string> faults;
};

// Packs the scene into a new OwnGround and hands it to the private constructor below, because the
// reference members can be bound only once the objects they refer to exist.
Runner::Runner(std::shared_ptr<const SceneDesc> scene, const RunOptions& options, std::filesystem::path script)
    : Runner(std::make_unique<OwnGround>(std::move(scene)), options, std::move(script)) {}

// The references are bound through own_, not through the parameter, which has been moved from by
// then. Members are initialised in the order the class declares them, so own_ has to be declared
// before store_, album_ and faults_.
Runner::Runner(std::unique_ptr<OwnGround> own, const RunOptions& options, std::filesystem::path script)
    : options_(options),
      script_(std::move(script)),
      own_(std::move(own)),
      store_(own_->store),
      album_(own_->album),
      session_(nullptr),
      faults_(own_->faults) {
    // The callbacks capture this, so a runner must stay at one address for as long as its session
    // lives. They are filled in before the session is made, so that cues, log lines and faults
    // raised during build() are already recorded.
    EngineEvents events;
    events.cue = [this](const CueEvent& e) { cues_.push_back(e.component + "." + e.clip); };
    events.log = [this](LogLevel, std::string_view line) { log_.add(line); };
    events.fault = [this](std::string_view f) { faults_.emplace_back(f); };
    own_->session = std::make_unique<Session>(own_->scene, own_->save, std::move(events));
    session_ = own_->session.get();
    engine().build();
    album_.reload();
    checkFaults();
}

// Runs on a store, album, session and fault list that belong to the caller, who must keep them
// alive longer than the runner. own_ stays empty, and nothing is built, reloaded or hooked up
// here: the session is taken in the state it is in, and this constructor connects no events to
// cues_ or log_.
Runner::Runner(const Ground& ground, const RunOptions& options, std::filesystem::path script)
    : options_(options),
      script_(std::move(script)),
      store_(ground.store),
      album_(ground.album),
      session_(&ground.session),
      faults_(ground.faults) {}

// Defined in this file because OwnGround is complete only here, and unique_ptr needs the complete
// type to delete it.
Runner::~Runner() = default;

// Expects a command that went through parsePlayScript(): the lookup is not tested for null, and
// the handlers index t[1] and t[2] on the strength of the argument counts checked there.
void Runner::run(const ScriptCommand& c) {
    // The handlers receive just the words, so the count worked out by check() travels to
    // runFrames() in this member. It is set anew for each command, including those that begin-play
    // runs.
    frameCount_ = c.frames;
    (this->*findCommand(c.words[0].text)->run)(c.words);
    // A command may succeed by its own measure and still have made the game fault, so the faults
    // are looked at after each one.
    checkFaults();
}

void Runner::storeKey(const Words& t) {
    // Only the game's own keys: a misspelt key would be saved or deleted,
    // and the script prove nothing.
    if (!gameRegistry().savesKey(t[1].text)) fail("the game saves no key '" + t[1].text + "'");
    // store and unstore share this handler, and the command word itself tells them apart. The
    // value saved is true.
    if (t[0].text == "store")
        store_.save(t[1].text, true);
    else
        store_.deleteKey(t[1].text);
}

void Runner::restart(const Words&) {
    engine().restart();
    album_.reload();  // the photos come back from where they are kept, as at a launch
}

// What the screen shows: the services' screen, or else the album's.
ServiceView Runner::view() {
    // The services' screen wins when both are up; the album's is filled in only where the services
    // show none. tap, photo and album ask this method whether the game is covered, so an open
    // album blocks them as well.
    ServiceView v = session_->simulator().view();
    if (v.screen.kind == ServiceScreen::Kind::None && album_.showing()) v.screen = album_.screen(engine().texts());
    return v;
}

// photo: the camera's tap, as the window takes it (the canvas at half size).
void Runner::photo(const Words&) {
    ServiceScreen::Kind covering = view().screen.kind;
    if (covering != ServiceScreen::Kind::None)
        fail(std::string("the ") + kindName(covering) + " screen covers the camera");
    const std::string& name = engine().scene().camera;
    // A scene without a camera has an empty name; it becomes -1 without a search and ends in the
    // same failure as a name that is not found.
    int camera = name.empty() ? -1 : engine().findObject(name);
    if (camera < 0) fail("the scene has no camera");
    if (!cameraOffered(engine(), camera))
        fail(!engine().isVisible(camera)     ? "the camera is not shown"
             : engine().untilNextStep() >= 0 ? "the camera is not offered while a timed chain runs"
                                             : "the camera is covered");
    // The renderer is made on first use and then shared by photo and shot, so a script that draws
    // nothing does not pay for one.
    if (!renderer_) renderer_ = std::make_unique<Renderer>(engine().scene());
    album_.take(drawPhoto(*renderer_, engine(), camera, 0.5));
    // fail() throws, so the loop ends at the first problem and that one becomes the reason. By
    // then the photo has already been taken into the album.
    for (const std::string& problem : album_.writePending()) fail(problem);
}

// album N: opens the album, which holds N photos; album press CONTROL.
void Runner::album(const Words& t) {
    // The sizes count the command word: "album press CONTROL" is three words and "album 3" is two.
    // The table allows one or two arguments for both forms, so telling the forms apart is left to
    // this method.
    if (t.size() == 3 && t[1].text == "press") {
        if (!album_.showing()) fail("the album is not open");
        if (!album_.press(t[2].text)) fail("the album shows no control '" + t[2].text + "'");
        for (const std::string& problem : album_.writePending()) fail(problem);
        return;
    }
    if (t.size() != 2) fail("album takes N or press CONTROL");
    long n = 0;
    // The number must use up the whole word: 3x stops early and fails, +3 fails because from_chars
    // takes no plus sign, and a number too large for long comes back as an error in ec.
    auto [end, ec] = std::from_chars(t[1].text.data(), t[1].text.data() + t[1].text.size(), n);
    if (ec != std::errc() || end != t[1].text.data() + t[1].text.size() || n < 0)
        fail("album takes a number of photos, not '" + t[1].text + "'");
    // This also refuses to open an album that is already open, since view() reports the album's
    // own screen.
    if (view().screen.kind != ServiceScreen::Kind::None) fail("a screen covers the game");
    // The album is opened before its photos are counted, so when the count is wrong the command
    // fails with the album already showing.
    album_.open();
    if (album_.size() != std::size_t(n))
        fail("the album holds " + std::to_string(album_.size()) + " photos, expected " + t[1].text);
}

void Runner::language(const Words& t) {
    if (!engine().setLanguage(t[1].text)) fail("the scene has no language '" + t[1].text + "'");
}

void Runner::runFrames(const Words&) { frames(frameCount_); }

// Runs the step on the component directly. Unlike tap, it looks for no control, so the step runs
// even where a player would find nothing to press.
void Runner::call(const Words& t) {
    auto [inst, step] = split(t[1].text, "Component.Step");
    int i = instance(inst);
    if (!engine().runStep(i, step)) fail("component " + inst + " has no step '" + step + "'");
}

void Runner::slide(const Words& t) {
    // With true, a target given by name or by object field has to be a slider. control() also
    // demands that it is visible and not covered at its centre, so a script cannot move what a
    // player could not reach.
    int o = control(t[1].text, true);
    engine().slide(o, static_cast<float>(number(t[2])));
}

// Serves both pause and resume; the command word gives the flag.
void Runner::pause(const Words& t) { engine().setPaused(t[0].text == "pause"); }

void Runner::review(const Words& t) {
    if (t[1].text != "ok" && t[1].text != "fail") fail("review takes ok or fail");
    // The argument says whether the review failed, so "review ok" passes false.
    session_->review().complete(t[1].text == "fail");
}

// The start every scenario of a played game shares, written once in
// begin-play.steps in the script's folder or the nearest folder above it.
void Runner::beginPlay(const Words&) {
    // The steps file goes through the same parser and may itself hold begin-play, which would run
    // the file inside itself without end. The flag is set while its commands run.
    if (beginning_) fail(std::string(kBeginPlay) + " cannot begin-play itself");
    std::filesystem::path found;
    std::error_code ec;
    // Climbs from the script's own folder: for /a/b/x.play it tries /a/b, then /a, then /. The
    // path is made absolute first, because a bare file name has an empty parent and the climb
    // would end before it began.
    for (std::filesystem::path dir = std::filesystem::absolute(script_, ec).parent_path(); !dir.empty();
         dir = dir.parent_path()) {
        if (std::filesystem::is_regular_file(dir / kBeginPlay, ec)) {
            found = dir / kBeginPlay;
            break;
        }
        // The root is its own parent, so without this test the loop would stay there for ever when
        // no folder holds the file.
        if (dir == dir.parent_path()) break;
    }
    if (found.empty()) fail(std::string("no ") + kBeginPlay + " beside the script or in a folder above it");
    std::ifstream in(found, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) fail(found.string() + " cannot be read");
    ParsedScript parsed = parsePlayScript(text);
    // A mistake in the steps file is reported with that file's name and line, since the line
    // runPlayScript() adds is the one of the begin-play command in the outer script.
    if (!parsed.problem.empty()) fail(found.string() + ":" + std::to_string(parsed.line) + ": " + parsed.problem);
    beginning_ = true;
    for (const ScriptCommand& c : parsed.commands) {
        try {
            run(c);
        } catch (const Failure& f) {
            // Cleared before failing as well, because fail() leaves the method by an exception and
            // the line after the loop is not reached.
            beginning_ = false;
            fail(found.string() + ":" + std::to_string(c.line) + ": " + f.reason);
        }
    }
    beginning_ = false;
}

void Runner::expect(const Words& t) {
    if (t.size() < 2) fail("expect what?");
    const std::string& what = t[1].text;
    for (const Expectation& e : expectations())
        if (what == e.what) {
            // words counts the whole line, with "expect" and the name of the expectation, hence
            // the 2 taken off in the message: an entry of 4 takes 2 arguments. An entry of 0 is
            // not counted here, so its check has to cope with any number of words.
            if (e.words && t.size() != e.words)
                fail("'expect " + what + "' takes " + std::to_string(e.words - 2) +
                     " argument(s): " + std::string(e.forms));
            return (this->*e.check)(t);
        }
    fail("unknown expectation '" + what + "'");
}

// The list is not emptied here, so once a fault is recorded each later check fails too. The first
// one is reported, as later faults may merely follow from it.
void Runner::checkFaults() {
    if (!faults_.empty()) fail("game fault: " + faults_.front());
}

void Runner::frames(long long n) {
    for (long long k = 0; k < n; ++k) {
        // The services move first and the engine's frame comes second, so what a service finishes
        // in this step is there for the same frame. Both advance by the same span: the simulator
        // takes it in seconds, the engine in ticks.
        session_->simulator().advance(double(kTicksPerFrame60) / kTicksPerSecond);
        engine().frame(kTicksPerFrame60);
        // Checked after each frame, not just at the end, so a long wait stops at the frame that
        // faulted.
        checkFaults();
    }
}

// Cuts at the first dot: Door.Open gives Door and Open, while A.b.c gives A and b.c. Both halves
// must hold something, so ".Open" and "Door." fail; form is the shape the message asks for.
std::pair<std::string, std::string> Runner::split(const std::string& s, const char* form) {
    auto dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) fail("'" + s + "' is not " + form);
    return {s.substr(0, dot), s.substr(dot + 1)};
}

int Runner::instance(const std::string& name) {
    int i = engine().findInstance(name);
    if (i < 0) fail("no component '" + name + "' in the scene");
    return i;
}

// Finds the field's description and also hands back the component's index through inst, because
// the description alone gives no value: a caller needs the instance to pass to address().
const FieldInfo& Runner::fieldOf(const std::string& ref, int& inst) {
    auto [c, f] = split(ref, "Component.Field");
    inst = instance(c);
    const FieldInfo* info = engine().instanceType(inst).findField(f);
    if (!info) fail("component " + c + " has no field '" + f + "'");
    return *info;
}

// REF: Component.Field (a stage-object or text field) or an object name.
int Runner::object(const std::string& ref) {
    if (ref.find('.') == std::string::npos) {
        int o = engine().findObject(ref);
        if (o < 0) fail("no object '" + ref + "' in the scene");
        return o;
    }
    int inst = 0;
    const FieldInfo& f = fieldOf(ref, inst);
    // The address comes untyped, and kind is what says which type lies there. A cast must
    // therefore follow a test of the matching kind, as the next two lines do.
    void* p = f.address(engine().instance(inst));
    if (f.kind == FieldKind::Object) return static_cast<StageObject*>(p)->id;
    if (f.kind == FieldKind::Text) return static_cast<TextBox*>(p)->id;
    fail("'" + ref + "' is not a stage object");
}

// An unknown component or field gives false here instead of failing, so that control() can go on
// to read the same words as Component.Step. A target without a proper dot still fails, in split().
bool Runner::isObjectField(const std::string& ref) {
    auto [c, f] = split(ref, "Component.Field");
    int inst = engine().findInstance(c);
    const FieldInfo* info = inst >= 0 ? engine().instanceType(inst).findField(f) : nullptr;
    return info && info->kind == FieldKind::Object;
}

// A visible control: by name, by a component's stage-object field, or by
// a step it runs.
int Runner::control(const std::string& target, bool slider) {
    // A name or an object field gives exactly one candidate, and its failures say what is wrong
    // with it. A step may be run by several controls, so all the visible ones are gathered and the
    // loop below picks among them.
    std::vector<int> candidates;
    if (target.find('.') == std::string::npos || isObjectField(target)) {
        int o = object(target);
        const ObjectDesc& d = engine().scene().objects[o];
        if (slider ? !d.slider : !d.isControl) fail("'" + target + "' is not a " + (slider ? "slider" : "control"));
        if (!engine().isVisible(o)) fail("control '" + target + "' is not visible");
        candidates.push_back(o);
    } else {
        // Named, not bound: clang 14 lets no lambda capture a structured binding.
        const std::pair<std::string, std::string> ref = split(target, "Component.Step");
        const std::string &c = ref.first, &s = ref.second;
        for (std::size_t i = 0; i < engine().scene().objects.size(); ++i) {
            const ObjectDesc& d = engine().scene().objects[i];
            bool runs = std::any_of(d.control.begin(), d.control.end(),
                                    [&](const StepRef& r) { return r.component == c && r.step == s; });
            // A slider keeps the step it runs apart from the list in control, so it needs a test
            // of its own.
            if (d.slider && d.slider->runs.component == c && d.slider->runs.step == s) runs = true;
            if (runs && engine().isVisible(static_cast<int>(i))) candidates.push_back(static_cast<int>(i));
        }
        if (candidates.empty()) fail("no visible control runs " + target);
    }
    // Holds why the latest candidate was turned down. If none can be reached, the reason given is
    // that of the last one tried.
    std::string covered;
    for (int o : candidates) {
        const ObjectDesc& d = engine().scene().objects[o];
        // Being visible is not enough: the engine's hit test at the control's centre must answer
        // with that same control. The first candidate in scene order to pass is taken, so a
        // covered button does not matter if another one that runs the step is free.
        auto [cx, cy] = centreOf(engine(), o);
        if (!onCanvas(cx, cy)) {
            covered = "control '" + d.name + "' lies off the screen";
            continue;
        }
        int hit = engine().hitTest(cx, cy);
        if (hit == o) return o;
        covered = "control '" + d.name + "' is covered by '" + (hit >= 0 ? name(hit) : std::string("?")) + "'";
    }
    fail(covered);
}

void Runner::tap(const Words& t) {
    const std::string& target = t[1].text;
    ServiceScreen::Kind covering = view().screen.kind;
    if (covering != ServiceScreen::Kind::None)
        fail(std::string("the ") + kindName(covering) + " screen of the services covers the game");
    // control() has already made sure that the centre hits this control. The tap then goes in by
    // position, the way a finger would, and not straight to the control's step.
    auto [x, y] = centreOf(engine(), control(target, false));
    engine().tap(x, y);
}

// Where a shot or a sheet goes: a .png inside the shots folder, reached
// through no symbolic link, so that a script cannot write over a file
// elsewhere (the folder itself is the one the command line named).
std::filesystem::path Runner::shotPath(const std::string& file, const std::string& what) {
    namespace fs = std::filesystem;
    fs::path relative = file;
    // The comparison is exact, so a name ending in .PNG is refused.
    if (relative.extension() != ".png") fail(what + " writes a .png file");
    // On Windows a path such as C:a.png counts as relative and yet names a drive; has_root_name()
    // catches that case.
    if (!relative.is_relative() || relative.has_root_name())
        fail(what + " writes only inside the shots folder, and '" + file + "' is absolute");
    // Refuses a ".." anywhere, even in a/../b.png, which would end up inside the folder again.
    // That spares working out where the path really leads.
    for (const fs::path& part : relative)
        if (part == "..") fail(what + " writes only inside the shots folder, and '" + file + "' leads out of it");
    fs::path path = options_.shotFolder;
    for (const fs::path& part : relative) {
        path /= part;
        std::error_code ec;
        // Each step of the path is looked at in turn: for a/b.png first the folder a, then the
        // file. symlink_status() describes the link itself instead of its target, and a part that
        // does not exist yet is no link, so new folders and files pass.
        if (fs::is_symlink(fs::symlink_status(path, ec)))
            fail(what + " writes through no symbolic link, and " + path.string() + " is one");
    }
    return path;
}

void Runner::shot(const Words& t) {
    const std::string& file = t[1].text;
    std::filesystem::path path = shotPath(file, "shot");
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!renderer_) renderer_ = std::make_unique<Renderer>(engine().scene());
    std::string problem = writeScreenPng(*renderer_, engine(), view(), path.string(), 750, 1250);
    if (!problem.empty()) fail(problem);
    if (!renderer_->problems().empty()) fail(renderer_->problems().front());
    // Remembered only after the picture has been written and the renderer has no problem to
    // report, so sheet is not given a shot that failed. The text starts with the shots folder,
    // which sheet relies on when it compares prefixes.
    sinceSheet_.push_back(path.string());
}

// Every shot since the last sheet, side by side.
// The shots since the last sheet on one sheet; with a folder, only those
// in it, the others kept for a later sheet.
void Runner::sheet(const Words& t) {
    const std::string& file = t[1].text;
    const Token& columns = t[2];
    const std::string folder = t.size() == 4 ? t[3].text : "";
    // The name and the column count are checked before sinceSheet_ is touched, so a mistake in
    // either leaves the gathered shots as they were.
    std::filesystem::path path = shotPath(file, "sheet");
    double n = number(columns);
    if (n < 1 || n > 40 || n != std::floor(n)) fail("a sheet has 1 to 40 columns");
    // Joining an empty last part adds a closing separator. With the shots folder out, the folder
    // day gives out/day/, which matches out/day/1.png but not out/day2/1.png. With no folder the
    // prefix is empty and matches each shot.
    std::string prefix = folder.empty() ? "" : (options_.shotFolder / folder / "").string();
    std::vector<std::string> taken, kept;
    // rfind with position 0 can match at the start alone, so this asks whether the path begins
    // with the prefix. Both lists keep the order in which the shots were made.
    for (std::string& shot : sinceSheet_) (shot.rfind(prefix, 0) == 0 ? taken : kept).push_back(std::move(shot));
    // The shots taken leave the list before the sheet is written, so they do not come back if the
    // writing fails.
    sinceSheet_ = std::move(kept);
    if (taken.empty()) fail("no shot since the last sheet" + (folder.empty() ? "" : " in " + folder));
    std::string problem = writeContactSheet(taken, path.string(), static_cast<int>(n));
    if (!problem.empty()) fail(problem);
}

// The latest rewarded ad: load, reward TYPE AMOUNT, fail-show "MESSAGE", close.
void Runner::rewarded(const Words& t) {
    ManualRewardedAd* ad = session_->ads().latest();
    if (!ad) fail("no rewarded ad exists");
    const std::string what = t.size() > 1 ? t[1].text : "";
    // The table lets this command have any number of arguments, because its forms differ in
    // length. Each branch therefore checks the size too, command word included, and a known word
    // with the wrong count ends in the usage message.
    if (what == "load" && t.size() == 2) {
        ad->finishLoading();
    } else if (what == "reward" && t.size() == 4) {
        ad->earnReward({t[2].text, number(t[3])});
    } else if (what == "fail-show" && t.size() == 3) {
        ad->failToShow(t[2].text);
    } else if (what == "close" && t.size() == 2) {
        ad->close();
    } else {
        fail("rewarded takes load, reward TYPE AMOUNT, fail-show \"MESSAGE\" or close");
    }
}

// The video service: ready PLACEMENT yes|no, finish PLACEMENT failed|skipped|finished.
void Runner::video(const Words& t) {
    if (t.size() != 4) fail("video takes ready or finish, a placement and a value");
    const std::string &what = t[1].text, &placement = t[2].text, &value = t[3].text;
    // The value is checked together with the verb, so "ready PLACEMENT finished" falls through to
    // the usage message instead of being read as no.
    if (what == "ready" && (value == "yes" || value == "no")) {
        session_->video().setReady(placement, value == "yes");
    } else if (what == "finish" && (value == "failed" || value == "skipped" || value == "finished")) {
        session_->video().finish(placement, value == "failed"    ? VideoListener::ShowResult::Failed
                                            : value == "skipped" ? VideoListener::ShowResult::Skipped
                                                                 : VideoListener::ShowResult::Finished);
    } else {
        fail("video takes ready PLACEMENT yes|no or finish PLACEMENT failed|skipped|finished");
    }
}

// services SERVICE=BEHAVIOUR...: how the services act from now on;
// services press CONTROL: a control of the screen they show.
void Runner::services(const Words& t) {
    if (t.size() < 2) fail("services takes SERVICE=BEHAVIOUR... or press CONTROL");
    ServiceSimulator& simulator = session_->simulator();
    if (t[1].text == "press") {
        if (t.size() != 3) fail("services press takes one control");
        // The kind is read before the press and kept for the message; a services screen has to be
        // up for there to be a control to press.
        ServiceScreen::Kind kind = simulator.view().screen.kind;
        if (kind == ServiceScreen::Kind::None) fail("the services show no screen");
        if (!simulator.press(t[2].text))
            fail(std::string("the ") + kindName(kind) + " screen has no control '" + t[2].text + "'");
        return;
    }
    // Works on a copy that is put in place after the whole line has been read. If the second of
    // two settings is wrong, the first does not take effect either. Services the line does not
    // name keep the behaviour they had.
    ServiceBehaviour behaviour = simulator.behaviour();
    for (std::size_t i = 1; i < t.size(); ++i) {
        auto eq = t[i].text.find('=');
        if (eq == std::string::npos) fail("'" + t[i].text + "' is not SERVICE=BEHAVIOUR");
        // The cut is at the first '=', so a=b=c would set a to b=c. setBehaviour() judges both
        // halves and answers with an empty text when it accepts them.
        std::string problem = setBehaviour(behaviour, t[i].text.substr(0, eq), t[i].text.substr(eq + 1));
        if (!problem.empty()) fail(problem);
    }
    simulator.setBehaviour(behaviour);
}

// Every live interstitial: load, fail (to load); or close the ones on screen.
void Runner::interstitials(const Words& t) {
    const std::string& what = t[1].text;
    // This is the runner's own copy of the list of pointers, so the loops do not walk a list that
    // the ads' handlers might change. With no live ad, load, fail and close do nothing and still
    // pass.
    std::vector<ManualInterstitial*> live = session_->ads().interstitials();
    if (what == "load") {
        for (ManualInterstitial* ad : live) ad->finishLoading();
    } else if (what == "fail") {
        for (ManualInterstitial* ad : live) ad->failToLoad();
    } else if (what == "close") {
        for (ManualInterstitial* ad : live)
            if (ad->timesShown() > 0) ad->close();
    } else {
        fail("interstitials takes load, fail or close");
    }
}

}  // namespace torii::play

namespace torii {

using namespace play;

// Goes through the text line by line and stops at the first mistake. Nothing is thrown to the
// caller: a Failure from the tokenizer or from check() becomes the problem and line of the result.
ParsedScript parsePlayScript(std::string_view text) {
    ParsedScript out;
    if (text.size() > kMaxScriptBytes) {
        out.problem = "the script is " + std::to_string(text.size()) + " bytes, more than a script can be (" +
                      std::to_string(kMaxScriptBytes) + ")";
        return out;
    }
    int number = 0;
    try {
        while (!text.empty()) {
            // Counted before anything can skip or fail the line, so blank and comment lines count
            // too and the number agrees with an editor's.
            ++number;
            std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // Without a newline the last line runs to the end of the text, and the empty view then
            // ends the loop. A newline at the very end adds no further line.
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            // The carriage return has to go before the check below, which would refuse it as a
            // control character. One elsewhere in the line is still refused.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (std::string bad = controlCharacter(line); !bad.empty()) fail(bad);
            // The frame count starts at 0 and check() fills it in for wait and frames.
            ScriptCommand c{number, tokenize(line), 0};
            if (c.words.empty()) continue;
            check(c);
            out.commands.push_back(std::move(c));
        }
    } catch (const Failure& f) {
        // The good lines before the mistake are dropped as well, so a caller cannot run half a
        // script.
        out.commands.clear();
        out.line = number;
        out.problem = f.reason;
    }
    return out;
}

ScriptOutcome readPlayScript(const std::filesystem::path& script, ParsedScript& parsed) {
    parsed = {};
    // Only a plain file: a folder reads as empty, a pipe never ends.
    std::error_code ec;
    // status() follows symbolic links, so a link to a plain file is accepted.
    auto status = std::filesystem::status(script, ec);
    if (ec) return {false, 0, "cannot be read (" + ec.message() + ")"};
    if (std::filesystem::is_directory(status)) return {false, 0, "is a folder, not a script"};
    if (!std::filesystem::is_regular_file(status)) return {false, 0, "is not a plain file"};
    std::ifstream in(script, std::ios::binary);
    if (!in) return {false, 0, std::string("cannot be read (") + std::strerror(errno) + ")"};
    // Room for one byte more than the limit: a file that fills it is too long, and
    // parsePlayScript() says so, without the rest of a huge file being read.
    std::string text(kMaxScriptBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the end-of-file and fail flags in the ordinary course of
    // things, so only bad() tells of a real read error. gcount() then gives the length that was
    // read.
    if (in.bad()) return {false, 0, "cannot be read to the end"};
    text.resize(static_cast<std::size_t>(in.gcount()));

    parsed = parsePlayScript(text);
    if (!parsed.problem.empty()) return {false, parsed.line, parsed.problem};
    return {true, 0, ""};
}

ScriptOutcome runPlayScript(const std::filesystem::path& script, std::shared_ptr<const SceneDesc> scene,
                            const RunOptions& options) {
    ParsedScript parsed;
    // The whole script is parsed before a runner exists, so a mistake on the last line shows up
    // before the first command has run.
    if (ScriptOutcome read = readPlayScript(script, parsed); !read.passed) return read;
    // Stays 0 while the runner is being built, so a failure there is put down to the file as a
    // whole.
    int at = 0;
    try {
        Runner runner(std::move(scene), options, script);
        for (const ScriptCommand& c : parsed.commands) {
            at = c.line;
            runner.run(c);
        }
    } catch (const Failure& f) {
        return {false, at, f.reason};
    } catch (const std::exception& e) {
        // Other exceptions become a failed outcome as well, marked "error:" to tell them from a
        // failed command.
        return {false, at, std::string("error: ") + e.what()};
    }
    return {true, 0, ""};
}

// The tables join the forms of one command with " / ". For "review ok / review fail" the separator
// is found at 9 and the search goes on from 12, giving two entries. The bars in yes|no have no
// spaces and a slash, so they stay within their form.
std::vector<std::string> playScriptForms() {
    std::vector<std::string> out;
    auto add = [&](std::string_view forms) {
        for (std::size_t at = 0;;) {
            std::size_t bar = forms.find(" / ", at);
            // For the last form bar is npos, and the length that results is far beyond the text;
            // substr cuts it to what is left.
            out.emplace_back(forms.substr(at, bar - at));
            if (bar == std::string_view::npos) break;
            at = bar + 3;
        }
    };
    // expect is left out because its entry in the table is just a placeholder; the real forms come
    // from expectations() below.
    for (const Command& c : commands())
        if (c.name != "expect") add(c.forms);
    for (const Expectation& e : expectations()) add(e.forms);
    return out;
}

// Keeps the order of the paths given and sorts only within each folder. A path named twice appears
// twice. On an error the result is empty even if earlier paths were fine. error is written only
// then, so the caller should pass it in empty and look at it afterwards.
std::vector<std::filesystem::path> collectScripts(const std::vector<std::string>& paths, std::string& error) {
    namespace fs = std::filesystem;
    std::vector<fs::path> out;
    auto problem = [&](const fs::path& p, const std::string& what) {
        error = p.string() + ": " + what;
        return std::vector<fs::path>{};
    };
    for (const std::string& p : paths) {
        std::error_code ec;
        fs::file_status status = fs::status(p, ec);
        // Tested before ec, because a missing path may set the error code too and would then get
        // the vaguer message.
        if (status.type() == fs::file_type::not_found) return problem(p, "no such file or folder");
        if (ec) return problem(p, "cannot be looked at (" + ec.message() + ")");
        // A file named outright is taken whatever its extension; .play matters only when a folder
        // is searched.
        if (fs::is_regular_file(status)) {
            out.emplace_back(p);
            continue;
        }
        if (!fs::is_directory(status)) return problem(p, "is not a plain file or a folder");
        if (fs::path(p).extension() == ".play") return problem(p, "is a folder named like a script");
        std::vector<fs::path> found;
        fs::recursive_directory_iterator it(p, ec), end;
        if (ec) return problem(p, "cannot be read (" + ec.message() + ")");
        while (it != end) {
            fs::path at = it->path();
            fs::file_status s = it->status(ec);
            // An entry that cannot be looked at matters only if it is named like a script; other
            // entries are passed over.
            if (ec && at.extension() == ".play") return problem(at, "cannot be looked at (" + ec.message() + ")");
            if (!ec && at.extension() == ".play") {
                if (fs::is_directory(s)) return problem(at, "is a folder named like a script");
                if (!fs::is_regular_file(s)) return problem(at, "is not a plain file");
                found.push_back(at);
            }
            // A folder the walk is about to enter must open, or the scripts
            // in it would be left out without a word.
            bool entering = !ec && fs::is_directory(s) && !it->is_symlink(ec);
            if (entering) {
                // Opened only to see whether it can be. Links to folders are left out of this
                // test, because the walk does not follow them by default.
                fs::directory_iterator inside(at, ec);
                if (ec) return problem(at, "cannot be read (" + ec.message() + ")");
            }
            // Moves on with an error code, since ++ would throw. If the step fails, the folder
            // about to be entered is blamed, or else the one that holds the current entry.
            it.increment(ec);
            if (ec) return problem(entering ? at : at.parent_path(), "cannot be read (" + ec.message() + ")");
        }
        if (found.empty()) return problem(p, "holds no .play script");
        // The order in which a folder lists its entries is not specified, so sorting makes the
        // scripts run in the same order each time.
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

}  // namespace torii
