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
// Every state is explored once, cheapest first by taps (the moves of a lock
// count their taps), from a snapshot of the engine taken when it was found.
#include "hosts/headless/solver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <queue>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "engine/memory_store.h"
#include "hosts/common/session.h"

namespace torii {

namespace {

constexpr Ticks kSettleLimit = 600 * kTicksPerSecond;  // a chain longer than ten minutes never ends
constexpr int kProbeDepth = 8;                         // taps from a state at rest through panels and a held item

// One state of progress: the saved keys and the marks of progress. Every
// place and screen the player reaches without making progress belongs to it.
struct Node {
    int parent = -1;
    int taps = 0;
    std::vector<int> via;                              // the controls tapped from the parent's entry
    std::shared_ptr<const Engine::Snapshot> snapshot;  // the entry, until explored
    std::map<std::string, bool> saved;
    std::vector<char> marks;
    std::string hinted;
    std::string progress;
    bool ending = false;  // the ending shows from one of its screens
    // Filled by the exploration: each screen's taps from the entry, which
    // screens lead to which, the moves out of this state and the ending screens.
    std::vector<std::vector<int>> screens;
    std::vector<std::vector<int>> into;
    std::vector<std::pair<int, int>> exits;  // screen, edge
    std::vector<int> endings;
};

struct Edge {
    int from, to;
    bool givesUp;  // a saved key is lost on the way: starting over is no way out
};

class Search {
public:
    Search(std::shared_ptr<const SceneDesc> scene, const SolveOptions& options)
        : scene_(std::move(scene)), options_(options) {
        EngineEvents events;
        events.cue = [](const CueEvent&) {};
        events.log = [](LogLevel, std::string_view) {};
        events.fault = [this](std::string_view f) {
            if (fault_.empty()) fault_ = f;
        };
        engine_ = std::make_unique<Engine>(scene_, options_.registry ? *options_.registry : gameRegistry(), store_,
                                           services_, std::move(events));
        for (std::size_t o = 0; o < scene_->objects.size(); ++o)
            if (scene_->objects[o].isControl || scene_->objects[o].slider) controls_.push_back(static_cast<int>(o));
        for (std::size_t o = 0; o < scene_->objects.size(); ++o)
            for (const StepRef& s : scene_->objects[o].control) bound_[s.component + "." + s.step].push_back(int(o));
        ending_ = scene_->ending.empty() ? -1 : engine().findObject(scene_->ending);
        for (std::size_t o = 0; o < scene_->objects.size(); ++o) {
            const ObjectDesc& d = scene_->objects[o];
            if ((d.blocksTaps || d.isControl) && d.w >= kCanvasWidth && d.h >= kCanvasHeight)
                covers_.push_back(static_cast<int>(o));
        }
    }

    SolveReport run() {
        SolveReport r;
        if (ending_ < 0) {
            r.problem = "the scene names no 'ending' object, so there is nothing to reach";
            return r;
        }
        engine().build();
        settle();
        if (!fault_.empty()) return faulted(r, -1);
        tapped_.assign(scene_->objects.size(), 0);
        if (const char* trace = std::getenv("TORII_SOLVE_TRACE")) {
            std::istringstream in(trace);
            std::string name;
            while (in >> name) {
                int o = engine().findObject(name);
                std::fprintf(stderr, "tap %s: %s\n", name.c_str(), o >= 0 && tap(o) ? "ok" : "NOT TAPPABLE");
                settle();
                std::string can;
                for (int c : controls_)
                    if (tappable(c)) can += " " + scene_->objects[c].name;
                std::string covering;
                for (int c : covers_)
                    if (this->covering(c)) covering += " " + scene_->objects[c].name;
                bool held = false;
                for (std::size_t i = 0; i < engine().instanceCount(); ++i)
                    if (!engine().instance(int(i)).atRest()) held = true;
                std::fprintf(stderr, "  now tappable:%s  covers:%s held=%d\n", can.c_str(), covering.c_str(), held);
            }
            return r;
        }
        State first = now();
        add(-1, {}, 0, first);
        using Item = std::pair<int, int>;  // taps, node
        std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
        open.push({0, 0});
        std::vector<char> done;
        while (!open.empty()) {
            auto [taps, n] = open.top();
            open.pop();
            done.resize(nodes_.size());
            if (done[n] || taps != nodes_[n].taps) continue;
            done[n] = 1;
            if (nodes_.size() >= options_.maxStates) {
                r.complete = false;
                break;
            }
            explore(n, [&](int to) { open.push({nodes_[to].taps, to}); });
            if (debug_ && ++expanded_ % 200 == 0)
                std::fprintf(stderr, "expanded %zu of %zu nodes, %zu probe states, %zu edges, taps %d\n", expanded_,
                             nodes_.size(), probed_, edges_.size(), taps);
            if (!fault_.empty()) return faulted(r, n);
            nodes_[n].snapshot.reset();  // explored: its snapshot is no longer needed
        }
        report(r);
        return r;
    }

private:
    // A state as it is now: its key, its progress, where the walls stand.
    struct State {
        std::string key, progress, place;
        std::vector<char> marks;
        std::string hinted;
        bool rest = true;
        bool covered = false;  // a screen lies over the whole canvas
    };

    // Every screen of node n's progress that the player reaches from its
    // entry: the places at rest, and the screens in between (an item held, a
    // panel open), these up to kProbeDepth taps deep. Walking with an item
    // held is left out: the same walk can be made first. A move that makes
    // or loses progress leads to another node.
    struct Screen {
        std::shared_ptr<const Engine::Snapshot> snapshot;
        std::map<std::string, bool> saved;
        std::string place;
        int taps, depth;
        bool rest;
    };

    // Where a move from screen `here` of node n has led: into other progress
    // (an edge to another node), to a screen of this node seen before, or to
    // a new one. Returns the new screen's number, or -1.
    template <class Found>
    int land(int n, int here, const Screen& p, std::vector<int> road, int taps, State& s,
             std::unordered_map<std::string, int>& seen, std::vector<Screen>& screens, Found& found) {
        if (s.progress != nodes_[n].progress) {
            bool givesUp = std::any_of(nodes_[n].saved.begin(), nodes_[n].saved.end(),
                                       [&](const auto& kv) { return kv.second && !store_.load(kv.first); });
            auto known = index_.find(s.progress);
            int before = known == index_.end() ? -1 : nodes_[known->second].taps;
            int to = add(n, road, nodes_[n].taps + taps, s);
            nodes_[n].exits.push_back({here, static_cast<int>(edges_.size())});
            edges_.push_back({n, to, givesUp});
            if (before < 0 || nodes_[to].taps < before) found(to);
            return -1;
        }
        auto [it, fresh] = seen.emplace(s.key, static_cast<int>(screens.size()));
        if (!fresh) {
            nodes_[n].into[it->second].push_back(here);
            return -1;
        }
        if (!s.rest && p.depth + 1 >= kProbeDepth) {
            seen.erase(it);
            return -1;
        }
        int id = static_cast<int>(screens.size());
        screens.push_back({engine().snapshot(), store_.keys(), s.place, taps, s.rest ? 0 : p.depth + 1, s.rest});
        nodes_[n].screens.push_back(std::move(road));
        nodes_[n].into.push_back({here});
        ++probed_;
        if (engine().isVisible(ending_)) {
            nodes_[n].ending = true;
            nodes_[n].endings.push_back(id);
            if (best_ < 0 || nodes_[n].taps + taps < bestTaps_) {
                best_ = n;
                bestTaps_ = nodes_[n].taps + taps;
                bestRoad_ = nodes_[n].screens[id];
            }
        }
        return id;  // explored on: the last screen leads back to the title
    }

    // Runs a move (its taps, time between them) from the state restored now.
    bool play(const std::vector<int>& via) {
        for (int control : via) {
            if (!tap(control)) return false;
            settle();
        }
        return true;
    }

    // Every screen of node n's progress that the player reaches from its
    // entry: the places at rest and the screens that cover the canvas (a
    // panel, an item's view, the menu), these up to kProbeDepth taps deep.
    // An item taken in hand at a place is tried at once on what can be
    // tapped there, except the ways out, and kept only if it makes progress
    // or opens a screen: walking with it held is the same as walking first.
    // A move that makes or loses progress leads to another node.
    template <class Found>
    void explore(int n, Found found) {
        Node& node = nodes_[n];
        std::unordered_map<std::string, int> seen;
        std::vector<Screen> screens;
        std::deque<int> work;
        engine().restore(*node.snapshot);
        store_.replace(node.saved);
        State entry = now();
        seen.emplace(entry.key, 0);
        screens.push_back({node.snapshot, node.saved, entry.place, 0, entry.rest ? 0 : 1, entry.rest});
        node.screens.push_back({});
        node.into.push_back({});
        if (engine().isVisible(ending_)) node.endings.push_back(0);
        work.push_back(0);
        while (!work.empty()) {
            int here = work.front();
            work.pop_front();
            Screen p = screens[here];
            screens[here].snapshot.reset();
            engine().restore(*p.snapshot);
            store_.replace(p.saved);
            auto options = moves();
            std::vector<std::pair<std::shared_ptr<const Engine::Snapshot>, std::vector<int>>> held;
            for (auto& [via, cost] : options) {
                engine().restore(*p.snapshot);
                store_.replace(p.saved);
                if (!play(via)) continue;
                if (!fault_.empty()) return;
                std::vector<int> road = nodes_[n].screens[here];
                road.insert(road.end(), via.begin(), via.end());
                State s = now();
                if (!s.rest && !s.covered && s.progress == nodes_[n].progress && !seen.count(s.key)) {
                    held.push_back({engine().snapshot(), std::move(road)});
                    continue;
                }
                int id = land(n, here, p, std::move(road), p.taps + cost, s, seen, screens, found);
                if (id >= 0) work.push_back(id);
            }
            for (auto& [snapshot, road] : held) {
                engine().restore(*snapshot);
                for (auto& [via, cost] : moves()) {
                    engine().restore(*snapshot);
                    store_.replace(p.saved);
                    if (!play(via)) continue;
                    if (!fault_.empty()) return;
                    State s = now();
                    if (s.progress == nodes_[n].progress && !s.rest && !s.covered) continue;  // still in hand
                    std::vector<int> longer = road;
                    longer.insert(longer.end(), via.begin(), via.end());
                    int taps = p.taps + static_cast<int>(longer.size() - nodes_[n].screens[here].size());
                    int id = land(n, here, p, std::move(longer), taps, s, seen, screens, found);
                    if (id >= 0) work.push_back(id);
                }
            }
        }
    }

    Engine& engine() { return *engine_; }

    SolveReport& faulted(SolveReport& r, int n) {
        r.problem = "the game faulted: " + fault_;
        if (n >= 0) r.road = roadTo(n);
        return r;
    }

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

    std::pair<float, float> centre(int o) {
        auto [x, y] = engine().absolutePosition(o);
        const ObjectDesc& d = scene_->objects[o];
        return {x + d.w / 2, y + d.h / 2};
    }

    // Whether a player can tap the control now: shown on the canvas, on top.
    bool tappable(int o) {
        if (!engine().isVisible(o)) return false;
        auto [x, y] = centre(o);
        if (x < 0 || y < 0 || x >= kCanvasWidth || y >= kCanvasHeight) return false;
        return engine().hitTest(x, y) == o;
    }

    // Taps the control's centre; false when the tap reached something else
    // (the state is then spoilt, and the caller drops the move).
    bool tap(int o) {
        auto [x, y] = centre(o);
        if (x < 0 || y < 0 || x >= kCanvasWidth || y >= kCanvasHeight || engine().tap(x, y) != o) return false;
        tapped_[o] = 1;
        return true;
    }

    // Every control a player can tap now, each one move; and every lock that
    // can be solved from here, its taps as one move.
    std::vector<std::pair<std::vector<int>, int>> moves() {
        std::vector<std::pair<std::vector<int>, int>> out;
        for (int o : engine().controlsOnTop()) out.push_back({{o}, 1});
        for (std::size_t i = 0; i < engine().instanceCount(); ++i) {
            std::vector<std::string_view> steps = engine().instance(int(i)).answerSteps();
            if (steps.empty()) continue;
            // The controls of the steps, as they are now; the lock's own
            // controls stay where they are while it is pressed.
            std::vector<int> via;
            for (std::string_view step : steps) {
                auto it = bound_.find(engine().instanceName(int(i)) + "." + std::string(step));
                int found = -1;
                if (it != bound_.end())
                    for (int o : it->second)
                        if (tappable(o)) found = o;
                if (found < 0) {
                    via.clear();
                    break;
                }
                via.push_back(found);
            }
            if (via.size() > 1) out.push_back({via, static_cast<int>(via.size())});
        }
        return out;
    }

    // Whether the object lies over the whole canvas now.
    bool covering(int o) {
        if (!engine().isVisible(o)) return false;
        auto [x, y] = engine().absolutePosition(o);
        const ObjectDesc& d = scene_->objects[o];
        return x <= 0 && y <= 0 && x + d.w >= kCanvasWidth && y + d.h >= kCanvasHeight;
    }

    State now() {
        State s;
        std::string& key = s.key;
        // Under a screen that covers the canvas the player can tap nothing and
        // tell little: only what lies from the topmost cover up counts.
        int cover = -1;
        for (auto it = covers_.rbegin(); it != covers_.rend() && cover < 0; ++it)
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
        }
        if (cover >= 0) s.rest = false, s.covered = true;
        if (markNames_.empty())
            for (const auto& [name, value] : progress) markNames_.emplace_back(name);
        for (const auto& [name, value] : progress) {
            s.marks.push_back(value);
            s.progress += value ? '1' : '0';
        }
        key += s.progress;
        return s;
    }

    // The state reached now, from node `parent` by `via`: found again, or new.
    int add(int parent, std::vector<int> via, int taps, State& s) {
        auto [it, fresh] = index_.emplace(s.progress, static_cast<int>(nodes_.size()));
        if (!fresh) {
            Node& known = nodes_[it->second];
            if (taps < known.taps) {  // a shorter road to a state not yet explored
                known.taps = taps;
                known.parent = parent;
                known.via = std::move(via);
            }
            return it->second;
        }
        Node node;
        node.parent = parent;
        node.taps = taps;
        node.via = std::move(via);
        node.snapshot = engine().snapshot();
        node.saved = store_.keys();
        node.marks = std::move(s.marks);
        node.hinted = std::move(s.hinted);
        node.progress = std::move(s.progress);
        nodes_.push_back(std::move(node));
        return static_cast<int>(nodes_.size()) - 1;
    }

    std::vector<std::string> roadTo(int n) const {
        std::vector<std::string> road;
        for (; n > 0; n = nodes_[n].parent)
            for (auto it = nodes_[n].via.rbegin(); it != nodes_[n].via.rend(); ++it)
                road.push_back(scene_->objects[*it].name);
        std::reverse(road.begin(), road.end());
        return road;
    }

    // Nodes from which a node in `targets` can be reached without giving up progress.
    std::vector<char> reaching(const std::vector<char>& targets) const {
        std::vector<char> can = targets;
        std::vector<int> work;
        for (std::size_t n = 0; n < can.size(); ++n)
            if (can[n]) work.push_back(int(n));
        while (!work.empty()) {
            int to = work.back();
            work.pop_back();
            for (int e : into_[to]) {
                int from = edges_[e].from;
                if (!can[from]) can[from] = 1, work.push_back(from);
            }
        }
        return can;
    }

    std::vector<std::string> names(const std::vector<int>& controls) const {
        std::vector<std::string> out;
        for (int o : controls) out.push_back(scene_->objects[o].name);
        return out;
    }

    std::vector<std::string> roadTo(int n, const std::vector<int>& then) const {
        std::vector<std::string> road = roadTo(n), more = names(then);
        road.insert(road.end(), more.begin(), more.end());
        return road;
    }

    void report(SolveReport& r) {
        r.states = 0;
        for (const Node& n : nodes_) r.states += n.screens.size();
        r.transitions = edges_.size();
        into_.assign(nodes_.size(), {});
        for (std::size_t e = 0; e < edges_.size(); ++e)
            if (!edges_[e].givesUp) into_[edges_[e].to].push_back(int(e));

        std::vector<char> endings(nodes_.size());
        for (std::size_t n = 0; n < nodes_.size(); ++n) endings[n] = nodes_[n].ending;
        r.endingReached = best_ >= 0;
        if (best_ >= 0) {
            r.shortestTaps = bestTaps_;
            r.road = roadTo(best_, bestRoad_);
        }

        // A screen can still finish the game when it leads, within its own
        // progress, to an ending or to a move into progress that can.
        std::vector<char> finishes = reaching(endings);
        std::vector<std::pair<int, int>> dead;  // node, screen
        for (std::size_t n = 0; n < nodes_.size(); ++n) {
            const Node& node = nodes_[n];
            std::vector<char> can(node.screens.size());
            std::vector<int> work;
            for (int e : node.endings) can[e] = 1, work.push_back(e);
            for (auto [screen, e] : node.exits)
                if (!edges_[e].givesUp && finishes[edges_[e].to] && !can[screen])
                    can[screen] = 1, work.push_back(screen);
            while (!work.empty()) {
                int to = work.back();
                work.pop_back();
                for (int from : node.into[to])
                    if (!can[from]) can[from] = 1, work.push_back(from);
            }
            for (std::size_t k = 0; k < can.size(); ++k)
                if (!can[k]) dead.emplace_back(int(n), int(k));
        }
        r.deadEndCount = dead.size();
        auto taps = [&](std::pair<int, int> d) {
            return nodes_[d.first].taps + int(nodes_[d.first].screens[d.second].size());
        };
        std::sort(dead.begin(), dead.end(), [&](auto a, auto b) { return taps(a) < taps(b); });
        for (std::size_t k = 0; k < dead.size() && k < 5; ++k)
            r.deadEnds.push_back(roadTo(dead[k].first, nodes_[dead[k].first].screens[dead[k].second]));

        for (int o : controls_)
            if (!tapped_[o]) r.unreachedControls.push_back(scene_->objects[o].name);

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
            if (m.empty() || nodes_[n].ending) continue;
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
        if (debug_)
            for (int n : falseHints) {
                std::string made;
                for (std::size_t m = 0; m < markNames_.size(); ++m)
                    if (nodes_[n].marks[m]) made += " " + markNames_[m];
                std::fprintf(stderr, "false hint at node %d: %zu screens, %zu exits, made:%s\n", n,
                             nodes_[n].screens.size(), nodes_[n].exits.size(), made.c_str());
                if (n == 4)
                    for (auto& sc : nodes_[n].screens) {
                        std::string road;
                        for (auto& x : names(sc)) road += " " + x;
                        std::fprintf(stderr, "   screen:%s\n", road.c_str());
                    }
            }
        r.falseHintCount = falseHints.size();
        std::sort(falseHints.begin(), falseHints.end(), [&](int a, int b) { return nodes_[a].taps < nodes_[b].taps; });
        for (std::size_t k = 0; k < falseHints.size() && k < 5; ++k) {
            std::vector<std::string> road = roadTo(falseHints[k]);
            road.push_back("(the help points to " + nodes_[falseHints[k]].hinted + ")");
            r.falseHints.push_back(std::move(road));
        }
    }

    std::shared_ptr<const SceneDesc> scene_;
    SolveOptions options_;
    MemoryStore store_;
    // Services that do nothing unless told: no ad or video ever shows.
    ServiceSettings settings_;
    ManualVideoService video_;
    ManualAdNetwork ads_;
    ManualReviewService review_;
    Services services_{video_, ads_, settings_, review_};
    std::unique_ptr<Engine> engine_;
    std::string fault_;
    std::vector<int> controls_;
    bool debug_ = std::getenv("TORII_SOLVE_DEBUG") != nullptr;
    std::size_t expanded_ = 0, probed_ = 0;
    std::vector<int> covers_;
    int best_ = -1, bestTaps_ = 0;  // the node and taps of the nearest ending
    std::vector<int> bestRoad_;     // from that node's entry  // objects that cover the whole canvas

    std::unordered_map<std::string, std::vector<int>> bound_;  // "Component.Step" -> its controls
    int ending_ = -1;
    std::vector<Node> nodes_;
    std::unordered_map<std::string, int> index_;
    std::vector<Edge> edges_;
    std::vector<std::vector<int>> into_;
    std::vector<char> tapped_;
    std::vector<std::string> markNames_;
};

std::string joinedRoad(const std::vector<std::string>& road) {
    std::string s;
    for (const std::string& step : road) s += (s.empty() ? "" : " ") + step;
    return s.empty() ? "(the title)" : s;
}

}  // namespace

SolveReport solve(std::shared_ptr<const SceneDesc> scene, const SolveOptions& options) {
    return Search(std::move(scene), options).run();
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
