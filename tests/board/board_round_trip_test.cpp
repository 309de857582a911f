// A document goes through the store and back to disk with nothing changed
// but what was edited.
#include "core/board/board_store.h"
#include "core/platform/preferences.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tavik::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

json readJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return json::parse(s.str());
}

TEST(BoardRoundTrip, MovingOneCardChangesOnlyItsPositionOnDisk) {
    TempHome home;
    ManualClock clock{1'800'000'000.0};
    ManualDelayScheduler scheduler;
    Preferences defaults("com.tavikapp.round-trip-test");
    BoardStore::Options o;
    o.folder = home.path() / "ws";
    o.clock = &clock;
    o.scheduler = &scheduler;
    o.defaults = &defaults;
    fs::create_directories(o.folder);
    const json fixture = json::parse(R"([
      {"id": "b1", "name": "Plan", "v": 3, "nodes": [
        {"id": "n1", "type": "note", "position": {"x": 1, "y": 2}, "positionAbsolute": {"x": 1, "y": 2},
         "style": {"width": 340}, "data": {"text": "hello", "createdAt": 1700000000.25, "custom": [1, {"a": null}]}},
        {"id": "n2", "type": "video", "position": {"x": 5, "y": 6}, "data": {"ratio": "square"}}],
       "edges": [{"id": "e1", "source": "n1", "target": "n2", "data": {"kind": "supports", "x": true}}]},
      {"name": "without id", "nodes": [{"type": "note"}], "future": {"key": 1}}
    ])");
    std::ofstream(o.folder / "canvases.json") << fixture.dump();

    BoardStore store(o);
    store.load();
    store.setNodePosition("b1", "n1", 40, 50);
    ASSERT_TRUE(store.flushPendingWrites());
    MainThread::drain();

    json expected = fixture;
    expected[0]["nodes"][0]["position"] = {{"x", 40.0}, {"y", 50.0}};
    expected[0]["nodes"][0]["positionAbsolute"] = {{"x", 40.0}, {"y", 50.0}};
    EXPECT_EQ(readJson(o.folder / "canvases.json"), expected);
}

}  // namespace
}  // namespace tavik::test
