// The solver: a search over the states a player can reach by taps.
//
// A state is what the player can tell apart and what the game keeps: which
// objects are shown, where the moved ones stand (the panel of walls), the
// saved keys, and the components' marks of progress. What a player cannot
// see and what makes no difference is merged: the symbols a lock shows, the
// progress of a sequence of presses, the time. Each lock says which of its
// steps solve it from where it stands; the solver taps them as one move, so
// a lock of eight dials costs one move, not 9^8 states. After every tap time
// runs until no step is pending, jumping from one due step to the next.
//
// States are grouped by their progress (saved keys and marks). A state of
// progress is searched from every distinct screen the player can arrive on
// in it, not only the first: a trapdoor that makes the same progress as a
// lever but drops the player into a pit is a way into that progress of its
// own. The states of progress are explored in rounds, side by side, one
// engine to a thread; a state of progress is explored by one thread in a
// round, from the arrivals found for it in the round before. What a round
// finds is merged after it, in the order of the states it was found from,
// so that every run finds the same screens whatever the threads did. The
// shortest road is worked out over the screens once all are known, and is
// played again in whole frames, as a play script would, before it is told.
#include "hosts/headless/solver.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <queue>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "engine/memory_store.h"
#include "hosts/common/cores.h"
#include "hosts/common/session.h"
#include "hosts/headless/taps.h"

namespace torii {

namespace {

constexpr Ticks kSettleLimit = 600 * kTicksPerSecond;  // a chain longer than ten minutes never ends
constexpr int kProbeDepth = 8;                         // taps from a state at rest through panels and a held item
constexpr std::size_t kCutsTold = 5;                   // cuts named in the report; all are counted

// A screen's key, hashed: keys are long (a bit for every object, the saved
// keys by name) and millions are kept. Two independent 64-bit hashes make a
// collision among a few million screens some 1e-26 likely.
struct Hash128 {
    std::uint64_t a, b;
    bool operator==(const Hash128& o) const { return a == o.a && b == o.b; }
};
struct Hash128Hash {
    std::size_t operator()(const Hash128& h) const { return static_cast<std::size_t>(h.a); }
};

std::uint64_t mixed(std::uint64_t h) {
    h ^= h >> 33, h *= 0xff51afd7ed558ccdULL, h ^= h >> 33, h *= 0xc4ceb9fe1a85ec53ULL, h ^= h >> 33;
    return h;
}

Hash128 hashed(std::string_view text) {
    std::uint64_t a = 0x9e3779b97f4a7c15ULL ^ text.size(), b = 0xc2b2ae3d27d4eb4fULL + text.size();
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        a = (a ^ mixed(w)) * 0x87c37b91114253d5ULL;
        a = a << 31 | a >> 33;
        b = (b + w) * 0x4cf5ad432745937fULL;
        b ^= b >> 29;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, text.data() + i, text.size() - i);
    return {mixed(a ^ mixed(w + 1)), mixed(b + w * 0x9e3779b97f4a7c15ULL)};
}

template <typename T>
using ByKey = std::unordered_map<Hash128, T, Hash128Hash>;

// A move: the controls it taps, and the lock whose answer they are (-1 for
// none). An answer is tapped again from the lock's own state when the road
// is played back: the symbols a lock shows are not part of a state.
struct Move {
    std::vector<int> via;
    int answer = -1;
    // Its last tap came while a chain started by the one before was waiting
    // for its next step: a way a player has, which a script of taps and
    // whole waits does not take, so it is never a step of a road.
    bool timed = false;
};

// A move within a state of progress, from one screen to another. `move` is
// a control when >= 0, else -1 - its index in the node's `multi`.
struct Edge {
    int from, to, move;
};

// A move out of a state of progress: to an arrival of another.
struct Exit {
    int screen, move;
    bool givesUp;  // a saved key is lost on the way: starting over is no way out
    int out;       // while its round runs: the node's outgoing arrival
    int to = -1, arrival = -1, toScreen = -1;
    // The app closed and opened again, from any screen of the node (`screen`
    // is then -1): a way out for telling what can still finish, never a step
    // of a road, which a play script cannot take.
    bool restart = false;
};

// A screen a move out of a state of progress arrives on, while the round
// that found it runs: where it leads, and a snapshot to explore it from.
struct Outgoing {
    std::string progress;
    Hash128 key;
    std::shared_ptr<const Engine::Snapshot> snapshot;
    std::map<std::string, bool> saved;
    std::vector<char> marks;
    std::string hinted;
    int screen, move;  // the first move that arrived there
};

// A screen of a state of progress that a move from another arrives on.
struct Arrival {
    std::shared_ptr<const Engine::Snapshot> snapshot;  // until explored
    int screen = -1;                                   // once known
    int fromNode = -1, fromScreen = -1, move = 0;      // the first move there (none for the title)
    Hash128 key{0, 0};
    // Searched without opening again a lock whose answer makes no progress
    // (see Worker::restricted_).
    bool restricted = false;
};

// What is known of a screen once found: how it was first reached (the
// screen before, in this node or another, and the move), for roads that
// replay the search's own taps.
struct ScreenInfo {
    int parentNode, parentScreen, parentMove;
    std::uint32_t closed, seen;  // the locks closed there, the locks whose clue shows there
    // An arrival the lesser proof left unsearched: it stands for every screen
    // reached from it, which it does not know, and is judged by the one way
    // out every one of them has, closing the app and continuing.
    bool unsearched = false;
};

// One state of progress: the saved keys and the marks of progress. Every
// place and screen the player reaches without making progress belongs to it.
// Written by the one worker that explores it in a round, and by the merge
// between rounds.
struct Node {
    std::map<std::string, bool> saved;
    std::vector<char> marks;
    std::string hinted;
    std::string progress;
    int index = 0;
    ByKey<int> seen;  // screen key -> screen
    std::vector<ScreenInfo> screens;
    std::vector<Edge> edges;
    std::vector<Move> multi;
    std::vector<Exit> exits;
    std::size_t exitsMerged = 0;  // exits before this one know where they lead
    bool restarted = false;       // its restart is among its exits
    // A restart comes back to it (the title, with the progress saved): the
    // lesser proof searches every arrival it leads to, the continue among
    // them, since every arrival left unsearched is judged by that continue.
    bool startsAgain = false;
    std::vector<int> endings;  // screens that show the ending
    std::vector<Arrival> arrivals;
    ByKey<int> arrivalIndex;        // key -> arrival; changed only between rounds
    std::vector<Outgoing> out;      // this round's arrivals elsewhere
    ByKey<int> outIndex;            // key -> out (the key holds the progress)
    std::vector<std::string> cuts;  // where the search stopped short, and why
    std::size_t cutCount = 0;
    std::string fault;
    int faultScreen = 0;
    std::vector<int> faultVia;  // the taps from that screen to the fault
};

// What every part of the search knows of the scene, found once.
struct SceneFacts {
    std::shared_ptr<const SceneDesc> scene;
    const ComponentRegistry* registry;
    std::vector<int> controls;                                // every control and slider
    std::vector<int> covers;                                  // objects that cover the whole canvas
    std::unordered_map<std::string, std::vector<int>> bound;  // "Component.Step" -> its controls
    int ending = -1;
    bool consistency = false;  // components are asked whether they are consistent
    bool chainTaps = true;     // controls are tapped while a chain waits
    // The locks the scene names clues for (`clues`), each a bit of a
    // screen's masks: its instance and the objects that show its clue.
    struct Clue {
        std::string lock;
        int instance;
        std::vector<int> objects;
        std::vector<int> controls;  // the lock's own
    };
    std::vector<Clue> clues;
    std::vector<int> clueOf;  // each instance's bit, or -1
    // The instances whose class answers one of the solver's questions with a
    // call of its own (`ComponentType::has`): every other one is a lock never
    // closed, at rest, with no marks, no answer and nothing inconsistent.
    struct Asked {
        int instance;
        const ComponentType* type;
        bool has(Call c) const { return type->has(c); }
    };
    static constexpr Call kAsked[] = {Call::Closed, Call::Progress,      Call::HintedProgress,
                                      Call::AtRest, Call::Inconsistency, Call::AnswerSteps};
    std::vector<Asked> asked;
    std::vector<char> lockControl;  // by object: a button of a lock the scene names a clue for
};

// The states of progress found, and the round being explored. Nodes, their
// arrival indexes and `index` change only between rounds.
struct Shared {
    std::deque<Node> nodes;  // references stay valid as it grows
    std::unordered_map<std::string, int> index;
    std::vector<int> round;
    std::atomic<std::size_t> next{0};  // the round's next node to take
};

// A state as it is now: its key, its progress, where the walls stand.
struct State {
    std::string key, progress, place;
    Hash128 id;  // the key, hashed
    std::vector<char> marks;
    std::vector<std::string_view> markNames;
    std::string hinted;
    bool rest = true;
    bool covered = false;                // a screen lies over the whole canvas
    std::uint32_t closed = 0, seen = 0;  // as in ScreenInfo
};

// One engine of the scene, and the exploring it does.
class Worker {
public:
    Worker(const SceneFacts& facts, Shared& shared) : facts_(facts), shared_(shared) {
        EngineEvents events;
        events.cue = [](const CueEvent&) {};
        events.log = [](LogLevel, std::string_view) {};
        events.fault = [this](std::string_view f) {
            if (fault_.empty()) fault_ = f;
        };
        // Its services do nothing unless told: no ad or video ever shows.
        session_ = std::make_unique<Session>(facts_.scene, store_, std::move(events), *facts_.registry);
        engine().build();
        tapped_.assign(facts_.scene->objects.size(), 0);
    }

    Engine& engine() { return session_->engine(); }
    MemoryStore& store() { return store_; }
    const std::string& fault() const { return fault_; }
    const std::vector<char>& tapped() const { return tapped_; }

    // Lets time run until nothing is pending, jumping from due step to due
    // step; false when a chain still runs after kSettleLimit (a cut).
    bool settle() { return settled(engine()); }

    // A moment a chain waits for its next step with controls a player can
    // tap: the engine then, the store, and how many of the move's taps came.
    struct Waiting {
        std::shared_ptr<const Engine::Snapshot> snapshot;
        std::map<std::string, bool> saved;
        std::size_t taps;
    };

    // As settle(), noting every moment the chain waits with a control on top.
    bool settleNoting(std::vector<Waiting>& waiting, std::size_t taps) {
        Ticks spent = 0;
        while (spent < kSettleLimit) {
            Ticks next = engine().untilNextStep();
            if (next < 0) {
                engine().frame(kTicksPerFrame60);
                spent += kTicksPerFrame60;
                if (engine().untilNextStep() < 0) return true;
                continue;
            }
            // Before each due step the screen stands still: a player's tap
            // in any frame of the wait meets this.
            if (!engine().controlsOnTop().empty()) waiting.push_back({engine().snapshot(), store_.keys(), taps});
            Ticks dt = std::max<Ticks>(next, 1);
            engine().frame(dt);
            spent += dt;
        }
        return false;
    }

    static bool settled(Engine& engine) {
        Ticks spent = 0;
        while (spent < kSettleLimit) {
            Ticks next = engine.untilNextStep();
            if (next < 0) {
                engine.frame(kTicksPerFrame60);  // newly shown components start, frames run
                spent += kTicksPerFrame60;
                if (engine.untilNextStep() < 0) return true;
                continue;
            }
            Ticks dt = std::max<Ticks>(next, 1);
            engine.frame(dt);
            spent += dt;
        }
        return false;
    }

    // The game as the app starts it again after it was closed, with SAVED in
    // its store: a fresh engine of its own, its title run to rest. Whatever
    // the game reads of the store on starting, it reads here.
    std::shared_ptr<const Engine::Snapshot> restarted(Node& node) {
        MemoryStore store;
        store.replace(node.saved);
        EngineEvents events;
        events.cue = [](const CueEvent&) {};
        events.log = [](LogLevel, std::string_view) {};
        events.fault = [this](std::string_view f) {
            if (fault_.empty()) fault_ = "after a restart: " + std::string(f);
        };
        Session fresh(facts_.scene, store, std::move(events), *facts_.registry);
        fresh.engine().build();
        if (!settled(fresh.engine())) cut(node, "the title's chain still ran ten minutes after a restart");
        return fresh.engine().snapshot();
    }

    // The same as a player's clock lets it run: whole frames of 1/60 s until
    // nothing is pending. Returns the frames run, or -1 past kSettleLimit.
    long settleInFrames() {
        long frames = 0;
        do {
            engine().frame(kTicksPerFrame60);
            if (++frames * kTicksPerFrame60 > kSettleLimit) return -1;
        } while (engine().untilNextStep() >= 0);
        return frames;
    }

    // Taps the control's centre; false when the tap reached something else
    // (the state is then spoilt, and the caller drops the move).
    bool tap(int o) {
        auto [x, y] = centreOf(engine(), o);
        if (!onCanvas(x, y) || engine().tap(x, y) != o) return false;
        tapped_[o] = 1;
        return true;
    }

    // Whether a player can tap the control now: shown on the canvas, on top.
    bool tappable(int o) { return torii::tappable(engine(), o); }

    // Whether the object lies over the whole canvas now.
    bool covering(int o) {
        if (!engine().isVisible(o)) return false;
        auto [x, y] = engine().absolutePosition(o);
        const ObjectDesc& d = facts_.scene->objects[o];
        return x <= 0 && y <= 0 && x + d.w >= kCanvasWidth && y + d.h >= kCanvasHeight;
    }

    // Whether a player sees one of the objects now: shown, on the canvas, and
    // on the topmost screen that covers it, if one does.
    bool shows(const std::vector<int>& objects, int cover) {
        for (int o : objects) {
            if (!engine().isVisible(o)) continue;
            auto [x, y] = engine().absolutePosition(o);
            const ObjectDesc& d = facts_.scene->objects[static_cast<std::size_t>(o)];
            if (x + d.w <= 0 || y + d.h <= 0 || x >= kCanvasWidth || y >= kCanvasHeight) continue;
            int up = o;
            while (cover >= 0 && up >= 0 && up != cover)
                up = facts_.scene->objects[static_cast<std::size_t>(up)].parent;
            if (cover < 0 || up == cover) return true;
        }
        return false;
    }

    // Locks found closed that the scene names no clue for.
    const std::set<int>& unnamed() const { return unnamed_; }
    // Controls after whose tap a timed step saved.
    const std::set<int>& timedSaves() const { return timedSaves_; }

    State now() {
        State s;
        now(s);
        return s;
    }

    // The same into S, whose buffers are used again.
    void now(State& s) {
        s.key.clear(), s.progress.clear(), s.place.clear(), s.hinted.clear();
        s.marks.clear(), s.markNames.clear();
        s.rest = true, s.covered = false, s.closed = 0, s.seen = 0;
        std::string& key = s.key;
        // Under a screen that covers the canvas the player can tap nothing and
        // tell little: only what lies from the topmost cover up counts, and
        // where the walls stand, which closing it shows again (keyed without
        // it, a road through an item's view opened elsewhere came back to the
        // wrong wall and did not play again).
        int cover = -1;
        for (auto it = facts_.covers.rbegin(); it != facts_.covers.rend() && cover < 0; ++it)
            if (covering(*it)) cover = *it;
        engine().appendShown(cover < 0 ? 0 : static_cast<std::size_t>(cover), key);
        engine().appendMoved(s.place);
        key += s.place;
        key += cover < 0 ? '-' : '+';
        for (const auto& [k, v] : store_.keys()) s.progress += k, s.progress += v ? "=1;" : "=0;";
        std::vector<std::pair<std::string_view, bool>>& progress = progress_;
        progress.clear();
        for (const SceneFacts::Asked& a : facts_.asked) {
            int i = a.instance;
            const Component& c = engine().instance(i);
            if (a.has(Call::Closed) && c.closed()) {
                int bit = facts_.clueOf[static_cast<std::size_t>(i)];
                if (bit < 0)
                    unnamed_.insert(i);
                else if (s.closed |= 1u << bit; shows(facts_.clues[static_cast<std::size_t>(bit)].objects, cover))
                    s.seen |= 1u << bit;
            }
            if (a.has(Call::Progress)) c.progress(progress);
            if (a.has(Call::HintedProgress) && s.hinted.empty()) s.hinted = std::string(c.hintedProgress());
            if (a.has(Call::AtRest) && !c.atRest()) s.rest = false;
            // Every state it reaches is one a player can: the components
            // whose objects are shown must be consistent in each.
            if (a.has(Call::Inconsistency) && facts_.consistency && fault_.empty() &&
                engine().isVisible(engine().instanceObject(i)))
                if (std::string wrong = c.inconsistency(); !wrong.empty())
                    fault_ = "component " + engine().instanceName(i) + ": " + wrong;
        }
        if (cover >= 0) s.rest = false, s.covered = true;
        for (const auto& [name, value] : progress) {
            s.markNames.push_back(name);
            s.marks.push_back(value);
            s.progress += value ? '1' : '0';
        }
        key += s.progress;
        s.id = hashed(key);
    }

    // Explores the nodes of the round until none is left.
    void work() {
        for (;;) {
            std::size_t k = shared_.next++;
            if (k >= shared_.round.size()) return;
            Node& node = shared_.nodes[static_cast<std::size_t>(shared_.round[k])];
            fault_.clear();
            explore(node);
            node.fault = fault_;
        }
    }

    // Every control a player can tap now, each one move; and every lock that
    // can be solved from here, its taps as one move.
    std::vector<Move> moves() {
        std::vector<Move> out;
        for (int o : engine().controlsOnTop()) out.push_back({{o}, -1});
        for (const SceneFacts::Asked& a : facts_.asked) {
            if (!a.has(Call::AnswerSteps)) continue;
            std::vector<std::string_view> steps = engine().instance(a.instance).answerSteps();
            if (steps.empty()) continue;
            std::vector<int> via = answerTaps(a.instance, steps);
            if (via.size() > 1) out.push_back({std::move(via), a.instance});
        }
        return out;
    }

    // The controls a lock's answer taps, as they are now; empty when one
    // cannot be tapped.
    // The lock's own controls stay where they are while it is pressed.
    std::vector<int> answerTaps(int i, const std::vector<std::string_view>& steps) {
        std::vector<int> via;
        for (std::string_view step : steps) {
            auto it = facts_.bound.find(engine().instanceName(i) + "." + std::string(step));
            int found = -1;
            if (it != facts_.bound.end())
                for (int o : it->second)
                    if (tappable(o)) found = o;
            if (found < 0) return {};
            via.push_back(found);
        }
        return via;
    }

    // With something held, only the taps that act on it: any other does what
    // it does with empty hands, and is tried from the place at rest.
    std::vector<Move> heldMoves() {
        std::vector<char> acts(facts_.scene->objects.size());
        for (const SceneFacts::Asked& a : facts_.asked) {
            if (!a.has(Call::AtRest)) continue;
            int i = a.instance;
            const Component& c = engine().instance(i);
            std::vector<std::string_view> steps;
            if (c.atRest()) continue;
            if (!c.heldSteps(steps)) return moves();
            for (std::string_view step : steps)
                if (auto it = facts_.bound.find(engine().instanceName(i) + "." + std::string(step));
                    it != facts_.bound.end())
                    for (int o : it->second) acts[static_cast<std::size_t>(o)] = 1;
        }
        std::vector<Move> out;
        for (int o : engine().controlsOnTop())
            if (acts[static_cast<std::size_t>(o)]) out.push_back({{o}, -1});
        return out;
    }

private:
    // A screen found and not yet explored from.
    struct Open {
        int screen;
        Hash128 id;
        std::shared_ptr<const Engine::Snapshot> snapshot;
        int depth;  // screens not at rest since the last at rest
        bool rest;
    };

    // Runs a move (its taps, time between them) from the state restored now.
    // A save while time runs is told by the tap that started it, or by BLAME:
    // the tap whose chain was waiting when this one came.
    bool play(Node& node, const std::vector<int>& via, std::vector<Waiting>* waiting = nullptr, int blame = -1) {
        for (std::size_t k = 0; k < via.size(); ++k) {
            int control = via[k];
            if (!tap(control)) return false;
            std::uint64_t before = store_.writes();
            if (!(waiting ? settleNoting(*waiting, k + 1) : settle()))
                cut(node, "a chain still ran ten minutes after a tap on " + facts_.scene->objects[control].name);
            // Saves happen in tap steps only: a continue then starts from a
            // moment the search has a screen for, never from inside a chain.
            if (store_.writes() != before) timedSaves_.insert(blame >= 0 ? blame : control);
        }
        return true;
    }

    void cut(Node& node, std::string why) {
        if (node.cuts.size() < kCutsTold) node.cuts.push_back(std::move(why));
        ++node.cutCount;
    }

    static int encode(Node& node, const Move& m) {
        if (m.via.size() == 1 && m.answer < 0 && !m.timed) return m.via[0];
        node.multi.push_back(m);
        return -1 - static_cast<int>(node.multi.size() - 1);
    }

    // Where a move from screen `here` has led: into other progress (an exit
    // to an arrival of another node), to a screen seen before, or to a new
    // one, which is queued.
    void land(Node& node, int here, int depth, const Move& m, State& s, std::deque<Open>& queue) {
        if (s.progress != node.progress) return exitTo(node, here, encode(node, m), s, false);
        auto [it, fresh] = node.seen.emplace(s.id, static_cast<int>(node.screens.size()));
        if (!fresh) {
            node.edges.push_back({here, it->second, encode(node, m)});
            return;
        }
        if (!s.rest && depth + 1 >= kProbeDepth) {
            node.seen.erase(it);
            cut(node, "screens lie more than " + std::to_string(kProbeDepth) + " taps deep over a place at rest");
            return;
        }
        int id = static_cast<int>(node.screens.size());
        int move = encode(node, m);
        node.screens.push_back({node.index, here, move, s.closed, s.seen});
        node.edges.push_back({here, id, move});
        if (engine().isVisible(facts_.ending)) node.endings.push_back(id);
        // Explored on, also past the ending: its last screen leads back to the title.
        queue.push_back({id, s.id, engine().snapshot(), s.rest ? 0 : depth + 1, s.rest});
    }

    // A move from screen `here` (every screen, for a restart) onto the
    // screen `s` of an arrival, in other progress or, for a restart, in any.
    void exitTo(Node& node, int here, int move, State& s, bool restart) {
        {
            bool givesUp = std::any_of(node.saved.begin(), node.saved.end(),
                                       [&](const auto& kv) { return kv.second && !store_.load(kv.first); });
            Exit x{here, move, givesUp, -1};
            x.restart = restart;
            // Arrivals known before the round need no snapshot: nodes' arrival
            // indexes change only between rounds.
            if (auto known = shared_.index.find(s.progress); known != shared_.index.end()) {
                const Node& to = shared_.nodes[static_cast<std::size_t>(known->second)];
                if (auto a = to.arrivalIndex.find(s.id); a != to.arrivalIndex.end())
                    x.to = known->second, x.arrival = a->second;
            }
            if (x.to < 0) {
                auto [it, fresh] = node.outIndex.emplace(s.id, static_cast<int>(node.out.size()));
                if (fresh)
                    node.out.push_back({s.progress, s.id, engine().snapshot(), store_.keys(), std::move(s.marks),
                                        std::move(s.hinted), here, move});
                x.out = it->second;
            }
            node.exits.push_back(std::move(x));
        }
    }

    // Every screen of a node's progress that the player reaches from the
    // arrivals not yet explored: the places at rest and the screens that
    // cover the canvas (a panel, an item's view, the menu), these up to
    // kProbeDepth taps deep. An item taken in hand at a place is tried at
    // once on what can be tapped there, and kept only if it makes progress
    // or opens a screen: walking with it held is the same as walking first.
    void explore(Node& node) {
        useSaved(node.saved);
        for (Arrival& a : node.arrivals) {
            if (a.screen >= 0 || !a.snapshot) continue;  // explored, or left unsearched
            engine().restore(*a.snapshot);
            a.snapshot.reset();
            State s = now();
            if (auto it = node.seen.find(s.id); it != node.seen.end()) {
                a.screen = it->second;  // an earlier arrival of this round led there
                continue;
            }
            a.screen = static_cast<int>(node.screens.size());
            node.seen.emplace(s.id, a.screen);
            node.screens.push_back({a.fromNode, a.fromScreen, a.move, s.closed, s.seen});
            if (engine().isVisible(facts_.ending)) node.endings.push_back(a.screen);
            std::deque<Open> queue;
            queue.push_back({a.screen, s.id, engine().snapshot(), s.rest ? 0 : 1, s.rest});
            restricted_ = a.restricted;
            bool searched = search(node, queue);
            restricted_ = false;
            if (!searched) return;
        }
        // A player may close the app anywhere and open it again: from every
        // screen of a state whose progress was saved, the title comes back
        // with that progress to continue from. Where nothing was saved it
        // would be a new game, which is no way out.
        if (!node.restarted && !node.saved.empty()) {
            node.restarted = true;
            std::shared_ptr<const Engine::Snapshot> title = restarted(node);
            if (!fault_.empty()) return;
            engine().restore(*title);
            useSaved(node.saved);
            State s = now();
            if (!fault_.empty()) return;
            exitTo(node, -1, 0, s, true);
        }
    }

    // Explores the queued screens and those they lead to; false on a fault.
    bool search(Node& node, std::deque<Open>& queue) {
        // Screens come to by a way no script takes (a tap while a chain
        // waits, the app sent away and back) are landed on only once the
        // taps at rest have found all they find: a screen is explored from
        // the snapshot it is first found with, and one found so might hold
        // what its key does not show, which a road of taps would not meet.
        struct Later {
            int here, depth;
            Move move;
            std::shared_ptr<const Engine::Snapshot> snapshot;
        };
        std::vector<Later> later;
        auto landLater = [&](int here, int depth, Move move, State& s) {
            if (s.progress == node.progress && !node.seen.count(s.id))
                later.push_back({here, depth, std::move(move), engine().snapshot()});
            else
                land(node, here, depth, move, s, queue);
        };
        for (;;) {
            if (queue.empty()) {
                if (later.empty()) return true;
                std::vector<Later> now_;
                now_.swap(later);
                for (Later& l : now_) {
                    engine().restore(*l.snapshot);
                    useSaved(node.saved);
                    State s = now();
                    land(node, l.here, l.depth, l.move, s, queue);
                }
                continue;
            }
            Open p = std::move(queue.front());
            queue.pop_front();
            int here = p.screen;
            engine().restore(*p.snapshot);
            struct Held {
                std::shared_ptr<const Engine::Snapshot> snapshot;
                Move move;
            };
            std::vector<Held> held;
            ByKey<char> inHand;  // what is held, as met from this screen
            // The app sent to the background and brought back: what the game
            // does then is a way of its own, where it changes the screen.
            if (!restricted_) {
                useSaved(node.saved);
                engine().setPaused(true);
                engine().setPaused(false);
                std::uint64_t writes = store_.writes();
                if (!settle()) cut(node, "a chain still ran ten minutes after the app came back");
                if (store_.writes() != writes) timedSaves_.insert(-1);
                State after = now();
                if (!fault_.empty()) return faulted(node, here, {});
                if (after.id != p.id) landLater(here, p.depth, Move{{}, -1, true}, after);
                engine().restore(*p.snapshot);
            }
            std::vector<Waiting> waiting;
            std::vector<int> before;
            if (restricted_) before = engine().controlsOnTop(), std::sort(before.begin(), before.end());
            for (Move& m : moves()) {
                // A lock's button on its own changes only the symbols it
                // shows, which no state holds; its answer is a move of its own.
                if (restricted_ && m.answer < 0 && m.via.size() == 1 &&
                    facts_.lockControl[static_cast<std::size_t>(m.via[0])])
                    continue;
                engine().restore(*p.snapshot);
                useSaved(node.saved);
                waiting.clear();
                bool played = play(node, m.via, facts_.chainTaps && !restricted_ ? &waiting : nullptr);
                if (!fault_.empty()) return faulted(node, here, m.via);
                if (!played) continue;
                State& s = moved_;
                now(s);
                if (!fault_.empty()) return faulted(node, here, m.via);
                if (restricted_ && m.answer >= 0 && s.progress == node.progress && !opensMore(before)) continue;
                if (!s.rest && !s.covered && s.progress == node.progress && !node.seen.count(s.id)) {
                    if (inHand.emplace(s.id, 1).second) held.push_back({engine().snapshot(), m});
                } else {
                    land(node, here, p.depth, m, s, queue);
                }
                // Every control on top while a chain the move started waits,
                // tapped then; time then runs on to rest.
                for (const Waiting& w : waiting) {
                    engine().restore(*w.snapshot);
                    for (int control : engine().controlsOnTop()) {
                        engine().restore(*w.snapshot);
                        replaceStore(w.saved);
                        Move during{{m.via.begin(), m.via.begin() + static_cast<std::ptrdiff_t>(w.taps)}, -1, true};
                        during.via.push_back(control);
                        bool tapped = play(node, {control}, nullptr, m.via[w.taps - 1]);
                        if (!fault_.empty()) return faulted(node, here, during.via);
                        if (!tapped) continue;
                        State t = now();
                        if (!fault_.empty()) return faulted(node, here, during.via);
                        landLater(here, p.depth, std::move(during), t);
                    }
                }
            }
            // Taking up a second item that keeps the first in hand is tried
            // the same way, and so on while what is held is new.
            for (std::size_t h = 0; h < held.size(); ++h) {
                std::shared_ptr<const Engine::Snapshot> snapshot = held[h].snapshot;
                const Move first = held[h].move;
                engine().restore(*snapshot);
                for (const Move& then : heldMoves()) {
                    engine().restore(*snapshot);
                    useSaved(node.saved);
                    Move longer{first.via, -1};
                    longer.via.insert(longer.via.end(), then.via.begin(), then.via.end());
                    bool played = play(node, then.via);
                    if (!fault_.empty()) return faulted(node, here, longer.via);
                    if (!played) continue;
                    State s = now();
                    if (!fault_.empty()) return faulted(node, here, longer.via);
                    if (s.progress == node.progress && !s.rest && !s.covered) {  // still in hand
                        if (!restricted_ && !node.seen.count(s.id) && inHand.emplace(s.id, 1).second)
                            held.push_back({engine().snapshot(), std::move(longer)});
                        continue;
                    }
                    land(node, here, p.depth, longer, s, queue);
                }
            }
        }
        return true;
    }

    // The store as a node's saved keys say; the same map again costs
    // nothing while nothing was written since.
    void useSaved(const std::map<std::string, bool>& saved) {
        if (&saved == storeHolds_ && store_.writes() == storeWrites_) return;
        store_.replace(saved);
        storeHolds_ = &saved, storeWrites_ = store_.writes();
    }
    void replaceStore(const std::map<std::string, bool>& saved) {
        store_.replace(saved);
        storeHolds_ = nullptr;
    }

    // Whether a control can be tapped now that could not be before: an
    // answer that shows what it guarded (an item in a box, a door).
    bool opensMore(const std::vector<int>& before) {
        for (int o : engine().controlsOnTop())
            if (!std::binary_search(before.begin(), before.end(), o)) return true;
        return false;
    }

    // Where the fault came: the screen explored and the taps from it.
    bool faulted(Node& node, int screen, const std::vector<int>& via) {
        node.faultScreen = screen;
        node.faultVia = via;
        return false;
    }

    const SceneFacts& facts_;
    Shared& shared_;
    MemoryStore store_;
    std::unique_ptr<Session> session_;
    std::string fault_;
    std::vector<char> tapped_;
    std::set<int> unnamed_, timedSaves_;
    const std::map<std::string, bool>* storeHolds_ = nullptr;  // what the store was last made to hold
    std::uint64_t storeWrites_ = 0;
    State moved_;                                              // the state after a move, its buffers kept
    std::vector<std::pair<std::string_view, bool>> progress_;  // scratch for now()
    // The lesser proof's search of the continue after closing the app: a
    // lock shown closed again there, though what it gave is saved, would be
    // opened again in every combination with the others, and the screens
    // grow past counting. What that search is for is to find a way on from
    // the continue (to the ending, a clue, the progress the help points to),
    // and a way found without those answers is a way all the same; so is one
    // found without the app sent away, taps inside a chain, a lock's button
    // tapped on its own or a third thing taken up with two in hand, which
    // it leaves to the search of the first arrival. Every
    // screen it finds has the same restart as the continue, so what it
    // misses can only make a screen look worse than it is, never better.
    bool restricted_ = false;
};

std::string joinedRoad(const std::vector<std::string>& road) {
    std::string s;
    for (const std::string& step : road) s += (s.empty() ? "" : " ") + step;
    return s.empty() ? "(the title)" : s;
}

// A move of many taps (or a timed one) by its code; null for one control's tap.
const Move* many(const Node& node, int move) {
    return move >= 0 ? nullptr : &node.multi[static_cast<std::size_t>(-1 - move)];
}

// A move by what it taps: its controls, or the lock whose answer it is.
Move decoded(const Node& node, int move) {
    if (const Move* m = many(node, move)) return *m;
    return {{move}, -1};
}

// Runs fn(0) .. fn(count - 1) on up to JOBS threads.
template <typename Fn>
void inParallel(std::size_t count, unsigned jobs, Fn fn) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k; (k = next++) < count;) fn(k);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < jobs && t < count; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
}

// The taps by which the search itself first came to a screen: each screen
// was first found from one before it, back to the title.
std::vector<Move> searchRoad(const std::deque<Node>& nodes, int n, int s) {
    std::vector<Move> road;
    for (;;) {
        const ScreenInfo& i = nodes[static_cast<std::size_t>(n)].screens[static_cast<std::size_t>(s)];
        if (i.parentNode < 0) break;
        road.push_back(decoded(nodes[static_cast<std::size_t>(i.parentNode)], i.parentMove));
        n = i.parentNode, s = i.parentScreen;
    }
    std::reverse(road.begin(), road.end());
    return road;
}

std::vector<std::string> names(const SceneFacts& facts, const std::vector<Move>& road) {
    std::vector<std::string> out;
    for (const Move& m : road)
        for (int o : m.via) out.push_back(facts.scene->objects[static_cast<std::size_t>(o)].name);
    return out;
}

// Every screen of every state of progress as one graph: the fewest taps to
// each screen from the title, the screens that can still finish, the roads.
class Report {
public:
    Report(const SceneFacts& facts, const std::deque<Node>& nodes, std::vector<std::string> markNames, unsigned jobs)
        : facts_(facts), nodes_(nodes), markNames_(std::move(markNames)), jobs_(jobs) {
        base_.assign(nodes_.size() + 1, 0);
        for (std::size_t n = 0; n < nodes_.size(); ++n) base_[n + 1] = base_[n] + int(nodes_[n].screens.size());
        node_.resize(static_cast<std::size_t>(base_.back()));
        for (std::size_t n = 0; n < nodes_.size(); ++n)
            std::fill(node_.begin() + base_[n], node_.begin() + base_[n + 1], int(n));
        // Every arc, grouped by the screen it leaves, in the order found: counted
        // first, then placed.
        first_.assign(node_.size() + 1, 0);
        forEachArc([&](const Arc& a) { ++first_[static_cast<std::size_t>(a.from) + 1]; });
        for (std::size_t s = 0; s < node_.size(); ++s) first_[s + 1] += first_[s];
        arcs_.resize(static_cast<std::size_t>(first_.back()));
        std::vector<int> at(first_.begin(), first_.end() - 1);
        forEachArc([&](const Arc& a) { arcs_[static_cast<std::size_t>(at[static_cast<std::size_t>(a.from)]++)] = a; });
    }

    void fill(SolveReport& r, const std::vector<char>& tapped) {
        shortestRoads();
        r.progressStates = nodes_.size();
        r.states = node_.size();
        for (std::size_t g = 0; g < node_.size(); ++g) r.states -= info(int(g)).unsearched;
        for (const Node& n : nodes_) r.transitions += n.exits.size();

        std::vector<char> endings(node_.size());
        int best = -1;
        for (std::size_t n = 0; n < nodes_.size(); ++n)
            for (int e : nodes_[n].endings) {
                int s = base_[n] + e;
                endings[static_cast<std::size_t>(s)] = 1;
                if (dist_[static_cast<std::size_t>(s)] >= 0 &&
                    (best < 0 || dist_[static_cast<std::size_t>(s)] < dist_[static_cast<std::size_t>(best)]))
                    best = s;
            }
        r.endingReached = best >= 0;
        if (best >= 0) {
            road_ = roadTo(best);
            r.road = names(facts_, road_);
            r.shortestTaps = static_cast<int>(r.road.size());
        }

        // A screen can still finish the game when it leads to an ending
        // without giving up saved progress.
        intoArcs();
        finishes_ = reaching(endings);
        r.endingOnlyWithinChains = !r.endingReached && !finishes_.empty() && finishes_[0];
        std::vector<int> dead;
        for (std::size_t s = 0; s < node_.size(); ++s)
            if (!finishes_[s]) dead.push_back(int(s));
        r.deadEndCount = dead.size();
        byDistance(dead);
        for (std::size_t k = 0; k < dead.size() && k < 5; ++k) r.deadEnds.push_back(names(facts_, roadTo(dead[k])));

        for (int o : facts_.controls)
            if (!tapped[static_cast<std::size_t>(o)]) r.unreachedControls.push_back(facts_.scene->objects[o].name);

        std::map<std::string, std::size_t> markIndex;
        for (std::size_t m = 0; m < markNames_.size(); ++m) markIndex[markNames_[m]] = m;
        for (std::size_t m = 0; m < markNames_.size(); ++m) {
            bool made = std::any_of(nodes_.begin(), nodes_.end(), [&](const Node& n) { return n.marks[m]; });
            if (!made) r.unreachedProgress.push_back(markNames_[m]);
        }

        // The help must point to progress that can still be made from where
        // it is asked (a dead end is told as one already).
        std::map<std::string, std::vector<char>> possible;  // by the progress pointed to: where it can be made
        for (const Node& n : nodes_)
            if (!n.hinted.empty() && n.endings.empty() && markIndex.count(n.hinted)) possible[n.hinted];
        std::vector<std::pair<const std::string, std::vector<char>>*> toWork;
        for (auto& p : possible) toWork.push_back(&p);
        inParallel(toWork.size(), jobs_, [&](std::size_t k) {
            std::size_t mark = markIndex.at(toWork[k]->first);
            std::vector<char> made(node_.size());
            for (std::size_t s = 0; s < node_.size(); ++s)
                made[s] = nodes_[static_cast<std::size_t>(node_[s])].marks[mark];
            toWork[k]->second = reaching(made);
        });
        std::vector<int> falseHints;
        for (std::size_t n = 0; n < nodes_.size(); ++n) {
            const std::string& m = nodes_[n].hinted;
            if (m.empty() || !nodes_[n].endings.empty()) continue;
            auto found = markIndex.find(m);
            auto it = possible.find(m);
            for (int s = base_[n]; s < base_[n + 1]; ++s)
                if (finishes_[static_cast<std::size_t>(s)] &&
                    (found == markIndex.end() || !it->second[static_cast<std::size_t>(s)]))
                    falseHints.push_back(s);
        }
        r.falseHintCount = falseHints.size();
        byDistance(falseHints);
        for (std::size_t k = 0; k < falseHints.size() && k < 5; ++k) {
            std::vector<std::string> road = names(facts_, roadTo(falseHints[k]));
            road.push_back("(the help points to " + nodes_[static_cast<std::size_t>(node_[falseHints[k]])].hinted +
                           ")");
            r.falseHints.push_back(std::move(road));
        }

        // While a lock is closed, a screen that shows its clue must still be
        // reachable with the lock still closed (the solver knows every
        // answer; a player needs the clue to open it), without giving up
        // progress; unless the game can be finished without opening it by
        // its own controls: a lock whose box was emptied, shown closed again
        // after a continue, needs no clue.
        std::vector<char> ends(node_.size());
        for (std::size_t n = 0; n < nodes_.size(); ++n)
            for (int e : nodes_[n].endings) ends[static_cast<std::size_t>(base_[n] + e)] = 1;
        std::vector<std::vector<int>> lostOf(facts_.clues.size());
        inParallel(facts_.clues.size(), jobs_, [&](std::size_t k) {
            std::uint32_t bit = 1u << k;
            std::vector<char> closed(node_.size()), seen(node_.size());
            for (std::size_t g = 0; g < node_.size(); ++g) {
                const ScreenInfo& i = info(int(g));
                closed[g] = (i.closed & bit) != 0;
                seen[g] = closed[g] && (i.seen & bit);
            }
            std::vector<char> can = reaching(seen, &closed);
            const std::vector<int>& controls = facts_.clues[k].controls;
            std::vector<char> without = reaching(ends, nullptr, [&](const Arc& a) {
                if (!closed[static_cast<std::size_t>(a.from)] || closed[static_cast<std::size_t>(a.to)]) return false;
                Move m = decoded(nodes_[static_cast<std::size_t>(node_[static_cast<std::size_t>(a.from)])], a.move);
                return m.answer == facts_.clues[k].instance || std::any_of(m.via.begin(), m.via.end(), [&](int o) {
                           return std::find(controls.begin(), controls.end(), o) != controls.end();
                       });
            });
            for (std::size_t g = 0; g < node_.size(); ++g)
                if (closed[g] && !can[g] && !without[g]) lostOf[k].push_back(int(g));
        });
        for (std::size_t k = 0; k < facts_.clues.size(); ++k) {
            std::vector<int>& lost = lostOf[k];
            if (lost.empty()) continue;
            r.lostClueCount += lost.size();
            byDistance(lost);
            if (r.lostClues.size() < 5)
                r.lostClues.push_back(facts_.clues[k].lock + " (" + std::to_string(lost.size()) +
                                      " screens), first after: " + joinedRoad(names(facts_, roadTo(lost.front()))));
        }

        for (const Node& n : nodes_) {
            r.cutCount += n.cutCount;
            for (const std::string& c : n.cuts)
                if (r.cuts.size() < kCutsTold) r.cuts.push_back(c);
        }
        if (r.cutCount) r.complete = false;
    }

    // The shortest road to the ending, move by move.
    const std::vector<Move>& road() const { return road_; }

private:
    template <typename Fn>
    void forEachArc(Fn fn) const {
        for (std::size_t n = 0; n < nodes_.size(); ++n) {
            const Node& node = nodes_[n];
            auto taps = [&](int move) {
                const Move* m = many(node, move);
                return m ? static_cast<int>(m->via.size()) : 1;
            };
            auto timed = [&](int move) {
                const Move* m = many(node, move);
                return m && m->timed;
            };
            for (const Edge& e : node.edges)
                fn(Arc{base_[n] + e.from, base_[n] + e.to, e.move, taps(e.move), false, timed(e.move)});
            for (const Exit& x : node.exits) {
                if (x.toScreen < 0) continue;
                int to = base_[static_cast<std::size_t>(x.to)] + x.toScreen;
                if (!x.restart) {
                    fn(Arc{base_[n] + x.screen, to, x.move, taps(x.move), x.givesUp, timed(x.move)});
                } else {
                    for (int from = base_[n]; from < base_[n + 1]; ++from)
                        fn(Arc{from, to, x.move, taps(x.move), x.givesUp, true});
                }
            }
        }
    }

    const ScreenInfo& info(int g) const {
        const Node& n = nodes_[static_cast<std::size_t>(node_[static_cast<std::size_t>(g)])];
        return n.screens[static_cast<std::size_t>(g - base_[static_cast<std::size_t>(n.index)])];
    }

    struct Arc {
        int from, to, move;
        int taps;  // how many the move is
        bool givesUp;
        bool unplayable;  // a restart or a tap inside a chain on the way: never a step of a road
    };

    // The fewest taps from the title to each screen, and the arc that ends that road.
    void shortestRoads() {
        dist_.assign(node_.size(), -1);
        parent_.assign(node_.size(), -1);
        if (node_.empty()) return;
        using Item = std::pair<int, int>;  // taps, screen
        std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
        dist_[0] = 0;
        open.push({0, 0});
        while (!open.empty()) {
            auto [taps, s] = open.top();
            open.pop();
            if (taps != dist_[static_cast<std::size_t>(s)]) continue;
            for (int k = first_[static_cast<std::size_t>(s)]; k < first_[static_cast<std::size_t>(s) + 1]; ++k) {
                const Arc& a = arcs_[static_cast<std::size_t>(k)];
                if (a.unplayable) continue;
                int d = taps + a.taps;
                int& best = dist_[static_cast<std::size_t>(a.to)];
                if (best < 0 || d < best) {
                    best = d;
                    parent_[static_cast<std::size_t>(a.to)] = k;
                    open.push({d, a.to});
                }
            }
        }
    }

    std::vector<Move> roadTo(int s) const {
        std::vector<Move> road;
        for (int k = parent_[static_cast<std::size_t>(s)]; k >= 0; k = parent_[static_cast<std::size_t>(s)]) {
            const Arc& a = arcs_[static_cast<std::size_t>(k)];
            road.push_back(decoded(nodes_[static_cast<std::size_t>(node_[static_cast<std::size_t>(a.from)])], a.move));
            s = a.from;
        }
        std::reverse(road.begin(), road.end());
        return road;
    }

    void byDistance(std::vector<int>& screens) const {
        std::stable_sort(screens.begin(), screens.end(), [&](int a, int b) {
            return dist_[static_cast<std::size_t>(a)] < dist_[static_cast<std::size_t>(b)];
        });
    }

    // Screens from which a screen in `targets` can be reached without giving
    // up progress, through screens `within` only when given, by no arc
    // `skip` says to leave out. Read only (after intoArcs()), so that
    // several run side by side.
    template <typename Skip = bool (*)(const Arc&)>
    std::vector<char> reaching(
        const std::vector<char>& targets, const std::vector<char>* within = nullptr,
        Skip skip = [](const Arc&) { return false; }) const {
        std::vector<char> can = targets;
        std::vector<int> work;
        for (std::size_t s = 0; s < can.size(); ++s)
            if (can[s]) work.push_back(int(s));
        while (!work.empty()) {
            int to = work.back();
            work.pop_back();
            for (int k = intoFirst_[static_cast<std::size_t>(to)]; k < intoFirst_[static_cast<std::size_t>(to) + 1];
                 ++k) {
                const Arc& arc = arcs_[static_cast<std::size_t>(into_[static_cast<std::size_t>(k)])];
                int from = arc.from;
                if (within && !(*within)[static_cast<std::size_t>(from)]) continue;
                if (skip(arc)) continue;
                if (!can[static_cast<std::size_t>(from)]) can[static_cast<std::size_t>(from)] = 1, work.push_back(from);
            }
        }
        return can;
    }

    // The arcs by the screen they come to, leaving out those that give up progress.
    void intoArcs() {
        intoFirst_.assign(node_.size() + 1, 0);
        for (const Arc& a : arcs_)
            if (!a.givesUp) ++intoFirst_[static_cast<std::size_t>(a.to) + 1];
        for (std::size_t s = 0; s < node_.size(); ++s) intoFirst_[s + 1] += intoFirst_[s];
        into_.resize(static_cast<std::size_t>(intoFirst_.back()));
        std::vector<int> at(intoFirst_.begin(), intoFirst_.end() - 1);
        for (const Arc& a : arcs_)
            if (!a.givesUp)
                into_[static_cast<std::size_t>(at[static_cast<std::size_t>(a.to)]++)] = int(&a - arcs_.data());
    }

    const SceneFacts& facts_;
    const std::deque<Node>& nodes_;
    std::vector<std::string> markNames_;
    std::vector<int> base_;   // each node's first screen, as numbered in the graph
    std::vector<int> node_;   // each screen's node
    std::vector<Arc> arcs_;   // by the screen they leave
    std::vector<int> first_;  // each screen's first arc
    unsigned jobs_;
    std::vector<int> dist_, parent_;
    std::vector<char> finishes_;
    std::vector<Move> road_;
    std::vector<int> intoFirst_, into_;
};

// Replays taps by name and says what can be tapped after each: for finding
// out why the solver sees what it sees.
void trace(Worker& w, const SceneFacts& facts, const char* taps) {
    std::istringstream in(taps);
    std::string name;
    while (in >> name) {
        int o = w.engine().findObject(name);
        std::fprintf(stderr, "tap %s: %s\n", name.c_str(), o >= 0 && w.tap(o) ? "ok" : "NOT TAPPABLE");
        w.settle();
        std::string can, covering;
        for (int c : facts.controls)
            if (w.tappable(c)) can += " " + facts.scene->objects[c].name;
        for (int c : facts.covers)
            if (w.covering(c)) covering += " " + facts.scene->objects[c].name;
        std::fprintf(stderr, "  now tappable:%s  covers:%s rest=%d\n", can.c_str(), covering.c_str(), w.now().rest);
        if (!w.fault().empty()) std::fprintf(stderr, "  FAULT: %s\n", w.fault().c_str());
    }
}

// A wait of whole frames as a play script says it: round(S × 60) frames.
std::string waitLine(long frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", double(frames) / 60.0);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return "wait " + s + "\n";
}

// Plays the road again on a fresh engine, as `torii test` plays a script:
// whole frames of 1/60 s, each lock's answer tapped from the symbols it
// shows then. Writes the script; returns what went wrong, or "".
std::string playBack(Worker& w, const SceneFacts& facts, const std::vector<Move>& road, SolveReport& r) {
    const auto& objects = facts.scene->objects;
    std::string& script = r.roadScript;
    script = "# The shortest road the solver found, from the title to the ending\n";
    auto settled = [&](const std::string& after) -> std::string {
        long frames = w.settleInFrames();
        if (frames < 0) return "a chain still ran ten minutes " + after;
        script += waitLine(frames);
        return w.fault().empty() ? "" : "the game faulted " + after + ": " + w.fault();
    };
    if (std::string wrong = settled("after the start"); !wrong.empty()) return wrong;
    int taps = 0;
    for (const Move& m : road) {
        std::vector<int> via = m.via;
        if (m.answer >= 0) {
            std::vector<std::string_view> steps = w.engine().instance(m.answer).answerSteps();
            via = w.answerTaps(m.answer, steps);
            if (via.empty() && !steps.empty())
                return "the answer of " + w.engine().instanceName(m.answer) + " cannot be tapped after tap " +
                       std::to_string(taps);
        }
        for (int o : via) {
            ++taps;
            const std::string& name = objects[static_cast<std::size_t>(o)].name;
            if (!w.tappable(o) || !w.tap(o)) return "tap " + std::to_string(taps) + " (" + name + ") reaches nothing";
            script += "tap " + name + "\n";
            if (std::string wrong = settled("after tap " + std::to_string(taps)); !wrong.empty()) return wrong;
        }
    }
    r.shortestTaps = taps;
    if (!w.engine().isVisible(facts.ending)) return "played again, it ends before the ending";
    return "";
}

}  // namespace

SolveReport solve(std::shared_ptr<const SceneDesc> scene, const SolveOptions& options) {
    SolveReport r;
    r.chainTaps = options.chainTaps;
    SceneFacts facts;
    facts.scene = scene;
    facts.registry = options.registry ? options.registry : &gameRegistry();
    facts.consistency = options.consistency;
    facts.chainTaps = options.chainTaps;
    for (std::size_t o = 0; o < scene->objects.size(); ++o) {
        const ObjectDesc& d = scene->objects[o];
        if (d.isControl || d.slider) facts.controls.push_back(static_cast<int>(o));
        for (const StepRef& s : d.control) facts.bound[s.component + "." + s.step].push_back(int(o));
        if ((d.blocksTaps || d.isControl) && d.w >= kCanvasWidth && d.h >= kCanvasHeight)
            facts.covers.push_back(static_cast<int>(o));
        if (d.name == scene->ending) facts.ending = static_cast<int>(o);
    }
    if (facts.ending < 0) {
        r.problem = "the scene names no 'ending' object, so there is nothing to reach";
        return r;
    }
    Shared shared;
    unsigned jobs = options.jobs ? options.jobs : std::min(16u, static_cast<unsigned>(usableCores()));
    std::vector<std::unique_ptr<Worker>> workers;
    for (unsigned k = 0; k < jobs; ++k) workers.push_back(std::make_unique<Worker>(facts, shared));
    for (const ClueDesc& c : scene->clues) {
        int instance = workers.front()->engine().findInstance(c.lock);
        SceneFacts::Clue clue{c.lock, instance, {}, {}};
        for (const auto& [step, bound] : facts.bound)
            if (step.rfind(c.lock + ".", 0) == 0) clue.controls.insert(clue.controls.end(), bound.begin(), bound.end());
        for (const std::string& name : c.objects)
            for (std::size_t o = 0; o < scene->objects.size(); ++o)
                if (scene->objects[o].name == name) clue.objects.push_back(int(o));
        if (instance >= 0) facts.clues.push_back(std::move(clue));
    }
    if (facts.clues.size() > 32) {
        r.problem = "the scene names clues for more than 32 locks";
        return r;
    }
    facts.clueOf.assign(workers.front()->engine().instanceCount(), -1);
    for (std::size_t i = 0; i < workers.front()->engine().instanceCount(); ++i) {
        const ComponentType& t = workers.front()->engine().instanceType(int(i));
        if (std::any_of(std::begin(SceneFacts::kAsked), std::end(SceneFacts::kAsked), [&](Call c) { return t.has(c); }))
            facts.asked.push_back({int(i), &t});
    }
    facts.lockControl.assign(scene->objects.size(), 0);
    for (const SceneFacts::Clue& c : facts.clues)
        for (int o : c.controls) facts.lockControl[static_cast<std::size_t>(o)] = 1;
    for (const SceneFacts::Clue& c : facts.clues)  // a button that shows a clue (the frog that hops) is one to tap
        for (int o : c.objects) facts.lockControl[static_cast<std::size_t>(o)] = 0;
    for (std::size_t k = 0; k < facts.clues.size(); ++k)
        facts.clueOf[static_cast<std::size_t>(facts.clues[k].instance)] = int(k);
    Worker& first = *workers.front();
    bool settled = first.settle();
    if (!first.fault().empty() || !settled) {
        r.problem = settled ? "the game faulted: " + first.fault() : "the title's chain still runs after ten minutes";
        return r;
    }
    if (const char* taps = std::getenv("TORII_SOLVE_TRACE")) {
        trace(first, facts, taps);
        return r;
    }
    State start = first.now();
    std::vector<std::string> markNames(start.markNames.begin(), start.markNames.end());
    {
        Node title;
        title.progress = start.progress;
        title.marks = start.marks;
        title.hinted = start.hinted;
        title.saved = first.store().keys();
        title.arrivals.push_back({first.engine().snapshot(), -1, -1, -1, 0});
        title.arrivalIndex.emplace(start.id, 0);
        shared.index.emplace(title.progress, 0);
        shared.nodes.push_back(std::move(title));
    }

    std::vector<int> pending{0};
    while (!pending.empty()) {
        shared.round = pending;
        shared.next = 0;
        std::vector<std::thread> threads;
        std::size_t helpers = std::min(workers.size(), shared.round.size());
        for (std::size_t k = 1; k < helpers; ++k) threads.emplace_back([&w = *workers[k]] { w.work(); });
        first.work();
        for (std::thread& t : threads) t.join();
        // What the round found, merged in the order of the nodes it was found from.
        std::set<int> again;
        for (int n : shared.round) {
            Node& node = shared.nodes[static_cast<std::size_t>(n)];
            if (!node.fault.empty()) {
                r.problem =
                    "the game faulted: " + node.fault + " (exploring the state of progress " + std::to_string(n) + ")";
                // The road the search itself took there, tap for tap, so that
                // TORII_SOLVE_TRACE plays it again.
                r.road = names(facts, searchRoad(shared.nodes, n, node.faultScreen));
                for (int o : node.faultVia) r.road.push_back(scene->objects[static_cast<std::size_t>(o)].name);
                return r;
            }
            std::vector<std::pair<int, int>> placed(node.out.size(), {-1, -1});
            for (std::size_t i = 0; i < node.out.size(); ++i) {
                Outgoing& o = node.out[i];
                int to;
                if (auto it = shared.index.find(o.progress); it != shared.index.end()) {
                    to = it->second;
                } else if (shared.nodes.size() >= options.maxStates) {
                    r.complete = false;
                    continue;
                } else {
                    to = static_cast<int>(shared.nodes.size());
                    Node fresh;
                    fresh.progress = o.progress;
                    fresh.marks = std::move(o.marks);
                    fresh.hinted = std::move(o.hinted);
                    fresh.saved = std::move(o.saved);
                    fresh.index = to;
                    shared.index.emplace(o.progress, to);
                    shared.nodes.push_back(std::move(fresh));
                }
                Node& target = shared.nodes[static_cast<std::size_t>(to)];
                // The lesser proof searches the first arrival, the title a
                // restart comes back to and all it leads to (the continue,
                // which judges every arrival left unsearched), and every
                // arrival where nothing is saved, since there a restart is a
                // new game and no way out.
                bool first = target.arrivals.empty();
                bool searched =
                    options.everyArrival || first || o.screen < 0 || node.startsAgain || target.saved.empty();
                bool restricted = !options.everyArrival && !first && node.startsAgain;
                auto [a, isNew] = target.arrivalIndex.emplace(o.key, static_cast<int>(target.arrivals.size()));
                if (Arrival* known = isNew ? nullptr : &target.arrivals[static_cast<std::size_t>(a->second)];
                    known && searched && known->screen < 0 && !known->snapshot && !target.seen.count(o.key)) {
                    // Left unsearched when it was first come to, and now come
                    // to by a way that is searched.
                    known->snapshot = std::move(o.snapshot), again.insert(to);
                    known->restricted = restricted;
                }
                if (isNew) {
                    // A screen first come to by a restart has no road a script could play.
                    Arrival arrival{nullptr, -1, o.screen < 0 ? -1 : n, o.screen, o.move, o.key};
                    if (auto s = target.seen.find(o.key); s != target.seen.end())
                        arrival.screen = s->second;
                    else if (searched)
                        arrival.snapshot = std::move(o.snapshot), again.insert(to);
                    arrival.restricted = restricted;
                    target.arrivals.push_back(std::move(arrival));
                }
                placed[i] = {to, a->second};
            }
            for (std::size_t k = node.exitsMerged; k < node.exits.size(); ++k) {
                Exit& x = node.exits[k];
                if (x.out >= 0) std::tie(x.to, x.arrival) = placed[static_cast<std::size_t>(x.out)], x.out = -1;
                if (x.restart && x.to >= 0) shared.nodes[static_cast<std::size_t>(x.to)].startsAgain = true;
            }
            node.exitsMerged = node.exits.size();
            std::vector<Outgoing>().swap(node.out);
            ByKey<int>().swap(node.outIndex);
        }
        pending.assign(again.begin(), again.end());
        // How the search grows, round by round: for telling where it goes.
        if (std::getenv("TORII_SOLVE_ROUNDS")) {
            std::size_t screens = 0, arrivals = 0, edges = 0;
            for (const Node& n : shared.nodes)
                screens += n.screens.size(), arrivals += n.arrivals.size(), edges += n.edges.size();
            std::fprintf(stderr, "round: %zu nodes, %zu screens, %zu arrivals, %zu edges, next %zu\n",
                         shared.nodes.size(), screens, arrivals, edges, pending.size());
        }
    }
    // Every move leads to a screen known now, but for those past the bound.
    // An arrival the lesser proof left unsearched becomes a screen of its
    // own, which stands for all it would have found: any lock may be closed
    // there, no clue shows, and its one way on is the restart every screen
    // of its progress has (none is left unsearched where nothing was saved),
    // so it is judged by the continue after it, which was searched.
    std::uint32_t everyLock = facts.clues.size() >= 32 ? ~0u : (1u << facts.clues.size()) - 1;
    for (Node& node : shared.nodes)
        for (Arrival& arrival : node.arrivals)
            if (arrival.screen >= 0) {
                continue;
            } else if (auto it = node.seen.find(arrival.key); it != node.seen.end()) {
                arrival.screen = it->second;  // found by a search after it arrived
            } else {
                arrival.screen = static_cast<int>(node.screens.size());
                node.screens.push_back({arrival.fromNode, arrival.fromScreen, arrival.move, everyLock, 0, true});
                ++r.unsearchedArrivals;
            }
    for (Node& node : shared.nodes)
        for (Exit& x : node.exits)
            if (x.to >= 0)
                x.toScreen =
                    shared.nodes[static_cast<std::size_t>(x.to)].arrivals[static_cast<std::size_t>(x.arrival)].screen;

    std::vector<char> tapped(scene->objects.size());
    for (const auto& w : workers)
        for (std::size_t o = 0; o < tapped.size(); ++o) tapped[o] = tapped[o] || w->tapped()[o];
    std::set<int> unnamed;
    for (const auto& w : workers) unnamed.insert(w->unnamed().begin(), w->unnamed().end());
    for (int i : unnamed) r.locksWithoutClue.push_back(first.engine().instanceName(i));
    std::set<int> timedSaves;
    for (const auto& w : workers) timedSaves.insert(w->timedSaves().begin(), w->timedSaves().end());
    for (int o : timedSaves)
        r.timedSaves.push_back(o < 0 ? "(the app coming back)" : scene->objects[static_cast<std::size_t>(o)].name);
    Report report(facts, shared.nodes, std::move(markNames), jobs);
    report.fill(r, tapped);
    if (r.endingReached) {
        Worker player(facts, shared);
        if (std::string wrong = playBack(player, facts, report.road(), r); !wrong.empty())
            r.problem = "the shortest road does not play again: " + wrong;
    }
    return r;
}

std::string describe(const SolveReport& r) {
    std::ostringstream out;
    out << r.states << " screens in " << r.progressStates << " states of progress, " << r.transitions
        << " moves between them" << (r.complete ? "" : " (stopped at the bound)") << "\n";
    if (!r.problem.empty()) {
        out << "problem: " << r.problem << "\n";
        if (!r.road.empty()) out << "  after: " << joinedRoad(r.road) << "\n";
        return out.str();
    }
    if (!r.chainTaps) out << "NOT TRIED: taps while a chain waits for its next step (asked not to)\n";
    if (r.unsearchedArrivals) {
        out << "NOT SEARCHED: " << r.unsearchedArrivals
            << " screens arrived on by a move into progress (searched: the first arrival of each state of progress, "
               "the continue after closing the app, every arrival where nothing is saved);\n"
               "  each is judged, with all it leads to, by closing the app and continuing (the ending, the clues, "
               "the help);\n"
               "  progress made only from them, and faults on the screens they lead to, are not proved\n";
    }
    if (r.cutCount) {
        out << "INCOMPLETE: the search stopped short " << r.cutCount << " times, so this proves nothing; the first:\n";
        for (const std::string& c : r.cuts) out << "  " << c << "\n";
    }
    if (r.endingReached)
        out << "ending: reached in " << r.shortestTaps << " taps at the least\n";
    else if (r.endingOnlyWithinChains)
        out << "ending: NOT reachable by taps and whole waits, only by a way no script takes (a tap while a chain "
               "waits, the app sent away and back)\n";
    else
        out << "ending: NOT reachable\n";
    if (r.deadEndCount == 0) {
        out << "dead ends: none\n";
    } else {
        out << "dead ends: " << r.deadEndCount << " screens from which the ending cannot be reached; the first:\n";
        for (const auto& road : r.deadEnds) out << "  " << joinedRoad(road) << "\n";
    }
    out << "controls never tappable: " << (r.unreachedControls.empty() ? "none" : joinedRoad(r.unreachedControls))
        << "\n";
    out << "clues: "
        << (r.lostClueCount == 0 ? "one can still be seen wherever a lock is closed"
                                 : std::to_string(r.lostClueCount) + " screens where a closed lock's clue is lost:")
        << "\n";
    for (const std::string& c : r.lostClues) out << "  " << c << "\n";
    if (!r.timedSaves.empty())
        out << "saved by a timed step, not by a tap, after: " << joinedRoad(r.timedSaves) << "\n";
    if (!r.locksWithoutClue.empty())
        out << "locks the scene names no clue for: " << joinedRoad(r.locksWithoutClue) << "\n";
    out << "progress never made: " << (r.unreachedProgress.empty() ? "none" : joinedRoad(r.unreachedProgress)) << "\n";
    if (r.falseHintCount == 0) {
        out << "hints: true in every state\n";
    } else {
        out << "hints: " << r.falseHintCount << " screens where the help points to progress not possible; the first:\n";
        for (const auto& road : r.falseHints) out << "  " << joinedRoad(road) << "\n";
    }
    return out.str();
}

}  // namespace torii
