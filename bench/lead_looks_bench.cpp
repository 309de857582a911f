// How a lead looks, on the paths a long inbox takes:
//   - 5,000 inbox rows painted with the row painter (avatar initials, ring,
//     name, time, preview, stage and tag pills, unread count) into a picture,
//     against the same texts and fills drawn with bare QPainter calls (aim:
//     ratio at most 2);
//   - the tag picker's filter over 1,000 labels per keystroke, against
//     std::string::find over the same texts (aim: under 3 ms a keystroke).
// Rounds alternate ours and the floor, so a busy machine weighs on both.
// Run by hand, offscreen, from a Release build:
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_lead_looks_bench
#include "core/leads/tag_picker_model.h"
#include "core/messaging/thread_row_model.h"
#include "ui/design/os.h"
#include "ui/messaging/pill_plate.h"
#include "ui/messaging/thread_row.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using BenchClock = std::chrono::steady_clock;
constexpr int kRows = 5'000;
constexpr int kRounds = 6;
constexpr int kLabels = 1'000;
constexpr double kNow = 1'800'000'000;

double secondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

std::vector<tavik::ThreadRow> benchRows() {
    const char* names[] = {"Maya Lindqvist", "Jonas Ekberg", "Aiko Tanaka", "Léa Moreau", "Omar Haddad"};
    const char* stages[][2] = {{"new_lead", "New lead"},
                               {"qualified", "Qualified"},
                               {"call_booked", "Call booked"},
                               {"won", "Won"},
                               {"ghosted", "Ghosted"}};
    const char* tags[][3] = {{"Asked for price", "signal", "tag_sig_price"},
                             {"Hot lead", "temperature", "tag_temp_hot"},
                             {"Trust objection", "objection", "tag_obj_trust"}};
    std::vector<tavik::ThreadRow> rows;
    for (int i = 0; i < kRows; ++i) {
        tavik::ThreadRowModel m;
        m.id = "p" + std::to_string(i);
        m.displayName = std::string(names[i % 5]) + " " + std::to_string(i);
        m.handle = "@lead" + std::to_string(i);
        m.preview = "Is the 12-week plan still open? I could start next month if the price works for me.";
        m.stage = stages[i % 5][0];
        m.stageLabel = stages[i % 5][1];
        m.stamp = std::to_string(1 + i % 23) + "h";
        m.unread = i % 3 == 0 ? i % 140 : 0;
        m.windowExpiresAt = kNow + (i % 30) * 3600;
        m.lastInboundAt = m.lastMessageAt = kNow - 3600;
        tavik::ThreadTag tag;
        tag.label = tags[i % 3][0];
        tag.facet = tags[i % 3][1];
        tag.tagID = tags[i % 3][2];
        tag.by = "human";
        m.tags = {tag};
        tavik::ThreadRow row;
        row.m = std::make_shared<const tavik::ThreadRowModel>(std::move(m));
        rows.push_back(std::move(row));
    }
    return rows;
}

double paintRows(QImage& canvas, const std::vector<tavik::ThreadRow>& rows) {
    tavik::ThreadRowPaint env;
    env.now = kNow;
    const auto start = BenchClock::now();
    QPainter p(&canvas);
    for (const auto& row : rows) row.paint(p, QRectF(0, 0, canvas.width() / canvas.devicePixelRatio(), 82), env);
    return secondsSince(start);
}

// The same texts and fills with plain calls: no layout, no glyphs, no cuts.
double paintBare(QImage& canvas, const std::vector<tavik::ThreadRow>& rows) {
    const QFont name = tavik::OS::tavikText(16, QFont::Medium);
    const QFont small = tavik::OS::tavikText(12);
    const QFont preview = tavik::OS::tavikText(14);
    const QFont pill = tavik::PillPlate::labelFont();
    const QColor field(0, 0, 0, 10);
    const auto start = BenchClock::now();
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& row : rows) {
        const auto& m = *row.m;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(96, 99, 106, 51));
        p.drawEllipse(QRectF(11, 11, 36, 36));
        p.setPen(QColor(14, 15, 17));
        p.setFont(small);
        p.drawText(QRectF(11, 11, 36, 36), Qt::AlignCenter, QStringLiteral("ML"));
        p.setFont(name);
        p.drawText(QRectF(57, 8, 260, 20), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(m.displayName));
        p.setFont(small);
        p.drawText(QRectF(360, 8, 40, 20), Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(m.stamp));
        p.setFont(preview);
        p.drawText(QRectF(57, 32, 340, 17), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(m.preview));
        p.setPen(Qt::NoPen);
        p.setBrush(field);
        p.drawRoundedRect(QRectF(57, 54, 100, 23), 11.5, 11.5);
        p.drawRoundedRect(QRectF(162, 54, 120, 23), 11.5, 11.5);
        p.setPen(QColor(14, 15, 17));
        p.setFont(pill);
        p.drawText(QRectF(65, 54, 90, 23), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(m.stageLabel));
        p.drawText(QRectF(170, 54, 110, 23), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(m.tags[0].label));
        if (m.unread > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 31, 34));
            p.drawRoundedRect(QRectF(380, 57, 20, 17), 8.5, 8.5);
            p.setPen(Qt::white);
            p.drawText(QRectF(380, 57, 20, 17), Qt::AlignCenter, QString::number(m.unread));
        }
    }
    return secondsSince(start);
}

std::vector<tavik::TagRecord> benchLabels() {
    const char* words[] = {"Hot",    "Warm",     "Cold",  "Lead",   "Café",   "Budget", "Price", "Trust",
                           "Timing", "Referral", "Coach", "Client", "Follow", "Naïve",  "Plan",  "Call"};
    std::vector<tavik::TagRecord> all;
    for (int i = 0; i < kLabels; ++i) {
        tavik::TagRecord tag;
        tag.label = std::string(words[i % 16]) + " " + words[(i / 16) % 16] + " " + std::to_string(i);
        tag.id = "tag_bench_" + std::to_string(i);
        all.push_back(std::move(tag));
    }
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.label < b.label; });
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto rows = benchRows();
    QImage canvas(QSize(420, 82), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    paintRows(canvas, rows);  // fills the glyph, art and shadow caches
    paintBare(canvas, rows);
    double ours = 1e9, bare = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        ours = std::min(ours, paintRows(canvas, rows));
        bare = std::min(bare, paintBare(canvas, rows));
    }
    std::printf("rows: %d painted in %.1f ms, bare %.1f ms, ratio %.2f (aim <= 2)\n", kRows, ours * 1e3, bare * 1e3,
                ours / bare);

    const auto all = benchLabels();
    const std::vector<tavik::TagRecord> mine;
    const std::string typed = "cafe lead 4";
    std::vector<std::string> labels;
    for (const auto& tag : all) labels.push_back(tag.label);
    double filter = 1e9, find = 1e9;
    std::size_t kept = 0, found = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto start = BenchClock::now();
        for (std::size_t n = 1; n <= typed.size(); ++n)
            kept += tavik::TagPickerModel::matches(all, mine, typed.substr(0, n)).size();
        filter = std::min(filter, secondsSince(start) / typed.size());
        start = BenchClock::now();
        for (std::size_t n = 1; n <= typed.size(); ++n) {
            const std::string query = typed.substr(0, n);
            for (const auto& label : labels) found += label.find(query) != std::string::npos;
        }
        find = std::min(find, secondsSince(start) / typed.size());
    }
    std::printf("picker: %d labels, %.3f ms a keystroke (aim < 3), std::string::find %.3f ms, ratio %.1f [%zu %zu]\n",
                kLabels, filter * 1e3, find * 1e3, filter / find, kept, found);
    return 0;
}
