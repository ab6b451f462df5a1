// A tiny escape room for the tools that play a scene by taps (the solver,
// the monkey): a two-dial lock gives a key, the key opens a door, the door
// leads out; a bin takes the key for good, and a note by the door holds the
// lock's clue.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stage/component.h"

namespace torii::testing {

// The room: its lock (two dials that must show 2 and 1 of 3), the key it
// frees, the door the key opens. Taking the key to the bin loses it. A
// careless room (the scene says so) leaves the key lying when it is taken.
class Room final : public Component {
public:
    static ComponentType type() {
        return ComponentType(
            "Room", of<Room>(),
            {field<&Room::Key>("Key"), field<&Room::Exit>("Exit"), field<&Room::End>("End"), field<&Room::Note>("Note"),
             field<&Room::Notice>("Notice"), field<&Room::careless>("careless")},
            {step<&Room::Dial1>("Dial1"), step<&Room::Dial2>("Dial2"), step<&Room::TakeKey>("TakeKey"),
             step<&Room::OpenDoor>("OpenDoor"), step<&Room::Leave>("Leave"), step<&Room::Bin>("Bin"),
             step<&Room::ReadNote>("ReadNote"), step<&Room::CloseNote>("CloseNote"), step<&Room::BurnNote>("BurnNote"),
             step<&Room::Wind>("Wind"), step<&Room::Chime>("Chime")});
    }
    StageObject Key, Exit, End, Note, Notice;
    int dial1 = 0, dial2 = 0;
    bool freed = false, hasKey = false, open = false, binned = false, burnt = false;
    bool careless = false;

    void Dial1() { turn(dial1); }
    void Dial2() { turn(dial2); }
    void TakeKey() {
        hasKey = true;
        if (!careless) hide(Key);
    }
    void OpenDoor() {
        if (!hasKey) return;
        open = true;
        show(Exit);
    }
    void Leave() { show(End); }
    void ReadNote() {  // the lock's clue, on a note by the door
        if (!burnt) show(Note);
    }
    void Wind() { schedule("Chime", 1); }  // a clock that, wound, chimes and saves that it did
    void Chime() { stage().store().save("chimed", true); }
    void BurnNote() {  // a candle by the door: the note is gone for good
        burnt = true;
        hide(Notice);
    }
    void CloseNote() { hide(Note); }
    void Bin() {
        if (hasKey) hasKey = false, binned = true;
    }

    std::string inconsistency() const override {
        return hasKey && stage().isShown(Key) ? "the key is in hand and still lies by the dials" : "";
    }

    bool closed() const override { return !freed; }
    std::vector<std::string_view> answerSteps() const override {
        if (freed) return {};
        std::vector<std::string_view> taps;
        for (int n = (2 - dial1 + 3) % 3; n > 0; --n) taps.push_back("Dial1");
        for (int n = (1 - dial2 + 3) % 3; n > 0; --n) taps.push_back("Dial2");
        return taps;
    }
    void progress(std::vector<std::pair<std::string_view, bool>>& out) const override {
        out.emplace_back("freed", freed);
        out.emplace_back("hasKey", hasKey);
        out.emplace_back("open", open);
        out.emplace_back("binned", binned);
    }
    std::string_view hintedProgress() const override { return !freed ? "freed" : !hasKey ? "hasKey" : "open"; }

private:
    void turn(int& dial) {
        dial = (dial + 1) % 3;
        if (!freed && dial1 == 2 && dial2 == 1) {
            freed = true;
            show(Key);
        }
    }
};

inline constexpr const char* kRoom = R"(scene: Room
ending: End
clues:
  Room: [Note]
objects:
  - name: Hall
    size: [1500, 2500]
    components:
      - type: Room
    children:
      - {name: Dial1Button, at: [100, 100], size: [300, 300], control: [Room.Dial1]}
      - {name: Dial2Button, at: [500, 100], size: [300, 300], control: [Room.Dial2]}
      - {name: Key, shown: false, at: [100, 600], size: [300, 300], control: [Room.TakeKey]}
      - {name: Door, at: [600, 1200], size: [400, 800], control: [Room.OpenDoor]}
      - {name: Exit, shown: false, at: [650, 1250], size: [300, 300], control: [Room.Leave]}
      - {name: Bin, at: [1100, 600], size: [300, 300], control: [Room.Bin]}
      - {name: Notice, at: [1100, 1200], size: [300, 300], control: [Room.ReadNote]}
  - name: Note
    shown: false
    size: [1500, 2500]
    blocks-taps: true
    children:
      - {name: NoteClose, at: [1200, 100], size: [200, 200], control: [Room.CloseNote]}
  - {name: End, shown: false, size: [1500, 2500], blocks-taps: true}
)";

}  // namespace torii::testing
