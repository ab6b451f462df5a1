// A snapshot brought back is the game it was taken of, however it is
// brought back: the tools that search the game restore one snapshot again
// and again, each time after a few taps, and the engine then copies back only
// what those taps changed.
#include <gtest/gtest.h>

#include <random>

#include "hosts/headless/taps.h"
#include "tests/support/game_fixture.h"

namespace torii::testing {
namespace {

class Snapshots : public GameFixture {
protected:
    // Runs until no step is pending (as the tools do after a tap), or a minute.
    void settle() {
        for (int k = 0; k < 3600 && engine().untilNextStep() >= 0; ++k) engine().frame(kTicksPerFrame60);
        engine().frame(kTicksPerFrame60);
    }

    // What the game is now, as far as a player or the save can tell.
    std::string fingerprint() {
        std::string out;
        engine().appendShown(0, out);
        engine().appendMoved(out);
        for (const DrawItem& d : engine().drawList()) {
            for (float v : {float(d.object), d.x, d.y, float(d.picture), d.colour.a})
                out += std::to_string(v), out += ',';
            if (d.textValue) out += *d.textValue;
            out += ';';
        }
        for (const auto& [key, value] : store.keys()) out += key, out += value ? "=1;" : "=0;";
        std::vector<std::pair<std::string_view, bool>> marks;
        for (std::size_t i = 0; i < engine().instanceCount(); ++i) {
            const Component& c = engine().instance(int(i));
            c.progress(marks);
            out += c.closed() ? 'c' : 'o';
            out += c.atRest() ? 'r' : 'h';
        }
        for (const auto& [name, value] : marks) out += value ? '1' : '0';
        out += '|';
        out += std::to_string(engine().pendingSteps());
        return out;
    }

    // Taps chosen by the seed among what can be tapped, a fingerprint after each.
    std::vector<std::string> play(unsigned seed, int taps) {
        std::mt19937 random(seed);
        std::vector<std::string> seen;
        for (int k = 0; k < taps; ++k) {
            std::vector<int> controls = engine().controlsOnTop();
            if (controls.empty()) break;
            int o = controls[random() % controls.size()];
            auto [x, y] = centreOf(engine(), o);
            engine().tap(x, y);
            settle();
            seen.push_back(fingerprint());
        }
        return seen;
    }
};

TEST_F(Snapshots, ASnapshotRestoredAgainAndAgainPlaysAsOneRestoredAfresh) {
    settle();
    std::shared_ptr<const Engine::Snapshot> elsewhere = engine().snapshot();
    // Points along one game of random taps; from each, rounds of taps with
    // the same snapshot restored before every round (each restore then
    // copies back what the round before changed), and each round played
    // again from the snapshot restored after another one (a whole copy).
    for (unsigned at = 1; at <= 12; ++at) {
        play(100 + at, 25);
        std::map<std::string, bool> saved = store.keys();
        std::shared_ptr<const Engine::Snapshot> point = engine().snapshot();
        std::string there = fingerprint();
        std::vector<std::vector<std::string>> again;
        for (unsigned round = 0; round < 6; ++round) {
            engine().restore(*point);
            store.replace(saved);
            ASSERT_EQ(fingerprint(), there) << "point " << at << ", round " << round;
            again.push_back(play(1000 * at + round, 15));
        }
        for (unsigned round = 0; round < 6; ++round) {
            engine().restore(*elsewhere);
            engine().restore(*point);
            store.replace(saved);
            ASSERT_EQ(fingerprint(), there) << "point " << at << ", round " << round;
            EXPECT_EQ(play(1000 * at + round, 15), again[round]) << "point " << at << ", round " << round;
        }
        engine().restore(*point);
        store.replace(saved);
    }
}

}  // namespace
}  // namespace torii::testing
