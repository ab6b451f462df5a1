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
// The states of progress are explored in rounds, side by side, one engine to
// a thread, each from a snapshot of the engine taken when the state was first
// found; snapshots move freely between engines of one scene. The states found
// in a round are numbered after it, in the order of the states they were
// found from, so that every run finds the same states whatever the threads
// did. The shortest road is worked out from the moves found, once all are
// known.
#include "hosts/headless/solver.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <queue>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "engine/memory_store.h"
#include "hosts/common/session.h"
#include "hosts/headless/taps.h"

namespace torii {

namespace {

constexpr Ticks kSettleLimit = 600 * kTicksPerSecond;  // a chain longer than ten minutes never ends
constexpr int kProbeDepth = 8;                         // taps from a state at rest through panels and a held item

// A move out of a state of progress, from one of its screens.
struct Exit {
    int screen, to;
    bool givesUp;          // a saved key is lost on the way: starting over is no way out
    std::vector<int> via;  // the controls tapped from the entry
    std::string progress;  // where it leads, until the round is over and `to` is known
};

// A state of progress first met while exploring another: its entry.
struct Found {
    std::string progress;
    std::shared_ptr<const Engine::Snapshot> snapshot;
    std::map<std::string, bool> saved;
    std::vector<char> marks;
    std::string hinted;
    int from;
    std::vector<int> road;
};

// One state of progress: the saved keys and the marks of progress. Every
// place and screen the player reaches without making progress belongs to it.
// Written by the one worker that explores it.
struct Node {
    std::shared_ptr<const Engine::Snapshot> snapshot;  // the entry, until explored
    std::map<std::string, bool> saved;
    std::vector<char> marks;
    std::string hinted;
    std::string progress;
    // How it was first reached, the way its entry was made: the state of
    // progress before (-1 for the title) and the taps from that one's entry.
    int index = 0, from = -1;
    std::vector<int> fromRoad;
    // Each screen's taps from the entry, which screens lead to which, the
    // moves out of this state and the screens that show the ending.
    std::vector<std::vector<int>> screens;
    std::vector<std::vector<int>> into;
    std::vector<Exit> exits;
    std::vector<int> endings;
    std::vector<Found> found;  // states of progress unknown when its round began
    std::string fault;
    std::vector<int> faultRoad;  // the taps from its entry to the fault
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
};

// The states of progress found, and the round being explored. Nodes and
// index change only between rounds.
struct Shared {
    std::deque<Node> nodes;  // references stay valid as it grows
    std::unordered_map<std::string, int> index;
    std::vector<int> round;
    std::atomic<std::size_t> next{0};  // the round's next node to take
};

// A state as it is now: its key, its progress, where the walls stand.
struct State {
    std::string key, progress, place;
    std::vector<char> marks;
    std::vector<std::string_view> markNames;
    std::string hinted;
    bool rest = true;
    bool covered = false;  // a screen lies over the whole canvas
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
    const std::string& fault() const { return fault_; }
    const std::vector<char>& tapped() const { return tapped_; }

    // Lets time run until nothing is pending, jumping from due step to due step.
    void settle() {
        Ticks spent = 0;
        while (spent < kSettleLimit) {
            Ticks next = engine().untilNextStep();
            if (next < 0) {
                engine().frame(kTicksPerFrame60);  // newly shown components start, frames run
                spent += kTicksPerFrame60;
                if (engine().untilNextStep() < 0) return;
                continue;
            }
            Ticks dt = std::max<Ticks>(next, 1);
            engine().frame(dt);
            spent += dt;
        }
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

    State now() {
        State s;
        std::string& key = s.key;
        // Under a screen that covers the canvas the player can tap nothing and
        // tell little: only what lies from the topmost cover up counts.
        int cover = -1;
        for (auto it = facts_.covers.rbegin(); it != facts_.covers.rend() && cover < 0; ++it)
            if (covering(*it)) cover = *it;
        engine().appendShown(cover < 0 ? 0 : static_cast<std::size_t>(cover), key);
        engine().appendMoved(s.place);
        if (cover < 0) key += s.place;
        key += cover < 0 ? '-' : '+';
        for (const auto& [k, v] : store_.keys()) s.progress += k + (v ? "=1;" : "=0;");
        std::vector<std::pair<std::string_view, bool>> progress;
        for (std::size_t i = 0; i < engine().instanceCount(); ++i) {
            const Component& c = engine().instance(int(i));
            c.progress(progress);
            if (s.hinted.empty()) s.hinted = std::string(c.hintedProgress());
            if (!c.atRest()) s.rest = false;
            // Every state it reaches is one a player can: the components
            // whose objects are shown must be consistent in each.
            if (facts_.consistency && fault_.empty() && engine().isVisible(engine().instanceObject(int(i))))
                if (std::string wrong = c.inconsistency(); !wrong.empty())
                    fault_ = "component " + engine().instanceName(int(i)) + ": " + wrong;
        }
        if (cover >= 0) s.rest = false, s.covered = true;
        for (const auto& [name, value] : progress) {
            s.markNames.push_back(name);
            s.marks.push_back(value);
            s.progress += value ? '1' : '0';
        }
        key += s.progress;
        return s;
    }

    // The state as an entry to its progress, first reached from the state
    // of progress `from` (-1 for the title) by the taps `road` from its entry.
    Found entry(State& s, int from = -1, std::vector<int> road = {}) {
        return {s.progress, engine().snapshot(), store_.keys(), std::move(s.marks), std::move(s.hinted),
                from,       std::move(road)};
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
            node.faultRoad = faultRoad_;
        }
    }

private:
    struct Screen {
        std::shared_ptr<const Engine::Snapshot> snapshot;
        std::map<std::string, bool> saved;
        std::string place;
        int depth;
        bool rest;
    };

    // Every control a player can tap now, each one move; and every lock that
    // can be solved from here, its taps as one move.
    std::vector<std::vector<int>> moves() {
        std::vector<std::vector<int>> out;
        for (int o : engine().controlsOnTop()) out.push_back({o});
        for (std::size_t i = 0; i < engine().instanceCount(); ++i) {
            std::vector<std::string_view> steps = engine().instance(int(i)).answerSteps();
            if (steps.empty()) continue;
            // The controls of the steps, as they are now; the lock's own
            // controls stay where they are while it is pressed.
            std::vector<int> via;
            for (std::string_view step : steps) {
                auto it = facts_.bound.find(engine().instanceName(int(i)) + "." + std::string(step));
                int found = -1;
                if (it != facts_.bound.end())
                    for (int o : it->second)
                        if (tappable(o)) found = o;
                if (found < 0) {
                    via.clear();
                    break;
                }
                via.push_back(found);
            }
            if (via.size() > 1) out.push_back(std::move(via));
        }
        return out;
    }

    // With something held, only the taps that act on it: any other does what
    // it does with empty hands, and is tried from the place at rest.
    std::vector<std::vector<int>> heldMoves() {
        std::vector<char> acts(facts_.scene->objects.size());
        for (std::size_t i = 0; i < engine().instanceCount(); ++i) {
            const Component& c = engine().instance(int(i));
            std::vector<std::string_view> steps;
            if (c.atRest()) continue;
            if (!c.heldSteps(steps)) return moves();
            for (std::string_view step : steps)
                if (auto it = facts_.bound.find(engine().instanceName(int(i)) + "." + std::string(step));
                    it != facts_.bound.end())
                    for (int o : it->second) acts[static_cast<std::size_t>(o)] = 1;
        }
        std::vector<std::vector<int>> out;
        for (int o : engine().controlsOnTop())
            if (acts[static_cast<std::size_t>(o)]) out.push_back({o});
        return out;
    }

    // Runs a move (its taps, time between them) from the state restored now.
    bool play(const std::vector<int>& via) {
        for (int control : via) {
            if (!tap(control)) return false;
            settle();
        }
        return true;
    }

    // Where a move from screen `here` has led: into other progress (an exit
    // to another node), to a screen seen before, or to a new one. Returns the
    // new screen's number, or -1.
    int land(Node& node, int here, const Screen& p, std::vector<int> road, State& s,
             std::unordered_map<std::string, int>& seen, std::vector<Screen>& screens) {
        if (s.progress != node.progress) {
            bool givesUp = std::any_of(node.saved.begin(), node.saved.end(),
                                       [&](const auto& kv) { return kv.second && !store_.load(kv.first); });
            bool known = shared_.index.count(s.progress) ||
                         std::any_of(node.found.begin(), node.found.end(),
                                     [&](const Found& f) { return f.progress == s.progress; });
            if (!known) node.found.push_back(entry(s, node.index, road));
            node.exits.push_back({here, -1, givesUp, std::move(road), s.progress});
            return -1;
        }
        auto [it, fresh] = seen.emplace(s.key, static_cast<int>(screens.size()));
        if (!fresh) {
            node.into[it->second].push_back(here);
            return -1;
        }
        if (!s.rest && p.depth + 1 >= kProbeDepth) {
            seen.erase(it);
            return -1;
        }
        int id = static_cast<int>(screens.size());
        screens.push_back({engine().snapshot(), store_.keys(), s.place, s.rest ? 0 : p.depth + 1, s.rest});
        node.screens.push_back(std::move(road));
        node.into.push_back({here});
        if (engine().isVisible(facts_.ending)) node.endings.push_back(id);
        return id;  // explored on, also past the ending: its last screen leads back to the title
    }

    // Every screen of a node's progress that the player reaches from its
    // entry: the places at rest and the screens that cover the canvas (a
    // panel, an item's view, the menu), these up to kProbeDepth taps deep.
    // An item taken in hand at a place is tried at once on what can be
    // tapped there, and kept only if it makes progress or opens a screen:
    // walking with it held is the same as walking first.
    void explore(Node& node) {
        std::unordered_map<std::string, int> seen;
        std::vector<Screen> screens;
        std::deque<int> queue;
        engine().restore(*node.snapshot);
        store_.replace(node.saved);
        State entry = now();
        seen.emplace(entry.key, 0);
        screens.push_back({node.snapshot, node.saved, entry.place, entry.rest ? 0 : 1, entry.rest});
        node.snapshot.reset();  // explored now: the screens hold what they need
        node.screens.push_back({});
        node.into.push_back({});
        if (engine().isVisible(facts_.ending)) node.endings.push_back(0);
        queue.push_back(0);
        while (!queue.empty()) {
            int here = queue.front();
            queue.pop_front();
            Screen p = screens[static_cast<std::size_t>(here)];
            screens[static_cast<std::size_t>(here)].snapshot.reset();
            engine().restore(*p.snapshot);
            store_.replace(p.saved);
            std::vector<std::pair<std::shared_ptr<const Engine::Snapshot>, std::vector<int>>> held;
            for (const std::vector<int>& via : moves()) {
                engine().restore(*p.snapshot);
                store_.replace(p.saved);
                bool played = play(via);
                std::vector<int> road = node.screens[static_cast<std::size_t>(here)];
                road.insert(road.end(), via.begin(), via.end());
                if (!fault_.empty()) return faulted(road);
                if (!played) continue;
                State s = now();
                if (!fault_.empty()) return faulted(road);
                if (!s.rest && !s.covered && s.progress == node.progress && !seen.count(s.key)) {
                    held.push_back({engine().snapshot(), std::move(road)});
                    continue;
                }
                int id = land(node, here, p, std::move(road), s, seen, screens);
                if (id >= 0) queue.push_back(id);
            }
            for (auto& [snapshot, road] : held) {
                engine().restore(*snapshot);
                for (const std::vector<int>& via : heldMoves()) {
                    engine().restore(*snapshot);
                    store_.replace(p.saved);
                    bool played = play(via);
                    std::vector<int> longer = road;
                    longer.insert(longer.end(), via.begin(), via.end());
                    if (!fault_.empty()) return faulted(longer);
                    if (!played) continue;
                    State s = now();
                    if (!fault_.empty()) return faulted(longer);
                    if (s.progress == node.progress && !s.rest && !s.covered) continue;  // still in hand
                    int id = land(node, here, p, std::move(longer), s, seen, screens);
                    if (id >= 0) queue.push_back(id);
                }
            }
        }
    }

    // Where the fault came: the taps from the entry of the state explored.
    void faulted(const std::vector<int>& road) { faultRoad_ = road; }

    const SceneFacts& facts_;
    Shared& shared_;
    MemoryStore store_;
    std::unique_ptr<Session> session_;
    std::string fault_;
    std::vector<int> faultRoad_;
    std::vector<char> tapped_;
};

std::string joinedRoad(const std::vector<std::string>& road) {
    std::string s;
    for (const std::string& step : road) s += (s.empty() ? "" : " ") + step;
    return s.empty() ? "(the title)" : s;
}

// The report from the states found: the shortest roads, the states that
// cannot finish, what was never reached, the hints that point nowhere.
class Report {
public:
    Report(const SceneFacts& facts, const std::deque<Node>& nodes, std::vector<std::string> markNames)
        : facts_(facts), nodes_(nodes), markNames_(std::move(markNames)) {}

    void fill(SolveReport& r, const std::vector<char>& tapped) {
        shortestRoads();
        r.states = 0;
        for (const Node& n : nodes_) r.states += n.screens.size();
        for (const Node& n : nodes_) r.transitions += n.exits.size();

        std::vector<char> endings(nodes_.size());
        int best = -1, bestScreen = 0;
        for (std::size_t n = 0; n < nodes_.size(); ++n)
            for (int e : nodes_[n].endings) {
                endings[n] = 1;
                if (dist_[n] < 0) continue;
                int taps = dist_[n] + static_cast<int>(nodes_[n].screens[static_cast<std::size_t>(e)].size());
                if (best < 0 || taps < r.shortestTaps) best = int(n), bestScreen = e, r.shortestTaps = taps;
            }
        r.endingReached = best >= 0;
        if (best >= 0) r.road = roadTo(best, nodes_[best].screens[static_cast<std::size_t>(bestScreen)]);

        // A screen can still finish the game when it leads, within its own
        // progress, to an ending or to a move into progress that can.
        std::vector<char> finishes = reaching(endings);
        std::vector<std::pair<int, int>> dead;  // node, screen
        for (std::size_t n = 0; n < nodes_.size(); ++n) {
            const Node& node = nodes_[n];
            std::vector<char> can(node.screens.size());
            std::vector<int> work;
            for (int e : node.endings) can[static_cast<std::size_t>(e)] = 1, work.push_back(e);
            for (const Exit& x : node.exits)
                if (!x.givesUp && finishes[static_cast<std::size_t>(x.to)] && !can[static_cast<std::size_t>(x.screen)])
                    can[static_cast<std::size_t>(x.screen)] = 1, work.push_back(x.screen);
            while (!work.empty()) {
                int to = work.back();
                work.pop_back();
                for (int from : node.into[static_cast<std::size_t>(to)])
                    if (!can[static_cast<std::size_t>(from)])
                        can[static_cast<std::size_t>(from)] = 1, work.push_back(from);
            }
            for (std::size_t k = 0; k < can.size(); ++k)
                if (!can[k]) dead.emplace_back(int(n), int(k));
        }
        r.deadEndCount = dead.size();
        auto taps = [&](std::pair<int, int> d) {
            return dist_[static_cast<std::size_t>(d.first)] +
                   int(nodes_[static_cast<std::size_t>(d.first)].screens[static_cast<std::size_t>(d.second)].size());
        };
        std::sort(dead.begin(), dead.end(), [&](auto a, auto b) { return taps(a) < taps(b); });
        for (std::size_t k = 0; k < dead.size() && k < 5; ++k)
            r.deadEnds.push_back(roadTo(
                dead[k].first,
                nodes_[static_cast<std::size_t>(dead[k].first)].screens[static_cast<std::size_t>(dead[k].second)]));

        for (int o : facts_.controls)
            if (!tapped[static_cast<std::size_t>(o)]) r.unreachedControls.push_back(facts_.scene->objects[o].name);

        std::map<std::string, std::size_t> markIndex;
        for (std::size_t m = 0; m < markNames_.size(); ++m) markIndex[markNames_[m]] = m;
        for (std::size_t m = 0; m < markNames_.size(); ++m) {
            bool made = std::any_of(nodes_.begin(), nodes_.end(), [&](const Node& n) { return n.marks[m]; });
            if (!made) r.unreachedProgress.push_back(markNames_[m]);
        }

        // The help must point to progress that can still be made from where it is asked.
        std::map<std::string, std::vector<char>> possible;
        std::vector<int> falseHints;
        for (std::size_t n = 0; n < nodes_.size(); ++n) {
            const std::string& m = nodes_[n].hinted;
            if (m.empty() || !nodes_[n].endings.empty()) continue;
            auto found = markIndex.find(m);
            if (found == markIndex.end()) {
                falseHints.push_back(int(n));
                continue;
            }
            auto it = possible.find(m);
            if (it == possible.end()) {
                std::vector<char> made(nodes_.size());
                for (std::size_t k = 0; k < nodes_.size(); ++k) made[k] = nodes_[k].marks[found->second];
                it = possible.emplace(m, reaching(made)).first;
            }
            if (!it->second[n]) falseHints.push_back(int(n));
        }
        r.falseHintCount = falseHints.size();
        std::sort(falseHints.begin(), falseHints.end(), [&](int a, int b) {
            return dist_[static_cast<std::size_t>(a)] < dist_[static_cast<std::size_t>(b)];
        });
        for (std::size_t k = 0; k < falseHints.size() && k < 5; ++k) {
            std::vector<std::string> road = roadTo(falseHints[k], {});
            road.push_back("(the help points to " + nodes_[static_cast<std::size_t>(falseHints[k])].hinted + ")");
            r.falseHints.push_back(std::move(road));
        }
    }

    std::vector<std::string> roadTo(int n, const std::vector<int>& then) const {
        std::vector<const std::vector<int>*> parts;
        for (int k = n; k > 0 && parent_[static_cast<std::size_t>(k)].first >= 0;
             k = parent_[static_cast<std::size_t>(k)].first) {
            auto [from, exit] = parent_[static_cast<std::size_t>(k)];
            parts.push_back(&nodes_[static_cast<std::size_t>(from)].exits[static_cast<std::size_t>(exit)].via);
        }
        std::vector<std::string> road;
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            for (int o : **it) road.push_back(facts_.scene->objects[o].name);
        for (int o : then) road.push_back(facts_.scene->objects[o].name);
        return road;
    }

private:
    // The fewest taps from the title to each state of progress, and the move
    // that ends that road.
    void shortestRoads() {
        dist_.assign(nodes_.size(), -1);
        parent_.assign(nodes_.size(), {-1, -1});
        if (nodes_.empty()) return;
        using Item = std::pair<int, int>;  // taps, node
        std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
        dist_[0] = 0;
        open.push({0, 0});
        while (!open.empty()) {
            auto [taps, n] = open.top();
            open.pop();
            if (taps != dist_[static_cast<std::size_t>(n)]) continue;
            const Node& node = nodes_[static_cast<std::size_t>(n)];
            for (std::size_t e = 0; e < node.exits.size(); ++e) {
                const Exit& x = node.exits[e];
                int d = taps + static_cast<int>(x.via.size());
                int& best = dist_[static_cast<std::size_t>(x.to)];
                if (best < 0 || d < best) {
                    best = d;
                    parent_[static_cast<std::size_t>(x.to)] = {n, int(e)};
                    open.push({d, x.to});
                }
            }
        }
    }

    // Nodes from which a node in `targets` can be reached without giving up progress.
    std::vector<char> reaching(const std::vector<char>& targets) const {
        if (into_.empty()) {
            into_.assign(nodes_.size(), {});
            for (std::size_t n = 0; n < nodes_.size(); ++n)
                for (const Exit& x : nodes_[n].exits)
                    if (!x.givesUp) into_[static_cast<std::size_t>(x.to)].push_back(int(n));
        }
        std::vector<char> can = targets;
        std::vector<int> work;
        for (std::size_t n = 0; n < can.size(); ++n)
            if (can[n]) work.push_back(int(n));
        while (!work.empty()) {
            int to = work.back();
            work.pop_back();
            for (int from : into_[static_cast<std::size_t>(to)])
                if (!can[static_cast<std::size_t>(from)]) can[static_cast<std::size_t>(from)] = 1, work.push_back(from);
        }
        return can;
    }

    const SceneFacts& facts_;
    const std::deque<Node>& nodes_;
    std::vector<std::string> markNames_;
    std::vector<int> dist_;
    std::vector<std::pair<int, int>> parent_;  // node, exit
    mutable std::vector<std::vector<int>> into_;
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

}  // namespace

SolveReport solve(std::shared_ptr<const SceneDesc> scene, const SolveOptions& options) {
    SolveReport r;
    SceneFacts facts;
    facts.scene = scene;
    facts.registry = options.registry ? options.registry : &gameRegistry();
    facts.consistency = options.consistency;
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
    unsigned jobs = options.jobs ? options.jobs : std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::unique_ptr<Worker>> workers;
    for (unsigned k = 0; k < jobs; ++k) workers.push_back(std::make_unique<Worker>(facts, shared));
    Worker& first = *workers.front();
    first.settle();
    if (!first.fault().empty()) {
        r.problem = "the game faulted: " + first.fault();
        return r;
    }
    if (const char* taps = std::getenv("TORII_SOLVE_TRACE")) {
        trace(first, facts, taps);
        return r;
    }
    State start = first.now();
    std::vector<std::string> markNames(start.markNames.begin(), start.markNames.end());
    std::vector<Found> fresh;
    fresh.push_back(first.entry(start));

    r.complete = true;
    while (!fresh.empty()) {
        // The states found in the last round, numbered in the order found.
        shared.round.clear();
        for (Found& f : fresh) {
            if (shared.index.count(f.progress)) continue;
            if (shared.nodes.size() >= options.maxStates) {
                r.complete = false;
                break;
            }
            int n = static_cast<int>(shared.nodes.size());
            Node node;
            node.snapshot = std::move(f.snapshot);
            node.saved = std::move(f.saved);
            node.marks = std::move(f.marks);
            node.hinted = std::move(f.hinted);
            node.progress = f.progress;
            node.index = n;
            node.from = f.from;
            node.fromRoad = std::move(f.road);
            shared.nodes.push_back(std::move(node));
            shared.index.emplace(std::move(f.progress), n);
            shared.round.push_back(n);
        }
        fresh.clear();
        shared.next = 0;
        std::vector<std::thread> threads;
        std::size_t helpers = std::min(workers.size(), shared.round.size());
        for (std::size_t k = 1; k < helpers; ++k) threads.emplace_back([&w = *workers[k]] { w.work(); });
        first.work();
        for (std::thread& t : threads) t.join();
        for (int n : shared.round) {
            Node& node = shared.nodes[static_cast<std::size_t>(n)];
            if (!node.fault.empty()) {
                r.problem =
                    "the game faulted: " + node.fault + " (exploring the state of progress " + std::to_string(n) + ")";
                // The road the search itself took there, tap for tap, so that
                // TORII_SOLVE_TRACE plays it again.
                std::vector<const std::vector<int>*> parts{&node.faultRoad};
                for (int k = n; k >= 0; k = shared.nodes[static_cast<std::size_t>(k)].from)
                    parts.push_back(&shared.nodes[static_cast<std::size_t>(k)].fromRoad);
                for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                    for (int o : **it) r.road.push_back(scene->objects[static_cast<std::size_t>(o)].name);
                return r;
            }
            for (Found& f : node.found) fresh.push_back(std::move(f));
            node.found.clear();
        }
    }
    // Every move leads to a state numbered now, but for those past the bound.
    for (Node& node : shared.nodes) {
        std::vector<Exit> kept;
        for (Exit& x : node.exits) {
            auto it = shared.index.find(x.progress);
            if (it == shared.index.end()) continue;
            x.to = it->second;
            std::string().swap(x.progress);
            kept.push_back(std::move(x));
        }
        node.exits = std::move(kept);
    }

    std::vector<char> tapped(scene->objects.size());
    for (const auto& w : workers)
        for (std::size_t o = 0; o < tapped.size(); ++o) tapped[o] = tapped[o] || w->tapped()[o];
    Report(facts, shared.nodes, std::move(markNames)).fill(r, tapped);
    return r;
}

std::string describe(const SolveReport& r) {
    std::ostringstream out;
    out << r.states << " states, " << r.transitions << " moves explored"
        << (r.complete ? "" : " (stopped at the bound)") << "\n";
    if (!r.problem.empty()) {
        out << "problem: " << r.problem << "\n";
        if (!r.road.empty()) out << "  after: " << joinedRoad(r.road) << "\n";
        return out.str();
    }
    if (r.endingReached)
        out << "ending: reached in " << r.shortestTaps << " taps at the least\n";
    else
        out << "ending: NOT reachable\n";
    if (r.deadEndCount == 0) {
        out << "dead ends: none\n";
    } else {
        out << "dead ends: " << r.deadEndCount << " states from which the ending cannot be reached; the first:\n";
        for (const auto& road : r.deadEnds) out << "  " << joinedRoad(road) << "\n";
    }
    out << "controls never tappable: " << (r.unreachedControls.empty() ? "none" : joinedRoad(r.unreachedControls))
        << "\n";
    out << "progress never made: " << (r.unreachedProgress.empty() ? "none" : joinedRoad(r.unreachedProgress)) << "\n";
    if (r.falseHintCount == 0) {
        out << "hints: true in every state\n";
    } else {
        out << "hints: " << r.falseHintCount << " states where the help points to progress not possible; the first:\n";
        for (const auto& road : r.falseHints) out << "  " << joinedRoad(road) << "\n";
    }
    return out.str();
}

}  // namespace torii
