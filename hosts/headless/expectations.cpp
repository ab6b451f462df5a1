// The play scripts' expectations: what `expect ...` checks of the game, the
// save and the services. One row each in kExpectations.
#include <algorithm>
#include <cmath>

#include "hosts/headless/script_runner.h"

namespace torii::play {

namespace {

// The words from FROM on, as a list to compare.
std::vector<std::string> wordsFrom(const Words& t, std::size_t from) {
    // A start at or past the end gives an empty list, so `expect cues` with no names expects that
    // there were none. Only the text is kept, not whether a word was quoted.
    std::vector<std::string> words;
    for (std::size_t i = from; i < t.size(); ++i) words.push_back(t[i].text);
    return words;
}

// Every expectation, as docs/play-scripts.md lists them.
constexpr Expectation kExpectations[] = {
    {"shown", 3, &Runner::expectShown, "expect shown REF"},
    {"hidden", 3, &Runner::expectShown, "expect hidden REF"},
    {"visible", 3, &Runner::expectShown, "expect visible REF"},
    {"buttons", 0, &Runner::expectButtons, "expect buttons COMPONENT [NAME ...]"},
    {"wall", 3, &Runner::expectWall, "expect wall N"},
    {"panel", 4, &Runner::expectPanel, "expect panel X Y"},
    {"field", 0, &Runner::expectField, "expect field Component.Field VALUE..."},
    {"text", 4, &Runner::expectText, "expect text REF \"TEXT\""},
    {"saved", 3, &Runner::expectSaved, "expect saved KEY"},
    {"unsaved", 3, &Runner::expectSaved, "expect unsaved KEY"},
    {"mixer", 4, &Runner::expectMixer, "expect mixer NAME VALUE"},
    {"cues", 0, &Runner::expectCues, "expect cues [Component.Clip ...]"},
    {"log", 0, &Runner::expectLog, "expect log [\"LINE\" ...]"},
    {"ads", 0, &Runner::expectAds,
     "expect ads rewarded N / expect ads interstitials N / expect ads video [PLACEMENT ...] / "
     "expect ads review [ASKED ...]"},
    {"screen", 3, &Runner::expectScreen, "expect screen KIND"},
    {"banners", 3, &Runner::expectBanners, "expect banners WHERE"},
};

}  // namespace

std::span<const Expectation> expectations() { return kExpectations; }

// expect shown|hidden|visible OBJECT
void Runner::expectShown(const Words& t) {
    // t[1] picks which of the three rows is meant. t[2] is read without a size check, so the row's
    // count of 3 words has to hold before this runs.
    const std::string& what = t[1].text;
    int o = object(t[2].text);
    // Only `visible` takes the parents into account. An object shown under a hidden parent passes
    // `shown` and fails both `visible` and `hidden`.
    bool state = what == "visible" ? engine().isVisible(o) : engine().isShown(o);
    if (state == (what != "hidden")) return;
    // A failed `visible` has two causes, told apart here: the object itself is hidden, or it is
    // shown and something above it is not.
    std::string now = what == "visible" ? (engine().isShown(o) ? "shown under a hidden parent" : "hidden")
                                        : (state ? "shown" : "hidden");
    fail(t[2].text + " ('" + name(o) + "') is " + now + ", expected " + what);
}

// expect wall N: the wall fills the screen.
void Runner::expectWall(const Words& t) {
    double n = number(t[2]);
    // Refuses negative numbers and fractions, so the cast below loses nothing. The integer also
    // gives the right name: 3 makes "Wall3", where a double would print as "Wall3.000000".
    if (n < 0 || n != std::floor(n)) fail("a wall is a whole number");
    std::string wall = "Wall" + std::to_string(static_cast<long long>(n));
    int o = engine().findObject(wall);
    // The lines below rely on fail not returning, since o would be a negative index.
    if (o < 0) fail("no object '" + wall + "' in the scene");
    auto [x, y] = engine().absolutePosition(o);
    // Being on screen takes both a position of exactly 0, 0 and visibility. onScreen adds to the
    // message which wall stands there, if there is one.
    if (x != 0 || y != 0 || !engine().isVisible(o)) fail("wall " + t[2].text + " is not on screen" + onScreen());
}

// expect panel X Y: where the panel of walls stands.
void Runner::expectPanel(const Words& t) {
    // Reads position, where expectWall reads absolutePosition, and compares exactly, with no
    // tolerance.
    auto [x, y] = engine().position(object("panelWalls"));
    if (x != number(t[2]) || y != number(t[3]))
        fail("panel is at " + fmt(x) + " " + fmt(y) + ", expected " + t[2].text + " " + t[3].text);
}

// expect text OBJECT "TEXT"
void Runner::expectText(const Words& t) {
    if (!t[3].quoted) fail("the expected text must be in double quotes");
    int o = object(t[2].text);
    // An object that carries no text gets a message of its own, rather than being reported as
    // reading something different.
    if (!engine().scene().objects[o].text) fail("'" + name(o) + "' has no text");
    if (engine().text(o) != t[3].text)
        fail(t[2].text + " reads \"" + engine().text(o) + "\", expected \"" + t[3].text + "\"");
}

// expect saved|unsaved KEY
void Runner::expectSaved(const Words& t) {
    // Saved means that the key exists and holds true. A key stored as false therefore counts as
    // unsaved.
    bool saved = store_.keyExists(t[2].text) && store_.load(t[2].text);
    if (saved != (t[1].text == "saved")) fail("key " + t[2].text + (saved ? " is saved" : " is not saved"));
}

// expect mixer PARAMETER VALUE
void Runner::expectMixer(const Words& t) {
    auto v = engine().mixerParameter(t[2].text);
    // A parameter that was not set fails whatever value is expected, since there is nothing to
    // compare.
    if (!v) fail("mixer parameter " + t[2].text + " was never set");
    // The tolerance is absolute: with 0.5 expected, 0.50005 passes and 0.5002 does not.
    if (std::fabs(*v - number(t[3])) > 1e-4) fail("mixer " + t[2].text + " is " + fmt(*v) + ", expected " + t[3].text);
}

// expect cues CUE...: the cues since the last `expect cues`, in order.
void Runner::expectCues(const Words& t) {
    std::vector<std::string> want = wordsFrom(t, 2);
    // The cues are taken before the comparison, so this check uses them up whether it passes or
    // fails. The clear is needed because a moved-from vector is not guaranteed to be empty.
    std::vector<std::string> got = std::move(cues_);
    cues_.clear();
    if (got != want) fail("cues were " + joined(got) + ", expected " + joined(want));
}

// expect ads rewarded N | interstitials N | video PLACEMENT... | review ASKED...
void Runner::expectAds(const Words& t) {
    // The table gives this row no fixed word count, so the words are counted here and again for
    // each kind, before they are indexed.
    if (t.size() < 3) fail("expect ads what?");
    const std::string& kind = t[2].text;
    if (kind == "rewarded" || kind == "interstitials") {
        if (t.size() != 4) fail("expect ads " + kind + " takes a count");
        int got = 0;
        // The rewarded count comes from the latest ad alone, and is 0 when there is none; the
        // interstitials' counts are summed over all of them.
        if (kind == "rewarded")
            got = session_->ads().latest() ? session_->ads().latest()->timesShown() : 0;
        else
            for (const ManualInterstitial* ad : session_->ads().interstitials()) got += ad->timesShown();
        if (got != static_cast<int>(number(t[3])))
            fail(kind + " shown " + std::to_string(got) + " time(s), expected " + t[3].text);
    } else if (kind == "video" || kind == "review") {
        std::vector<std::string> want = wordsFrom(t, 3);
        // Refers to the service's own list and does not empty it, unlike expectCues, so the script
        // lists again what an earlier check has already seen.
        const std::vector<std::string>& got = kind == "video" ? session_->video().shown() : session_->review().asked();
        if (got != want) fail(kind + " was asked for " + joined(got) + ", expected " + joined(want));
    } else {
        fail("unknown ads expectation '" + kind + "'");
    }
}

// expect screen KIND: the services' screen up, or none.
void Runner::expectScreen(const Words& t) {
    std::string got = kindName(view().screen.kind);
    if (got != t[2].text) fail("the services show " + got + ", expected " + t[2].text);
}

// expect banners both|top|bottom|none
void Runner::expectBanners(const Words& t) {
    ServiceView v = session_->simulator().view();
    // Both banners are tested first, as a lone test of the top one would report "top" when the two
    // are up.
    std::string got = v.bannerTop && v.bannerBottom ? "both" : v.bannerTop ? "top" : v.bannerBottom ? "bottom" : "none";
    if (got != t[2].text) fail("banners shown: " + got + ", expected " + t[2].text);
}

// expect log "LINE"...: the lines logged since the last `expect log`.
void Runner::expectLog(const Words& t) {
    // The quotes are checked before the log is taken, so a malformed expectation fails without
    // using up any lines.
    for (std::size_t i = 2; i < t.size(); ++i)
        if (!t[i].quoted) fail("log lines must be in double quotes");
    std::vector<std::string> want = wordsFrom(t, 2);
    std::vector<std::string> got = log_.take();
    if (got == want) return;
    // Each line is put in quotes, so a log holding one blank line reads as "" and is told apart
    // from an empty log.
    std::string g;
    for (auto& l : got) g += " \"" + l + "\"";
    fail("log was" + (g.empty() ? std::string(" empty") : g));
}

// Returns a suffix for expectWall's message, with its leading space, for the first wall in object
// order that stands at 0, 0; empty when none does.
std::string Runner::onScreen() {
    for (std::size_t i = 0; i < engine().scene().objects.size(); ++i) {
        const std::string& n = engine().scene().objects[i].name;
        // With a start of 0, rfind can match only at the beginning, which makes this a prefix
        // test: "Wall12" goes on, "panelWalls" is skipped.
        if (n.rfind("Wall", 0) != 0) continue;
        auto [x, y] = engine().absolutePosition(static_cast<int>(i));
        if (x == 0 && y == 0) return " (" + n + " is)";
    }
    return "";
}

// expect field Component.field VALUE...
void Runner::expectField(const Words& t) {
    if (t.size() < 4) fail("'expect field' takes a field and a value");
    int inst = 0;
    // fieldOf sets inst through its reference, so it has to run before the address is taken from
    // that instance.
    const FieldInfo& f = fieldOf(t[2].text, inst);
    // The address is untyped. Each case below casts it to the type its kind stands for, so a new
    // kind needs a case with the matching cast.
    void* p = f.address(engine().instance(inst));
    std::vector<Token> want(t.begin() + 3, t.end());
    // Only the integer array takes several values; the other kinds call this first, so that
    // want[0] is the whole expectation.
    auto single = [&] {
        if (want.size() != 1) fail(t[2].text + " holds one value");
    };
    std::string got;
    bool same = false;
    switch (f.kind) {
        case FieldKind::Bool: {
            single();
            bool v = *static_cast<bool*>(p);
            got = v ? "true" : "false";
            // A word that is neither true nor false is reported as a mistake in the script, not as
            // a mismatch.
            if (want[0].text != "true" && want[0].text != "false") fail("expected true or false");
            same = got == want[0].text;
            break;
        }
        case FieldKind::Int: {
            single();
            int v = *static_cast<int*>(p);
            got = std::to_string(v);
            // Compared as doubles, so an expected 2.5 equals no integer instead of being cut to 2.
            same = number(want[0]) == v;
            break;
        }
        case FieldKind::Float: {
            single();
            float v = *static_cast<float*>(p);
            got = fmt(v);
            // The tolerance is absolute up to 1 and grows with the expected value beyond it:
            // 0.0001 for an expected 0.5, 0.2 for an expected 2000.
            same = std::fabs(v - number(want[0])) <= 1e-4 * std::max(1.0, std::fabs(number(want[0])));
            break;
        }
        case FieldKind::String: {
            single();
            got = "\"" + *static_cast<std::string*>(p) + "\"";
            same = *static_cast<std::string*>(p) == want[0].text;
            break;
        }
        case FieldKind::IntArray: {
            const int* a = static_cast<const int*>(p);
            // The lengths are compared first, and `same` then guards want[k] below: with two
            // values given for an array of three, no value is read past the end. The loop still
            // runs through, so that the message shows the whole array.
            same = want.size() == f.length;
            for (std::size_t k = 0; k < f.length; ++k) {
                if (k) got += ' ';
                got += std::to_string(a[k]);
                if (same && number(want[k]) != a[k]) same = false;
            }
            break;
        }
        default: fail(t[2].text + " is not a bool, number, string or integer array");
    }
    std::string w;
    for (const Token& x : want) w += (w.empty() ? "" : " ") + x.text;
    if (!same) fail(t[2].text + " is " + got + ", expected " + w);
}

// expect buttons COMPONENT [NAME ...]: of the controls the component's
// stage-object fields hold, exactly these are up (visible), the others not.
void Runner::expectButtons(const Words& t) {
    if (t.size() < 3) fail("'expect buttons' takes a component and the buttons up");
    int inst = instance(t[2].text);
    const ComponentType& type = engine().instanceType(inst);
    std::vector<std::string> buttons, up;
    for (const FieldInfo& f : type.fields()) {
        if (f.kind != FieldKind::Object) continue;
        int o = static_cast<StageObject*>(f.address(engine().instance(inst)))->id;
        // Skips fields that hold no object, whose id is negative, and objects that are not
        // controls. The id has to be tested first, as it indexes the scene's objects.
        if (o < 0 || !engine().scene().objects[o].isControl) continue;
        buttons.push_back(name(o));
        if (engine().isVisible(o)) up.push_back(name(o));
    }
    std::vector<std::string> want = wordsFrom(t, 3);
    // A name that is none of the component's controls gets its own message, so a misspelt button
    // is not mistaken for one that is down.
    for (const std::string& w : want)
        if (std::find(buttons.begin(), buttons.end(), w) == buttons.end())
            fail("'" + w + "' is no button of " + t[2].text);
    // Sorted on both sides, so the script may name the buttons in any order. With no names given,
    // the check passes only when none is up.
    std::sort(up.begin(), up.end());
    std::sort(want.begin(), want.end());
    if (up != want) fail("the buttons of " + t[2].text + " up are " + joined(up) + ", expected " + joined(want));
}

}  // namespace torii::play
