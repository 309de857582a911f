// Note faces painted offscreen through `renderCard`, in both looks: one
// picture per kind of note (written for a reviewer), and pixels that show
// the look was chosen, the blank editor leaves the text area bare, the
// header rule, pill and link symbol land where the face puts them. Also the
// ask button and the ice pill, resting and pressed.
#include "ui/board/note_painter.h"

#include "core/board/note_card.h"
#include "core/util/clock.h"
#include "support/qt/shots.h"
#include "ui/board/ask_face_painter.h"
#include "ui/board/card_kit.h"
#include "ui/board/pen.h"
#include "ui/board/render_card.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using nlohmann::json;

constexpr double kNoteScale = 2;
constexpr double kNoteMargin = 34;
constexpr double kNoteW = 300;
constexpr double kNoteH = 240;

Node noteCard(json data, double w = kNoteW, double h = kNoteH) {
    Node node;
    node.id = "note-1";
    node.type = "note";
    node.w = w;
    node.h = h;
    node.data = std::move(data);
    return node;
}

QImage renderNote(const Node& node, bool modern) {
    CardFaceForTests face(modern);
    auto image = renderCard(node, nullptr, kNoteScale, false, false);
    EXPECT_TRUE(image.has_value());
    return image.value_or(QImage());
}

QColor noteColorAt(const QImage& image, double x, double y) {
    return QColor::fromRgba(image.pixel(static_cast<int>(std::lround((x + kNoteMargin) * kNoteScale)),
                                        static_cast<int>(std::lround((y + kNoteMargin) * kNoteScale))));
}

// The brightest grey in a card-point rectangle.
int noteBrightest(const QImage& image, double x, double y, double w, double h) {
    int best = 0;
    for (int py = static_cast<int>((y + kNoteMargin) * kNoteScale);
         py < static_cast<int>((y + h + kNoteMargin) * kNoteScale); ++py)
        for (int px = static_cast<int>((x + kNoteMargin) * kNoteScale);
             px < static_cast<int>((x + w + kNoteMargin) * kNoteScale); ++px)
            best = std::max(best, qGray(image.pixel(px, py)));
    return best;
}

struct NoteVariant {
    std::string name;
    json data;
};

std::vector<NoteVariant> noteVariants() {
    const double now = Clock::system().now();
    return {
        {"plain", {{"text", "Reply within an hour when a lead asks about prices."}, {"createdAt", now - 3 * 3600}}},
        {"titled",
         {{"text", "Plan\nCall Anna about the launch, then send the recap to the team."},
          {"updatedAt", now - 30},
          {"_conn", 3}}},
        {"assembled-question",
         {{"text", "Why do trial users stall?\nMost stop after the second email."},
          {"assembled", true},
          {"assembledKind", "question"}}},
        {"claim-evidence",
         {{"text", "Pricing page\nThey said the yearly plan felt like a trap."},
          {"assembled", true},
          {"evidenceKey", "call-42"},
          {"evidenceChip", "CALL"},
          {"evidenceAt", 1'700'000'000}}},
        {"overruled",
         {{"text", "Launch on Monday\nThe list is warm enough."},
          {"assembled", true},
          {"assembledCite", "Open rates rose 18% over the last three sends"},
          {"assembledWeakest", true},
          {"overruled", "Wait for the webinar"}}},
        {"editing-blank", {{"text", ""}, {"editingBlank", true}}},
        {"empty", {{"text", "  \n "}}},
    };
}

TEST(NotePainterTest, EveryVariantPaintsInBothLooks) {
    for (const bool modern : {false, true}) {
        for (const auto& v : noteVariants()) {
            const QImage image = renderNote(noteCard(v.data), modern);
            ASSERT_FALSE(image.isNull()) << v.name;
            const QString name =
                QStringLiteral("note-%1-%2@2x")
                    .arg(modern ? QStringLiteral("aurora") : QStringLiteral("classic"), QString::fromStdString(v.name));
            EXPECT_TRUE(saveCardShot(image, name)) << name.toStdString();
            // The card itself is opaque enough to read against the board.
            EXPECT_GT(noteColorAt(image, kNoteW / 2, kNoteH / 2).alphaF(), 0.8) << v.name;
        }
    }
}

TEST(NotePainterTest, TheSettingPicksTheLook) {
    const Node node = noteCard({{"text", "Plan\nCall Anna"}});
    const QImage classic = renderNote(node, false), aurora = renderNote(node, true);
    // The aurora face folds its corner: a lit crease along y 30 on the right.
    const double x = kNoteW - 20;
    EXPECT_GT(noteBrightest(aurora, x, 29.5, 1, 1) - noteBrightest(aurora, x, 22, 1, 1), 10);
    EXPECT_LT(std::abs(noteBrightest(classic, x, 29.5, 1, 1) - noteBrightest(classic, x, 22, 1, 1)), 4);
    // The classic card's text starts at x 33 below y 30.
    EXPECT_GT(noteBrightest(classic, 33, 30, 60, 20), 150);
}

TEST(NotePainterTest, BlankEditorLeavesTheTextAreaBare) {
    for (const bool modern : {false, true}) {
        const QImage blank = renderNote(noteCard({{"text", ""}, {"editingBlank", true}}), modern);
        const QImage prompt = renderNote(noteCard({{"text", ""}}), modern);
        // Text area and footer: prompts on the empty note, nothing while editing.
        EXPECT_GT(noteBrightest(prompt, 30, 40, 200, 60), 60) << modern;
        EXPECT_LT(noteBrightest(blank, 30, 40, 200, 60), 40) << modern;
        EXPECT_LT(noteBrightest(blank, 26, kNoteH - 40, 150, 25), 40) << modern;
    }
    // The aurora tag still reads "NOTE" at the top right.
    EXPECT_GT(
        noteBrightest(renderNote(noteCard({{"text", ""}, {"editingBlank", true}}), true), kNoteW - 70, 10, 45, 10), 60);
}

TEST(NotePainterTest, HeaderRuleAndKeepPillLandWhereTheFaceSays) {
    const AuroraMetrics m = auroraMetrics(kNoteW, kNoteH);
    const QImage overruled = renderNote(noteCard({{"text", "x"}, {"overruled", "No"}}), true);
    const QColor rule = noteColorAt(overruled, m.pad + m.textWidth / 2, m.pad + 35.75);
    EXPECT_GT(rule.red(), 140);
    EXPECT_LT(rule.green(), 100);

    const QImage weakest = renderNote(noteCard({{"text", "x"}, {"assembled", true}, {"assembledWeakest", true}}), true);
    const QColor amber = noteColorAt(weakest, m.pad + m.textWidth / 2, m.pad + 35.75);
    EXPECT_GT(amber.red(), 140);
    EXPECT_GT(amber.green(), 100);
    EXPECT_LT(amber.blue(), 90);

    // The pill's face is a pale blue-grey; an evidence note has no pill there.
    // Measured on a device of the card bitmap's 72 dots per inch.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(2835);
    probe.setDotsPerMeterY(2835);
    QPainter painter(&probe);
    const NotePill pill =
        noteActionPillMetrics(kNoteW, kNoteH, true, true, FontMeasurer(cardFont(11, QFont::DemiBold), &painter),
                              FontMeasurer(cardFont(12, QFont::DemiBold), &painter));
    const QImage kept = renderNote(noteCard({{"text", "x"}, {"assembled", true}}), true);
    const QColor face = noteColorAt(kept, pill.rect.x + 5, pill.rect.y + pill.rect.h * 0.35);
    EXPECT_GT(face.blue(), 150);
    EXPECT_GT(face.blue(), face.red());
    const QImage evidence = renderNote(noteCard({{"text", "x"}, {"assembled", true}, {"evidenceKey", 1}}), true);
    EXPECT_LT(qGray(noteColorAt(evidence, pill.rect.x + 5, pill.rect.y + pill.rect.h * 0.35).rgb()), 60);
}

TEST(NotePainterTest, WireCountShowsTheLinkSymbol) {
    // No stamp value that is a number: the meta line is empty, so only the
    // symbol and count can ink the footer's start.
    const json quiet = {{"text", "x"}, {"updatedAt", nullptr}};
    json linked = quiet;
    linked["_conn"] = 3;
    const AuroraMetrics m = auroraMetrics(kNoteW, kNoteH);
    const double yC = kNoteH - m.pad - 5.5;
    const QImage with = renderNote(noteCard(linked), true);
    saveCardShot(with, QStringLiteral("note-aurora-linked@2x"));
    EXPECT_GT(noteBrightest(with, m.pad, yC - 5.39, 10.78, 10.78), 50);
    EXPECT_GT(noteBrightest(with, m.pad + 15.78, yC - 6, 10, 12), 80);  // the count
    EXPECT_LT(noteBrightest(renderNote(noteCard(quiet), true), m.pad, yC - 6, 40, 12), 40);
    json none = quiet;
    none["_conn"] = 0;
    EXPECT_LT(noteBrightest(renderNote(noteCard(none), true), m.pad, yC - 6, 40, 12), 40);
}

// A small transparent canvas at 2 pixels per point for the button art.
struct ArtCanvas {
    QImage image{300, 110, QImage::Format_ARGB32_Premultiplied};
    ArtCanvas() { image.fill(Qt::transparent); }
    template <typename F>
    void paint(F&& f) {
        QPainter painter(&image);
        painter.scale(2, 2);
        Pen pen(painter);
        f(pen);
    }
    QColor at(double x, double y) const {
        return QColor::fromRgba(image.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)));
    }
};

TEST(NotePainterTest, PressedIcePillDarkensItsFaceTo84Percent) {
    ArtCanvas rest, down;
    const QRectF rect(10, 10, 60, 30);
    rest.paint([&](Pen& pen) { icePillPaint(pen, rect, 15, 0); });
    down.paint([&](Pen& pen) { icePillPaint(pen, rect, 15, 1); });
    saveCardShot(rest.image, QStringLiteral("ice-pill@2x"));
    saveCardShot(down.image, QStringLiteral("ice-pill-pressed@2x"));
    const QColor a = rest.at(40, 22), b = down.at(40, 22);
    for (auto [ra, rb] : {std::pair{a.red(), b.red()}, std::pair{a.green(), b.green()}, std::pair{a.blue(), b.blue()}})
        EXPECT_NEAR(rb, ra * 0.84, 2.0);
}

TEST(NotePainterTest, AskButtonArt) {
    ArtCanvas capsule, bar;
    const double w = askFaceWidth(34);
    capsule.paint([&](Pen& pen) { askArtPaint(pen, QRectF(8, 8, w, 34), false); });
    bar.paint([&](Pen& pen) { askArtPaint(pen, QRectF(4, 8, 92, 34), true); });
    saveCardShot(capsule.image, QStringLiteral("ask-button@2x"));
    saveCardShot(bar.image, QStringLiteral("ask-button-bar@2x"));
    // Pearl body at the left end, dark label in the middle.
    const QColor body = capsule.at(8 + 17, 8 + 26);
    EXPECT_NEAR(body.red(), 170, 25);
    EXPECT_GT(body.alpha(), 240);
    int darkest = 255;
    for (double x = 8 + 17; x < 8 + w - 17; x += 0.5) darkest = std::min(darkest, qGray(capsule.at(x, 25).rgb()));
    EXPECT_LT(darkest, 90);
}

}  // namespace
}  // namespace tavik::test
