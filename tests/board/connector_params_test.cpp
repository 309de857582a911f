// The wire tuning record and its store: defaults, the knob table, clamping on
// load and apply, when the generation moves and when the entry is written.
// A real preferences file in a temporary home.
#include "core/board/connector_params.h"
#include "core/platform/preferences.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavik {
namespace {

using nlohmann::json;

class ConnectorParamsTest : public ::testing::Test {
protected:
    std::optional<json> saved() const { return defaults.value(ConnectorStore::kPreferenceKey); }

    test::TempHome home;
    Preferences defaults{"tavik.connector.test"};
};

TEST_F(ConnectorParamsTest, KnobTableNamesEveryFieldInOrderWithItsDefaultInRange) {
    const auto& knobs = connectorKnobs();
    ASSERT_EQ(knobs.size(), kConnectorParamCount);
    ConnectorParams p;
    const float* first = &p.size;
    int shapes = 0;
    for (std::size_t i = 0; i < knobs.size(); ++i) {
        const auto& [name, knob] = knobs[i];
        EXPECT_EQ(&(p.*knob.path), first + i) << name << " points at another field";
        EXPECT_EQ(connectorKnob(name), &knob) << name;
        const float value = p.*knob.path;
        EXPECT_TRUE(knob.lo <= value && value <= knob.hi) << name << " default " << value;
        shapes += knob.kind == ConnectorKnobKind::shape;
    }
    EXPECT_EQ(shapes, 13);
    // The look values that sit among the shape values, and the reverse.
    EXPECT_EQ(connectorKnob("railSep")->kind, ConnectorKnobKind::look);
    EXPECT_EQ(connectorKnob("flareLen")->kind, ConnectorKnobKind::shape);
    EXPECT_EQ(connectorKnob("Size"), nullptr);
}

TEST_F(ConnectorParamsTest, AbsentEntryKeepsTheDefaultsAndWritesNothing) {
    ConnectorStore store(defaults);
    store.load();
    EXPECT_EQ(store.params(), ConnectorParams{});
    EXPECT_EQ(store.generation(), 1);
    EXPECT_EQ(store.params().size, 13.f);
    EXPECT_EQ(store.params().bloomOn, 0.f);
    EXPECT_FALSE(saved());

    ASSERT_TRUE(defaults.set(ConnectorStore::kPreferenceKey, "not a dictionary"));
    ConnectorStore malformed(defaults);
    malformed.load();
    EXPECT_EQ(malformed.params(), ConnectorParams{});
    EXPECT_EQ(malformed.generation(), 1);
}

TEST_F(ConnectorParamsTest, LoadClampsSkipsTextsAndRewritesTheWholeEntry) {
    ASSERT_TRUE(defaults.set(ConnectorStore::kPreferenceKey, json{{"size", 1000},
                                                                  {"lowOff", -100},
                                                                  {"exposure", "bright"},
                                                                  {"straight", true},
                                                                  {"filA", 3},
                                                                  {"filW", 1e40},
                                                                  {"retired", 5}}));
    ConnectorStore store(defaults);
    store.load();
    EXPECT_EQ(store.params().size, 400.f);
    EXPECT_EQ(store.params().lowOff, -40.f);
    EXPECT_EQ(store.params().exposure, 1.f) << "a text is no tuning";
    EXPECT_EQ(store.params().straight, 0.2f) << "a flag is no tuning";
    EXPECT_EQ(store.params().filA, 3.f);
    EXPECT_EQ(store.params().filW, 4.f) << "beyond float range";
    EXPECT_EQ(store.generation(), 2);

    const auto entry = saved();
    ASSERT_TRUE(entry && entry->is_object());
    EXPECT_EQ(entry->size(), kConnectorParamCount);
    EXPECT_EQ((*entry)["size"], 400.0);
    EXPECT_EQ((*entry)["lowOff"], -40.0);
    EXPECT_EQ((*entry)["exposure"], 1.0);
    EXPECT_FALSE(entry->contains("retired"));

    // A second store sees what the first saved; its loaded size differs from
    // the default, so its generation moves once too.
    ConnectorStore again(defaults);
    again.load();
    EXPECT_EQ(again.params(), store.params());
    EXPECT_EQ(again.generation(), 2);
}

struct ApplyCase {
    const char* name;
    std::map<std::string, float> values;
    bool shapeChanged;
    bool saves;
    std::function<bool(const ConnectorParams&)> check;
};

TEST_F(ConnectorParamsTest, ApplyMovesTheGenerationOnlyForShapeChangesAndSavesAnyNonEmptyMap) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<ApplyCase> cases = {
        {"look value", {{"exposure", 2}}, false, true, [](auto& p) { return p.exposure == 2; }},
        {"two shape values",
         {{"size", 14}, {"straight", 0.3f}},
         true,
         true,
         [](auto& p) { return p.size == 14 && p.straight == 0.3f; }},
        {"same value", {{"size", 13}}, false, true, [](auto& p) { return p == ConnectorParams{}; }},
        {"unknown name", {{"sizes", 20}}, false, true, [](auto& p) { return p == ConnectorParams{}; }},
        {"empty map", {}, false, false, [](auto& p) { return p == ConnectorParams{}; }},
        {"NaN takes the lowest", {{"size", nan}}, true, true, [](auto& p) { return p.size == 1; }},
        {"infinity takes the highest", {{"bloomWidth", inf}}, false, true, [](auto& p) { return p.bloomWidth == 24; }},
        {"unused shape value still counts", {{"bodyHandle", 2}}, true, true, [](auto& p) { return p.bodyHandle == 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(defaults.remove(ConnectorStore::kPreferenceKey));
        ConnectorStore store(defaults);
        EXPECT_EQ(store.apply(c.values), c.shapeChanged);
        EXPECT_EQ(store.generation(), c.shapeChanged ? 2 : 1);
        EXPECT_TRUE(c.check(store.params()));
        EXPECT_EQ(saved().has_value(), c.saves);
    }
}

TEST_F(ConnectorParamsTest, EqualityComparesEveryFieldAsFloats) {
    ConnectorParams a, b;
    EXPECT_EQ(a, b);
    b.bodyHandle = 1.5f;
    EXPECT_NE(a, b) << "a field no one reads still separates records";
    b = a;
    b.bloomWidth = 7.5f;
    EXPECT_NE(a, b);
    ConnectorParams broken;
    broken.exposure = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(broken, broken) << "a NaN record never matches a cached picture";
}

}  // namespace
}  // namespace tavik
