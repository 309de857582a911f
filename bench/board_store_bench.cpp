// The board store's save and load against the floor of the same work:
//   - save of a 5 MB document (`persistNow` + `flushPendingWrites`) against a
//     raw write + fsync + rename of the same bytes (aim: at most 3 times);
//   - the main thread's share of a save (externalise + serialise, the hand
//     over to the I/O queue) at 1 MB (aim: at most 16 ms);
//   - `load` (parse, blobs, typed build) against `nlohmann::json::parse` of
//     the same file (aim: at most 1.5 times).
// The two sides of each pair alternate round by round, so a busy machine
// weighs on both alike. Prints the minimum and median of each. Run by hand:
//   build/bench/bench_board_store_bench
#include "core/board/board_store.h"
#include "core/platform/atomic_file.h"
#include "core/platform/preferences.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using nlohmann::json;

constexpr int kRounds = 11;

fs::path benchFolder(const std::string& name) {
    auto dir = fs::temp_directory_path() / ("tavik-bench-board-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Boards of note and step cards with the usual keys, a few long values that
// go to blob files, until the document has about `bytes` bytes.
json boardDocument(std::size_t bytes) {
    json boards = json::array();
    std::size_t size = 0;
    int card = 0;
    while (size < bytes) {
        json board = {{"id", "b" + std::to_string(boards.size())},
                      {"name", "Board " + std::to_string(boards.size())},
                      {"nodes", json::array()},
                      {"edges", json::array()}};
        for (int i = 0; i < 400 && size < bytes; ++i, ++card) {
            const std::string id = "n" + std::to_string(card);
            json data = {{"text", std::string(200 + card % 600, static_cast<char>('a' + card % 26))},
                         {"createdAt", 1'700'000'000.25 + card},
                         {"kind", "message"},
                         {"ports", {"yes", "no"}},
                         {"stats", {card, card * 2, 3, 4}}};
            json node = {{"id", id},
                         {"type", card % 3 ? "note" : "step"},
                         {"position", {{"x", card * 1.5}, {"y", card * 0.5}}},
                         {"width", 340},
                         {"height", 200},
                         {"data", std::move(data)}};
            size += node.dump().size();
            // On disk a long value is a reference of about 30 bytes.
            if (card % 97 == 0) {
                node["data"]["transcript"] = std::string(9000 + card, 'x');
                size += 40;
            }
            board["nodes"].push_back(std::move(node));
            if (i > 0) {
                board["edges"].push_back({{"id", "e" + std::to_string(card)},
                                          {"source", "n" + std::to_string(card - 1)},
                                          {"target", id},
                                          {"data", {{"kind", "supports"}}}});
                size += 80;
            }
        }
        boards.push_back(std::move(board));
    }
    return boards;
}

// What the raw side does: the bytes to a temporary file, flushed, renamed
// over the document, the folder flushed.
void rawReplace(const fs::path& dest, const std::string& bytes) {
    const fs::path temp = dest.string() + ".raw-tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
        std::fprintf(stderr, "the raw write failed\n");
        std::exit(1);
    }
    ::close(fd);
    ::rename(temp.c_str(), dest.c_str());
    int dir = ::open(dest.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
}

double millisSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

struct Spread {
    double min = 0;
    double median = 0;
};

Spread spreadOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

// Runs the two sides `kRounds` times each, which goes first alternating, and
// gives their times in milliseconds; `between` runs after each round.
std::pair<std::vector<double>, std::vector<double>> alternate(
    const std::function<void()>& a, const std::function<void()>& b, const std::function<void()>& between = [] {}) {
    std::vector<double> first, second;
    const auto timed = [](const std::function<void()>& side, std::vector<double>& into) {
        const auto start = Steady::now();
        side();
        into.push_back(millisSince(start));
    };
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2) {
            timed(a, first);
            timed(b, second);
        } else {
            timed(b, second);
            timed(a, first);
        }
        between();
    }
    return {first, second};
}

struct Workspace {
    explicit Workspace(const std::string& name, std::size_t bytes) : folder(benchFolder(name)) {
        if (!tavik::writeFileAtomically(folder / "canvases.json", boardDocument(bytes).dump()).empty()) {
            std::fprintf(stderr, "the document could not be written\n");
            std::exit(1);
        }
    }
    std::unique_ptr<tavik::BoardStore> store() {
        auto made = std::make_unique<tavik::BoardStore>(
            tavik::BoardStore::Options{.folder = folder, .clock = &clock, .scheduler = &scheduler, .defaults = &prefs});
        made->load();
        if (made->canvases().empty()) {
            std::fprintf(stderr, "the document did not load\n");
            std::exit(1);
        }
        return made;
    }

    fs::path folder;
    tavik::ManualClock clock;
    tavik::ManualDelayScheduler scheduler;
    tavik::Preferences prefs{"tavik.bench.board"};
};

void save(Workspace& ws) {
    auto store = ws.store();
    store->persistNow();  // the launch's session backup and the blob files, outside the rounds
    store->flushPendingWrites();
    const auto bytes = tavik::readFile(ws.folder / "canvases.json").value_or("");
    const auto [stored, raw] = alternate(
        [&] {
            store->persistNow();
            if (!store->flushPendingWrites()) std::fprintf(stderr, "a save failed\n");
        },
        [&] { rawReplace(ws.folder / "raw.json", bytes); }, [] { tavik::MainThread::drain(); });
    const Spread s = spreadOf(stored), r = spreadOf(raw);
    std::printf(
        "save %.1f MB: store min %.2f ms median %.2f ms | raw min %.2f ms median %.2f ms | ratio min %.2f median %.2f "
        "(aim <= 3)\n",
        bytes.size() / 1e6, s.min, s.median, r.min, r.median, s.min / r.min, s.median / r.median);
}

void mainThreadShare(Workspace& ws) {
    auto store = ws.store();
    store->persistNow();
    store->flushPendingWrites();
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Steady::now();
        store->persistNow();
        times.push_back(millisSince(start));
        store->flushPendingWrites();
        tavik::MainThread::drain();
    }
    // The floor of that share: the dump of the document as it is in memory.
    std::vector<double> dumps;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Steady::now();
        const std::string bytes = store->rawRoot().dump(-1, ' ', false, json::error_handler_t::replace);
        dumps.push_back(millisSince(start));
    }
    const Spread d = spreadOf(dumps);
    const Spread m = spreadOf(times);
    const auto size = fs::file_size(ws.folder / "canvases.json");
    std::printf(
        "main-thread share of a save, %.1f MB: min %.2f ms median %.2f ms (aim <= 16 ms) | the dump alone min %.2f ms "
        "median %.2f ms\n",
        size / 1e6, m.min, m.median, d.min, d.median);
}

void load(Workspace& ws) {
    {
        auto first = ws.store();  // externalises the long values once, as a real workspace has them
        first->persistNow();
        first->flushPendingWrites();
        tavik::MainThread::drain();
    }
    tavik::BoardStore store(tavik::BoardStore::Options{
        .folder = ws.folder, .clock = &ws.clock, .scheduler = &ws.scheduler, .defaults = &ws.prefs});
    const fs::path file = ws.folder / "canvases.json";
    std::size_t sink = 0;
    const auto [loads, parses] = alternate(
        [&] {
            store.load();
            sink += store.canvases().size();
        },
        [&] { sink += json::parse(tavik::readFile(file).value_or("[]")).size(); });
    const Spread l = spreadOf(loads), p = spreadOf(parses);
    std::printf(
        "load %.1f MB: store min %.2f ms median %.2f ms | parse min %.2f ms median %.2f ms | ratio min %.2f median "
        "%.2f (aim <= 1.5) [%zu]\n",
        fs::file_size(file) / 1e6, l.min, l.median, p.min, p.median, l.min / p.min, l.median / p.median, sink);
}

}  // namespace

int main() {
    // Everything the program would write lands in a scratch home.
    const fs::path home = benchFolder("home");
    setenv("TAVIK_HOME", home.c_str(), 1);
    {
        Workspace big("save", 5'000'000);
        save(big);
        Workspace small("main", 1'000'000);
        mainThreadShare(small);
        mainThreadShare(big);
        Workspace loaded("load", 5'000'000);
        load(loaded);
    }
    fs::remove_all(home.parent_path());
    return 0;
}
