#include "core/sync/legacy_product_data.h"

#include <gtest/gtest.h>

using tavik::LegacyProductData;

TEST(LegacyProductData, RetiredKeys) {
    struct Row {
        const char* key;
        bool retired;
    };
    const Row rows[] = {
        {"canvas/abc", true},
        {"board/1", true},
        {"client/x", true},
        {"competitor/y", true},
        {"rival/z", true},
        {"analysis/q", true},
        {"note/42", true},
        {"note/", true},
        {"capture/c", true},
        {"mythos/m", true},
        {"offer/o", true},
        {"instagram/insights", true},
        {"instagram/insights2024", true},
        {"instagram/insights/weekly", true},
        {"notes/42", false},
        {"Note/42", false},
        {" note/42", false},
        {"xnote/42", false},
        {"note", false},
        {"instagram/posts", false},
        {"instagram/insight", false},
        {"brief/today", false},
        {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LegacyProductData::retiredKey(row.key), row.retired) << '"' << row.key << '"';
}
