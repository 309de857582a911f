#include "ui/board/route_bodies.h"

#include "core/automations/automation_vocabulary.h"
#include "core/board/board_store.h"
#include "core/board/step_card_geometry.h"
#include "core/messaging/avatar_file.h"
#include "core/util/locked.h"
#include "core/util/utf8.h"
#include "ui/board/board_imaging.h"
#include "ui/board/card_kit.h"
#include "ui/board/pen.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initBoardResources() { Q_INIT_RESOURCE(board); }

namespace tavik {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

QColor withAlpha(const QColor& color, double alpha) {
    QColor out = color;
    out.setAlphaF(static_cast<float>(alpha));
    return out;
}

QColor routeColor(int r, int g, int b, double a) { return rgba(r / 255.0, g / 255.0, b / 255.0, a); }

// ---- Panels

struct Box {
    double x, y, w, h;
    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + w; }
    double maxY() const { return y + h; }
    double midY() const { return y + h / 2; }
    CardRect rect() const { return {x, y, w, h}; }
};

void panel(Pen& pen, const Box& box, const StepInk& ink) {
    pen.fillRoundRect(box.x, box.y, box.w, box.h, 14, ink.well);
    pen.strokeRoundRect(box.x + 1, box.y + 1, box.w - 2, box.h - 2, 14, ink.wellRim, 1);
}

void caption(Pen& pen, const std::string& text, const Box& box, const StepInk& ink) {
    pen.text(QString::fromStdString(text).toUpper().toStdString(), box.minX() + 16, box.minY() + 16,
             cardFont(9.5, QFont::Medium), ink.faint, PenAlign::left, true);
}

// ---- Handoff

std::vector<CardHit> handoffBody(Pen& pen, const Node& node, const StepInk& ink, const BoardStore* store) {
    const double W = node.w;
    const json& data = node.data;
    const long long hours = StepData::count(data, "hours", 24);
    const auto asked = StepData::count(data, "hoursAsked");
    std::vector<CardHit> hits;

    const Box wait{20, 84, W - 40, 78};
    panel(pen, wait, ink);
    pen.glyph("clock", wait.minX() + 28, wait.midY(), 16, ink.dim);
    pen.text(std::to_string(hours) + "h", wait.minX() + 52, wait.midY() - 10, cardFont(20, QFont::Normal), ink.ink,
             PenAlign::left, true);
    pen.text("Wait for a human reply", wait.minX() + 52, wait.midY() + 13, cardFont(11.5, QFont::Normal), ink.faint,
             PenAlign::left, true);
    pen.glyph("chevron.down", wait.maxX() - 22, wait.midY(), 12, ink.faint);
    hits.push_back({wait.rect(), "open"});

    const bool capped = asked && hours < *asked;
    if (capped) {
        const Box notice{20, 172, W - 40, 38};
        const QColor amber = routeColor(240, 168, 78, 1);
        pen.fillRoundRect(notice.x, notice.y, notice.w, notice.h, 14, withAlpha(amber, 0.11));
        pen.strokeRoundRect(notice.x + 1, notice.y + 1, notice.w - 2, notice.h - 2, 14, withAlpha(amber, 0.26), 1);
        QPainter& p = pen.painter();
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(amber);
        p.drawEllipse(QRectF(notice.minX() + 15, notice.midY() - 4, 8, 8));
        p.restore();
        const QFont font = cardFont(11, QFont::Normal);
        const std::string line = "Asked for " + std::to_string(*asked) + "h — capped at 24h by Instagram";
        pen.text(pen.ellipsize(line, font, notice.w - 60), notice.minX() + 30, notice.midY(), font,
                 routeColor(255, 216, 174, 0.95), PenAlign::left, true);
        pen.glyph("info.circle", notice.maxX() - 20, notice.midY(), 12, withAlpha(amber, 0.75));
    }

    const Box team{20, capped ? 224.0 : 172.0, W - 40, 58};
    panel(pen, team, ink);
    double x = team.minX() + 16;
    const std::vector<std::string> avatars = StepData::texts(data, "assignees");
    QPainter& p = pen.painter();
    if (avatars.empty()) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(routeColor(23, 24, 27, 0.07));
        p.drawEllipse(QRectF(x, team.midY() - 13.5, 27, 27));
        p.restore();
        pen.glyph("person.2.fill", x + 13.5, team.midY(), 12, ink.faint);
        x += 33;
    } else {
        const std::size_t shown = std::min<std::size_t>(avatars.size(), 3);
        for (std::size_t i = 0; i < shown; ++i) {
            const QRectF circle(x, team.midY() - 13.5, 27, 27);
            p.save();
            QPainterPath clip;
            clip.addEllipse(circle);
            p.setClipPath(clip);
            const auto face = linkArtImage(avatars[i], 72, store);
            if (face && face->width() >= 1 && face->height() >= 1) {
                pen.drawCover(*face, circle.x(), circle.y(), circle.width(), circle.height());
            } else {
                p.fillRect(circle, routeColor(23, 24, 27, 0.12));
            }
            p.restore();
            p.save();
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(ink.plate, 2));
            p.drawEllipse(circle.adjusted(1, 1, -1, -1));
            p.restore();
            x += 18;
        }
    }
    const QFont lead = cardFont(11.5, QFont::Normal);
    const std::string assignedTo = "Assigned to ";
    pen.text(assignedTo, x + 18, team.midY(), lead, ink.faint, PenAlign::left, true);
    std::string name = StepData::text(data, "assignedTo");
    if (name.empty()) name = "your team";
    const QFont nameFont = cardFont(12.5, QFont::DemiBold);
    const double nameWidth = (team.maxX() - 36) - (x + 18) - 62;
    pen.text(pen.ellipsize(name, nameFont, nameWidth), x + 18 + pen.measure(assignedTo, lead), team.midY(), nameFont,
             ink.ink, PenAlign::left, true);
    pen.glyph("chevron.down", team.maxX() - 22, team.midY(), 12, ink.faint);
    hits.push_back({team.rect(), "open"});
    return hits;
}

// ---- Notify

std::vector<CardHit> notifyBody(Pen& pen, const Node& node, const StepInk& ink) {
    const double W = node.w;
    const json& data = node.data;
    std::vector<CardHit> hits;

    const Box message{20, 84, W - 40, 86};
    panel(pen, message, ink);
    const std::string stored = StepData::text(data, "notifyText");
    const bool blank = utf8::trimmed(stored).empty();
    const QFont body = cardFont(13, QFont::Normal);
    const auto lines = pen.wrap(blank ? std::string("Nothing written yet") : stored, body, message.w - 36, 2);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        pen.text(lines[i], message.minX() + 18, message.minY() + 22 + 19.0 * i, body, blank ? ink.faint : ink.ink);

    const QFont chipFont = cardFont(11, QFont::Medium);
    const std::string channel = "#general";
    const double textWidth = pen.measure(channel, chipFont);
    const double c = textWidth + 20;
    pen.fillRoundRect(message.maxX() - 14 - c, message.maxY() - 30, c, 22, 11, routeColor(23, 24, 27, 0.07));
    pen.text(channel, message.maxX() - 14 - c / 2 - textWidth / 2, message.maxY() - 19, chipFont, ink.dim,
             PenAlign::left, true);
    hits.push_back({message.rect(), "open"});

    pen.text("Notify via", 22, 195, cardFont(11, QFont::Normal), ink.faint, PenAlign::left, true);

    const double S = (W - 40 - 16) / 3;
    const int chosen = AutomationNotifyVia::index(StepData::text(data, "notifyVia"));
    const auto& channels = AutomationNotifyVia::channels();
    for (int i = 0; i < static_cast<int>(channels.size()); ++i) {
        const bool on = i == chosen;
        const double x = (S + 8) * i + 20;
        pen.fillRoundRect(x, 210, S, 36, 10, rgba(1, 1, 1, on ? 0.08 : 0.04));
        if (on) pen.strokeRoundRect(x + 1, 211, S - 2, 34, 10, routeColor(23, 24, 27, 0.3), 1);
        const QFont labelFont = cardFont(11.5, on ? QFont::DemiBold : QFont::Normal);
        const std::string label(channels[i].title);
        const double L = x + S / 2 - pen.measure(label, labelFont) / 2;
        pen.glyph(channels[i].symbol, L - 10, 228, 12, on ? ink.ink : ink.faint);
        pen.text(label, L + 8, 228, labelFont, on ? ink.ink : ink.dim, PenAlign::left, true);
        hits.push_back({{x, 210, S, 36}, "notify:via:" + std::string(channels[i].key)});
    }
    return hits;
}

// ---- Webhook

std::vector<CardHit> webhookBody(Pen& pen, const Node& node, const StepInk& ink) {
    const double W = node.w;
    const json& data = node.data;
    std::vector<CardHit> hits;

    const Box address{20, 84, W - 40, 84};
    panel(pen, address, ink);
    caption(pen, "URL", address, ink);
    const std::string url = StepData::text(data, "url");
    const QFont urlFont = cardFont(13, QFont::Medium);
    pen.text(pen.ellipsize(url.empty() ? std::string("No address set") : url, urlFont, address.w - 56),
             address.minX() + 16, address.minY() + 38, urlFont, url.empty() ? ink.dim : ink.ink, PenAlign::left, true);
    pen.glyph("chevron.right", address.maxX() - 22, address.minY() + 38, 12, ink.faint);

    const std::string state = StepData::text(data, "webhookState", "unset");
    QColor statusColor = ink.warn;
    std::string status = "Refused — must be a public https address";
    if (state == "ok") {
        statusColor = ink.good;
        status = StepData::flag(data, "hasSecret") ? "Connected · signed" : "Connected";
    } else if (state == "unset") {
        statusColor = ink.faint;
        status = "Nothing to post to";
    }
    QPainter& p = pen.painter();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(statusColor);
    p.drawEllipse(QRectF(address.minX() + 17, address.maxY() - 24, 7, 7));
    p.restore();
    const QFont statusFont = cardFont(11.5, QFont::Normal);
    pen.text(pen.ellipsize(status, statusFont, address.w - 50), address.minX() + 31, address.maxY() - 21, statusFont,
             statusColor, PenAlign::left, true);
    hits.push_back({address.rect(), "open"});

    const Box send{20, 178, W - 40, 50};
    panel(pen, send, ink);
    pen.text("Send data", send.minX() + 16, send.midY(), cardFont(12.5, QFont::DemiBold), ink.ink, PenAlign::left,
             true);
    const QFont summaryFont = cardFont(12, QFont::Normal);
    const std::string summary = "Lead + Custom Fields";
    pen.text(summary, send.maxX() - 40 - pen.measure(summary, summaryFont), send.midY(), summaryFont, ink.dim,
             PenAlign::left, true);
    pen.glyph("chevron.right", send.maxX() - 22, send.midY(), 12, ink.faint);
    hits.push_back({send.rect(), "open"});
    return hits;
}

// ---- Goto

std::vector<CardHit> gotoBody(Pen& pen, const Node& node, const StepInk& ink) {
    const double W = node.w;
    std::vector<CardHit> hits;

    const Box target{20, 84, W - 40, 72};
    panel(pen, target, ink);
    caption(pen, "Select automation", target, ink);
    const std::string name = StepData::text(node.data, "gotoName");
    const QFont nameFont = cardFont(13.5, QFont::Medium);
    pen.text(pen.ellipsize(name.empty() ? std::string("No automation chosen") : name, nameFont, target.w - 56),
             target.minX() + 16, target.minY() + 46, nameFont, name.empty() ? ink.dim : ink.ink, PenAlign::left, true);
    pen.glyph("chevron.down", target.maxX() - 22, target.minY() + 46, 12, ink.faint);
    hits.push_back({target.rect(), "open"});

    const Box explainer{20, 166, W - 40, 72};
    panel(pen, explainer, ink);
    pen.glyph("point.topleft.down.curvedto.point.bottomright.up", explainer.minX() + 28, explainer.minY() + 24, 15,
              ink.accent.value_or(ink.dim));
    pen.text("Continue the journey", explainer.minX() + 52, explainer.minY() + 20, cardFont(12.5, QFont::DemiBold),
             ink.ink, PenAlign::left, true);
    const QFont small = cardFont(11, QFont::Normal);
    const auto lines =
        pen.wrap("Send this contact to another automation when this step completes.", small, explainer.w - 68, 2);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        pen.text(lines[i], explainer.minX() + 52, explainer.minY() + 36 + 15.0 * i, small, ink.faint);
    return hits;
}

// ---- Link art

// The workspace folders a picture may come from: the store's media folder and
// the media folders pictures are downloaded into.
bool insideArtFolders(const fs::path& real, const fs::path& workspace) {
    std::error_code ec;
    std::vector<fs::path> roots{workspace / "media"};
    for (auto folder : {AvatarFile::kLinkArtFolder, AvatarFile::kAvatarsFolder, AvatarFile::kInstagramFolder})
        roots.push_back(workspace / std::string(folder));
    for (const auto& root : roots) {
        const fs::path base = fs::canonical(root, ec);
        if (ec) continue;
        auto [baseEnd, realAt] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
        if (baseEnd == base.end() && realAt != real.end()) return true;
    }
    return false;
}

// The real file `path` names when it lies inside the art folders; judged on
// the resolved path, so neither ".." nor a link leads out.
std::optional<fs::path> artFile(const fs::path& path, const BoardStore* store) {
    if (!store || path.empty()) return std::nullopt;
    const fs::path& workspace = store->options().folder;
    if (workspace.empty()) return std::nullopt;
    const fs::path candidate = path.is_absolute() ? path : workspace / path;
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) return std::nullopt;
    fs::path real = fs::canonical(candidate, ec);
    if (ec || !insideArtFolders(real, workspace)) return std::nullopt;
    return real;
}

// Pictures larger than this are not art and are not read.
constexpr std::uintmax_t kLargestArtBytes = 32u * 1024u * 1024u;

std::optional<QImage> decodeArt(const fs::path& file, int maxPixel) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || size == 0 || size > kLargestArtBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto decoded = qtBoardImaging().decode(bytes, maxPixel);
    if (!decoded) return std::nullopt;
    const QImage* image = boardImage(*decoded);
    if (!image || image->isNull()) return std::nullopt;
    return *image;
}

Locked<std::map<std::string, QImage>>& artCache() {
    static Locked<std::map<std::string, QImage>> cache;
    return cache;
}

}  // namespace

std::vector<CardHit> paintRouteBody(Pen& pen, const Node& node, const std::string& kind, const BoardStore* store) {
    const StepInk ink = stepInk(kind);
    if (kind == "handoff") return handoffBody(pen, node, ink, store);
    if (kind == "notify") return notifyBody(pen, node, ink);
    if (kind == "webhook") return webhookBody(pen, node, ink);
    if (kind == "goto") return gotoBody(pen, node, ink);
    return {};
}

std::optional<QImage> linkArtImage(const fs::path& path, int maxPixel, const BoardStore* store) {
    if (maxPixel < 1) return std::nullopt;
    const auto file = artFile(path, store);
    if (!file) return std::nullopt;
    const std::string key = file->string() + "|" + std::to_string(maxPixel);
    auto hit = artCache().mutate([&](auto& cache) -> std::optional<QImage> {
        auto it = cache.find(key);
        return it == cache.end() ? std::nullopt : std::optional<QImage>(it->second);
    });
    if (hit) return hit;
    // Decoded outside the lock: two painters asking at once may both decode,
    // and the later one's picture stays.
    auto image = decodeArt(*file, maxPixel);
    if (image) artCache().mutate([&](auto& cache) { cache[key] = *image; });
    return image;
}

const QImage* instagramLogo() {
    static const std::optional<QImage> logo = []() -> std::optional<QImage> {
        initBoardResources();
        QSvgRenderer svg(QStringLiteral(":/tavik/board/art/instagram-official.svg"));
        if (!svg.isValid()) return std::nullopt;
        const QSize size = svg.defaultSize().isValid() ? svg.defaultSize() : QSize(128, 128);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        return image;
    }();
    return logo ? &*logo : nullptr;
}

std::string percentLabel(long long count, long long total, const std::string& format) {
    if (total <= 0) return "—";
    // The format is checked rather than handed to printf: one "%.Nf" and any
    // number of "%%", nothing else after a "%".
    auto render = [&](const std::string& f) -> std::optional<std::string> {
        const double value = static_cast<double>(count) / static_cast<double>(total) * 100.0;
        std::string out;
        bool converted = false;
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (f[i] != '%') {
                out += f[i];
                continue;
            }
            if (i + 1 < f.size() && f[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            int precision = 6;
            std::size_t j = i + 1;
            if (j < f.size() && f[j] == '.') {
                if (j + 1 >= f.size() || !std::isdigit(static_cast<unsigned char>(f[j + 1]))) return std::nullopt;
                precision = f[j + 1] - '0';
                j += 2;
            }
            if (converted || j >= f.size() || f[j] != 'f') return std::nullopt;
            char buffer[400];
            std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
            out += buffer;
            converted = true;
            i = j;
        }
        if (!converted) return std::nullopt;
        return out;
    };
    if (auto text = render(format)) return *text;
    return *render("%.0f%%");
}

}  // namespace tavik
