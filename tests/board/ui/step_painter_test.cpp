// Step card faces painted offscreen through `renderCard`: one picture per
// kind (written for a reviewer), the controls each paint records, the port
// dots and margin read back from the pixels, the delivery figures, data of the
// wrong type, and link art read from a real workspace folder.
#include "ui/board/step_painter.h"
#include "ui/board/route_bodies.h"

#include "core/board/board_store.h"
#include "core/board/step_card_geometry.h"
#include "core/board/step_card_hits.h"
#include "core/platform/preferences.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "support/qt/shots.h"
#include "support/temp_home.h"
#include "ui/board/pen.h"
#include "ui/board/render_card.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kScale = 2;
constexpr double kMargin = 34;
constexpr double kW = 340;
constexpr double kWW = kW - 40;
// A length the painter measures from text: the table does not fix it.
constexpr double kMeasured = std::numeric_limits<double>::quiet_NaN();

Node stepCard(const std::string& id, json data) {
    Node node;
    node.id = id;
    node.type = "step";
    node.w = kW;
    node.h = StepCardGeometry::height(data);
    node.data = std::move(data);
    return node;
}

QRgb pixelAt(const QImage& image, double x, double y) {
    return image.pixel(static_cast<int>(std::lround((x + kMargin) * kScale)),
                       static_cast<int>(std::lround((y + kMargin) * kScale)));
}

// A PNG of one colour (or fully transparent) at `file`.
void writePicture(const fs::path& file, int width, int height, QColor color) {
    fs::create_directories(file.parent_path());
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
}

class StepPainterTest : public ::testing::Test {
protected:
    StepPainterTest() {
        BoardStore::Options o;
        o.folder = home.path() / "ws";
        o.clock = &clock;
        o.scheduler = &scheduler;
        o.defaults = &defaults;
        fs::create_directories(o.folder);
        store = std::make_unique<BoardStore>(o);
    }
    fs::path ws() const { return home.path() / "ws"; }

    QImage render(const Node& node) {
        auto image = renderCard(node, store.get(), kScale, false, false);
        EXPECT_TRUE(image.has_value()) << node.id;
        return image.value_or(QImage());
    }

    TempHome home;
    ManualClock clock{1'800'000'000.0};
    ManualDelayScheduler scheduler;
    Preferences defaults{"com.tavikapp.step-painter-test"};
    std::unique_ptr<BoardStore> store;
};

struct Expected {
    std::string key;
    CardRect rect;
};

struct Face {
    std::string name;
    json data;
    std::vector<Expected> hits;
};

const Expected kMore{"more", {kW - 47, 21, 31, 31}};

Expected wellOpen(double wellH) { return {"open", {20, 84, kWW, wellH}}; }

// The chips of a wait card: measured widths on the row B + 5.
std::vector<Expected> chips(double B, const std::vector<int>& presets) {
    std::vector<Expected> out;
    for (int minutes : presets)
        out.push_back({"delay:set:" + std::to_string(minutes), {kMeasured, B + 5, kMeasured, 26}});
    out.push_back({"open", {kMeasured, B + 5, kMeasured, 26}});
    return out;
}

std::vector<Expected> join(std::vector<Expected> a, const std::vector<Expected>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool sameLength(double expected, double actual) { return std::isnan(expected) || std::abs(expected - actual) < 1e-6; }

TEST_F(StepPainterTest, EveryKindPaintsItsFaceRecordsItsControlsAndDrawsItsPorts) {
    // Avatars and link art from the workspace's own folders.
    const std::vector<QColor> faces{QColor(200, 80, 60), QColor(60, 120, 200), QColor(90, 170, 90),
                                    QColor(220, 180, 40), QColor(120, 60, 160)};
    json assignees = json::array();
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const auto file = ws() / "avatars" / ("teammate-" + std::to_string(i) + ".png");
        writePicture(file, 96, 96, faces[i]);
        assignees.push_back(file.string());
    }
    writePicture(ws() / "LinkArt" / "guide.png", 640, 400, QColor(250, 140, 40));

    const double notifyS = (kW - 40 - 16) / 3;
    const std::vector<Face> table = {
        {"delay-90",
         {{"kind", "delay"}, {"title", "Wait a little"}, {"minutes", 90}, {"ports", {"Next step"}}},
         join({kMore, wellOpen(68), {"delay:up", {kW - 62, 88, 36, 30}}, {"delay:down", {kW - 62, 118, 36, 30}}},
              chips(166, {5, 60, 90, 1440}))},
        {"delay-2880-window",
         {{"kind", "delay"}, {"minutes", 2880}, {"crossesWindow", true}, {"ports", {"Next step"}}},
         join({kMore, wellOpen(68), {"delay:up", {kW - 62, 88, 36, 30}}, {"delay:down", {kW - 62, 118, 36, 30}}},
              chips(166, {5, 60, 1440, 2880}))},
        {"delay-until-0900",
         {{"kind", "delay"}, {"until", "09:00"}, {"ports", {"Next step"}}},
         join({kMore, wellOpen(68), {"delay:up", {kW - 62, 88, 36, 30}}, {"delay:down", {kW - 62, 118, 36, 30}}},
              chips(166, {5, 30, 60, 1440}))},
        {"condition-rules",
         {{"kind", "condition"},
          {"title", "Who is it?"},
          {"rules", {{{"name", "Tag"}, {"value", "VIP"}}, {{"name", "Stage"}, {"value", ""}}}},
          {"ports", {"Tag “VIP”", "Stage", "Otherwise"}}},
         {kMore,
          wellOpen(80),
          {"cond:rule:0", {28, 90, kWW - 16, 28}},
          {"cond:rule:1", {28, 124, kWW - 16, 28}},
          {"cond:add", {20, 178, kWW, 34}},
          {"open", {20, 229, kWW, 52}}}},
        {"condition-empty",
         {{"kind", "condition"}, {"ports", {"Otherwise"}}},
         {kMore, wellOpen(46), {"cond:add", {20, 144, kWW, 34}}, {"open", {20, 195, kWW, 52}}}},
        {"split-80-20",
         {{"kind", "split"}, {"arms", {80, 20}}, {"ports", {"Arm A", "Arm B"}}},
         {kMore,
          wellOpen(104),
          {"split:arm:0", {28, 122, kWW - 16, 30}},
          {"split:arm:1", {28, 152, kWW - 16, 30}},
          {"split:add", {20, 202, kWW, 34}}}},
        {"split-seven-arms",
         {{"kind", "split"},
          {"arms", {20, 20, 15, 15, 10, 10, 10}},
          {"ports", {"Arm A", "Arm B", "Arm C", "Arm D", "Arm E", "Arm F", "Arm 7"}}},
         [] {
             std::vector<Expected> hits{kMore, wellOpen(254)};
             for (int i = 0; i < 7; ++i)
                 hits.push_back({"split:arm:" + std::to_string(i), {28, 122.0 + 30 * i, kWW - 16, 30}});
             hits.push_back({"split:add", {20, 352, kWW, 34}});
             return hits;
         }()},
        {"handoff-asked-48",
         {{"kind", "handoff"},
          {"title", "Over to the team"},
          {"hoursAsked", 48},
          {"assignees", assignees},
          {"assignedTo", "Priya"},
          {"ports", {"Replied", "No reply"}}},
         {kMore, {"open", {20, 84, kWW, 78}}, {"open", {20, 224, kWW, 58}}}},
        {"handoff-team",
         {{"kind", "handoff"}, {"hoursAsked", 12}, {"hours", 12}, {"ports", {"Next step"}}},
         {kMore, {"open", {20, 84, kWW, 78}}, {"open", {20, 172, kWW, 58}}}},
        {"notify-alert",
         {{"kind", "notify"},
          {"notifyText", "A VIP is asking about prices"},
          {"notifyVia", "alert"},
          {"ports", {"Next step"}}},
         {kMore,
          {"open", {20, 84, kWW, 86}},
          {"notify:via:channel", {20, 210, notifyS, 36}},
          {"notify:via:alert", {notifyS + 8 + 20, 210, notifyS, 36}},
          {"notify:via:both", {2 * (notifyS + 8) + 20, 210, notifyS, 36}}}},
        {"webhook-blocked",
         {{"kind", "webhook"},
          {"url", "http://localhost:8080/hook"},
          {"host", "localhost"},
          {"webhookState", "blocked"},
          {"ports", {"Next step"}}},
         {kMore, {"open", {20, 84, kWW, 84}}, {"open", {20, 178, kWW, 50}}}},
        {"webhook-ok-signed",
         {{"kind", "webhook"},
          {"url", "https://hooks.example.com/in"},
          {"webhookState", "ok"},
          {"hasSecret", true},
          {"ports", {"Next step"}}},
         {kMore, {"open", {20, 84, kWW, 84}}, {"open", {20, 178, kWW, 50}}}},
        {"goto-no-target", {{"kind", "goto"}}, {kMore, {"open", {20, 84, kWW, 72}}}},
        {"resource",
         {{"kind", "resource"},
          {"resourceName", "Pricing guide"},
          {"resourceDesc", "tavik.link/pricing"},
          {"resourceArt", "LinkArt/guide.png"},
          {"stats", {10, 5}},
          {"ports", {"Next step"}}},
         {kMore, wellOpen(80)}},
        {"resource-none", {{"kind", "resource"}, {"resourceDesc", "shown only with a name"}}, {kMore, wellOpen(80)}},
        {"image",
         {{"kind", "image"},
          {"imageUrl", "https://cdn.example.com/a.jpg"},
          {"imageSubtitle", "Spring drop"},
          {"stats", {120, 118, 64, 12}},
          {"ports", {"Next step"}}},
         {kMore, wellOpen(80)}},
        {"voice-audio",
         {{"kind", "voice"}, {"seconds", 75}, {"hasAudio", true}, {"ports", {"Next step"}}},
         {kMore, wellOpen(72)}},
        {"voice-none", {{"kind", "voice"}, {"seconds", 75}}, {kMore, wellOpen(72)}},
        {"tag",
         {{"kind", "tag"}, {"tag", "VIP"}, {"ports", {"Next step"}}},
         {kMore, wellOpen(70), {"tag:clear", {kMeasured, 84 + 35 - 13, 26, 26}}}},
        {"untag-empty", {{"kind", "untag"}}, {kMore, wellOpen(70)}},
        {"text-stop",
         {{"kind", "stop"}, {"text", "   \n  "}, {"ports", {"Starts with", "Later"}}},
         {kMore, wellOpen(68)}},
    };

    for (const auto& face : table) {
        SCOPED_TRACE(face.name);
        const Node node = stepCard("card-" + face.name, face.data);
        const QImage image = render(node);
        ASSERT_FALSE(image.isNull());
        saveCardShot(image, QString::fromStdString("step-" + face.name));

        const auto hits = StepCardHits::all(node.id);
        ASSERT_EQ(hits.size(), face.hits.size());
        for (std::size_t i = 0; i < hits.size(); ++i) {
            SCOPED_TRACE(face.hits[i].key);
            EXPECT_EQ(hits[i].key, face.hits[i].key);
            const CardRect& want = face.hits[i].rect;
            EXPECT_TRUE(sameLength(want.x, hits[i].rect.x) && sameLength(want.y, hits[i].rect.y) &&
                        sameLength(want.w, hits[i].rect.w) && sameLength(want.h, hits[i].rect.h))
                << hits[i].rect.x << "," << hits[i].rect.y << "," << hits[i].rect.w << "," << hits[i].rect.h;
        }

        // The outer part of the margin stays clear of shadow and dots.
        for (double p = -kMargin; p < node.w + kMargin; p += 3) {
            for (double edge : {-kMargin + 0.5, node.h + kMargin - 1}) ASSERT_EQ(qAlpha(pixelAt(image, p, edge)), 0);
        }
        for (double p = -kMargin; p < node.h + kMargin; p += 3) {
            for (double edge : {-kMargin + 0.5, node.w + kMargin - 1}) ASSERT_EQ(qAlpha(pixelAt(image, edge, p)), 0);
        }

        // Port dots where the geometry puts them: a white-centred ring on the
        // right edge, or a grey disc inside the card.
        const int ports = static_cast<int>(StepCardGeometry::ports(node).size());
        for (int i = 0; i < ports; ++i) {
            const double y = StepCardGeometry::stepPortY(node.data, i);
            const double inset = StepCardGeometry::portInset(node, i);
            if (inset == 0) {
                EXPECT_EQ(pixelAt(image, node.w, y), qRgba(255, 255, 255, 255)) << "port " << i;
                const QRgb ring = pixelAt(image, node.w + 7.5, y);
                EXPECT_GT(qAlpha(ring), 200) << "port " << i;
                EXPECT_LT(qRed(ring), 80) << "port " << i;
            } else {
                const QRgb disc = pixelAt(image, node.w - inset, y);
                EXPECT_EQ(qAlpha(disc), 255) << "port " << i;
                EXPECT_LT(qRed(disc), 170) << "port " << i;
            }
        }
    }
}

TEST_F(StepPainterTest, EachPaintReplacesTheCardsControls) {
    Node node = stepCard("card-repaint", {{"kind", "tag"}, {"tag", "VIP"}});
    render(node);
    ASSERT_EQ(StepCardHits::all(node.id).size(), 3u);
    node.data["tag"] = "";
    render(node);
    const auto hits = StepCardHits::all(node.id);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits.back().key, "open");
}

TEST(PercentLabelTest, FormatsTheShareOrADashWithoutATotal) {
    struct Case {
        long long count, total;
        std::string format, text;
    };
    for (const auto& c : std::vector<Case>{{0, 0, "%.0f%%", "—"},
                                           {5, -3, "%.0f%%", "—"},
                                           {2, 3, "%.0f%%", "67%"},
                                           {1, 3, "%.1f%%", "33.3%"},
                                           {5, 10, "%.0f%%", "50%"},
                                           {0, 10, "%.0f%%", "0%"},
                                           {10, 10, "%.0f%%", "100%"},
                                           // Formats that are not one "%.Nf" are not handed to printf.
                                           {2, 3, "%s", "67%"},
                                           {2, 3, "%n%.0f", "67%"},
                                           {2, 3, "%.0f %.0f", "67%"},
                                           {2, 3, "no figure", "67%"},
                                           {2, 3, "%.12f", "67%"}}) {
        EXPECT_EQ(percentLabel(c.count, c.total, c.format), c.text) << c.count << "/" << c.total << " " << c.format;
    }
}

// The figures line reads the first four stats as sent, delivered, opened and
// clicked: short lists count the rest as 0, and a card with nothing sent
// looks like one with no stats at all.
TEST_F(StepPainterTest, DeliveryFiguresReadShortAndMissingStatsAsZero) {
    auto face = [&](const json& stats) {
        json data{{"kind", "resource"}};
        if (!stats.is_null()) data["stats"] = stats;
        return render(stepCard("card-stats", data));
    };
    EXPECT_EQ(face({10, 5}), face({10, 5, 0, 0}));
    EXPECT_NE(face({10, 5}), face({10, 5, 1, 0}));
    const QImage none = face(json());
    EXPECT_EQ(none, face({0, 0, 0, 0}));
    EXPECT_EQ(none, face(json::array()));
    EXPECT_NE(none, face({1}));
}

// Every key with a value of the wrong type paints as if the key were absent.
TEST_F(StepPainterTest, DataOfTheWrongTypeTakesTheDefaults) {
    const json wrong{
        {"title", 7},        {"text", 7},          {"placeholder", false}, {"resourceName", 7},   {"resourceDesc", 7},
        {"resourceArt", 7},  {"imageUrl", 7},      {"imageTitle", 7},      {"imageSubtitle", 7},  {"seconds", "75"},
        {"hasAudio", "yes"}, {"tag", 7},           {"glyph", 7},           {"stats", "10"},       {"ports", "Next"},
        {"minutes", "90"},   {"until", 9},         {"crossesWindow", 1},   {"rules", "Tag"},      {"arms", {{"a", 1}}},
        {"hours", "12"},     {"hoursAsked", 48.5}, {"assignees", "me"},    {"assignedTo", 7},     {"notifyText", 7},
        {"notifyVia", 1},    {"url", 7},           {"webhookState", 7},    {"hasSecret", "true"}, {"gotoName", 7},
        {"trigger", "true"}};
    for (const std::string kind : {"resource", "image", "voice", "tag", "untag", "delay", "condition", "split",
                                   "handoff", "notify", "webhook", "goto", "stop", "teleport", ""}) {
        SCOPED_TRACE(kind);
        json bad = wrong;
        bad["kind"] = kind;
        const Node plain = stepCard("card-plain", {{"kind", kind}});
        const QImage expected = render(plain);
        const auto expectedHits = StepCardHits::all(plain.id);
        Node messy = stepCard("card-messy", bad);
        messy.h = plain.h;
        EXPECT_EQ(render(messy), expected);
        EXPECT_EQ(StepCardHits::all(messy.id), expectedHits);
    }
    EXPECT_EQ(render(stepCard("card-kind-number", {{"kind", 5}})), render(stepCard("card-kind-none", json::object())));
}

TEST_F(StepPainterTest, OddCardsPaintWithoutFailing) {
    // An unknown kind gets the text body under an empty kind line.
    const Node unknown = stepCard("card-unknown", {{"kind", "teleport"}, {"text", "Beam me up"}});
    render(unknown);
    const auto hits = StepCardHits::all(unknown.id);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].key, "open");

    Node flat = stepCard("card-flat", {{"kind", "delay"}});
    flat.w = 0;
    EXPECT_FALSE(renderCard(flat, store.get(), kScale, false, false).has_value());

    // Painted directly, a card of no width or with data that is no dictionary
    // still paints (and records) without reading out of bounds.
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    Pen pen(painter);
    paintStep(pen, flat, store.get());
    Node listData = stepCard("card-list-data", json::array({1, 2, 3}));
    paintStep(pen, listData, nullptr);
    EXPECT_EQ(StepCardHits::all(listData.id).front().key, "more");
    painter.end();

    // Art that is missing, transparent or a single pixel leaves a clean tile.
    writePicture(ws() / "LinkArt" / "clear.png", 64, 64, Qt::transparent);
    writePicture(ws() / "LinkArt" / "dot.png", 1, 1, Qt::red);
    const QImage noArt = render(stepCard("card-art", {{"kind", "resource"}}));
    EXPECT_EQ(render(stepCard("card-art", {{"kind", "resource"}, {"resourceArt", "LinkArt/missing.png"}})), noArt);
    EXPECT_NE(render(stepCard("card-art", {{"kind", "resource"}, {"resourceArt", "LinkArt/dot.png"}})), noArt);
    EXPECT_FALSE(render(stepCard("card-art", {{"kind", "resource"}, {"resourceArt", "LinkArt/clear.png"}})).isNull());
}

TEST_F(StepPainterTest, LinkArtReadsOnlyTheWorkspacePictureFolders) {
    writePicture(ws() / "LinkArt" / "cover.png", 800, 400, Qt::blue);
    writePicture(ws() / "media" / "m1", 50, 40, Qt::green);
    writePicture(ws() / "avatars" / "face.png", 300, 300, Qt::red);
    writePicture(home.path() / "elsewhere.png", 40, 40, Qt::red);
    writePicture(ws() / "notes" / "private.png", 40, 40, Qt::red);
    fs::create_symlink(home.path() / "elsewhere.png", ws() / "LinkArt" / "leak.png");

    const auto cover = linkArtImage("LinkArt/cover.png", 192, store.get());
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->size(), QSize(192, 96));
    EXPECT_TRUE(linkArtImage(ws() / "avatars" / "face.png", 72, store.get()));
    EXPECT_EQ(linkArtImage(ws() / "media" / "m1", 192, store.get())->size(), QSize(50, 40));

    for (const fs::path& refused :
         {home.path() / "elsewhere.png", fs::path("LinkArt/../../elsewhere.png"), fs::path("notes/private.png"),
          ws() / "LinkArt" / "leak.png", fs::path("LinkArt/missing.png"), fs::path(), fs::path("LinkArt")}) {
        EXPECT_FALSE(linkArtImage(refused, 72, store.get())) << refused;
    }
    EXPECT_FALSE(linkArtImage("LinkArt/cover.png", 72, nullptr));
    EXPECT_FALSE(linkArtImage("LinkArt/cover.png", 0, store.get()));
}

TEST_F(StepPainterTest, LinkArtIsCachedPerFileAndSize) {
    const fs::path file = ws() / "LinkArt" / "once.png";
    writePicture(file, 400, 400, Qt::darkCyan);
    ASSERT_TRUE(linkArtImage(file, 72, store.get()));
    // The file changes on disk: the same size answers from the cache, another
    // size decodes the new file.
    writePicture(file, 400, 400, Qt::yellow);
    EXPECT_EQ(linkArtImage(file, 72, store.get())->pixelColor(10, 10), QColor(Qt::darkCyan));
    EXPECT_EQ(linkArtImage(file, 144, store.get())->pixelColor(10, 10), QColor(Qt::yellow));

    // A miss is not remembered: the file found later is read.
    const fs::path late = ws() / "LinkArt" / "late.png";
    EXPECT_FALSE(linkArtImage(late, 72, store.get()));
    writePicture(late, 10, 10, Qt::magenta);
    EXPECT_TRUE(linkArtImage(late, 72, store.get()));
}

TEST(InstagramLogoTest, IsDrawnOnceFromTheProgramsResources) {
    const QImage* logo = instagramLogo();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo, instagramLogo());
    EXPECT_GE(logo->width(), 64);
    EXPECT_EQ(qAlpha(logo->pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(logo->pixel(logo->width() / 2, logo->height() / 8)), 255);
}

}  // namespace
}  // namespace tavik::test
