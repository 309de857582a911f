#include "ui/board/note_painter.h"

#include "core/board/note_card.h"
#include "core/util/clock.h"
#include "ui/board/ask_face_painter.h"
#include "ui/board/card_kit.h"
#include "ui/board/pen.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

using nlohmann::json;

QColor noteRgb(int r, int g, int b, double a = 1) { return rgba(r / 255.0, g / 255.0, b / 255.0, a); }
QColor noteWhite(double a) { return noteRgb(255, 255, 255, a); }
QColor noteBlack(double a) { return noteRgb(0, 0, 0, a); }
QColor noteRed(double a) { return noteRgb(198, 92, 78, a); }
QColor noteAmber(double a) { return noteRgb(214, 158, 78, a); }
QColor noteToned(NoteTone tone, double a) {
    switch (tone) {
        case NoteTone::red:
            return noteRed(a);
        case NoteTone::amber:
            return noteAmber(a);
        case NoteTone::plain:
            break;
    }
    return noteWhite(a);
}

// Each phase of the aurora face leaves the painter as it found it.
class NoteSaved {
public:
    explicit NoteSaved(QPainter& p) : p_(p) { p_.save(); }
    ~NoteSaved() { p_.restore(); }
    NoteSaved(const NoteSaved&) = delete;
    NoteSaved& operator=(const NoteSaved&) = delete;

private:
    QPainter& p_;
};

// The outline of `path` stroked at `width` with round joins, as a clip.
QPainterPath noteRimOutline(const QPainterPath& path, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// ---- Aurora card base and reference edge ------------------------------------

void cardBaseAurora(Pen& pen, const QPainterPath& card, double w, double h) {
    QPainter& p = pen.painter();
    {
        NoteSaved s(p);
        const QColor shell = noteRgb(13, 13, 16, 0.82);
        const PenShadow outer =
            pen.lifted ? PenShadow{noteBlack(0.42), 0, 6, 12} : PenShadow{noteBlack(0.46), 0, 4, 10};
        const PenShadow contact =
            pen.lifted ? PenShadow{noteBlack(0.34), 0, 2, 4} : PenShadow{noteBlack(0.40), 0, 1, 2};
        pen.fillPath(card, shell, outer);
        pen.fillPath(card, shell, contact);
    }
    {
        NoteSaved s(p);
        p.setClipPath(card, Qt::IntersectClip);
        {
            NoteSaved sheen(p);
            p.setClipRect(QRectF(0, 0, w, 0.6 * h), Qt::IntersectClip);
            pen.vGradient(0, 0, w, 0.6 * h, {{0, noteWhite(0.035)}, {1, noteWhite(0)}});
        }
        pen.vGradient(0, 0, w, h, {{0, noteWhite(0.004)}, {1, noteBlack(0.01)}});
    }
}

void auroraReferenceEdge(Pen& pen, const QPainterPath& card, double w, double h) {
    QPainter& p = pen.painter();
    const auto edge = [](double a) { return noteRgb(226, 236, 248, a); };
    {
        NoteSaved s(p);
        p.setClipPath(noteRimOutline(card, 1.25), Qt::IntersectClip);
        pen.vGradient(-1, -1, w + 2, h + 2, {{0, edge(0.35)}, {0.13, edge(0)}, {1, edge(0)}});
        pen.vGradient(-1, -1, w + 2, h + 2,
                      {{0, noteBlack(0)}, {0.55, noteBlack(0)}, {0.88, noteBlack(0.38)}, {1, noteBlack(0.62)}});
    }
    {
        NoteSaved s(p);
        const double lipH = std::min(0.5 * h, 14.0);
        p.setClipPath(card, Qt::IntersectClip);
        p.setClipRect(QRectF(0, 0, w, lipH), Qt::IntersectClip);
        pen.vGradient(0, 0, w, lipH, {{0, edge(0.055)}, {1, edge(0)}});
    }
}

// ---- Aurora content -------------------------------------------------------

void noteFooterBand(Pen& pen, double w, double h) {
    // A recessed lip 7 points deep along the band's top edge.
    const double top = h - kNoteFooterBand;
    pen.fillRect(0, top, w, kNoteFooterBand, noteRgb(12, 12, 15));
    pen.line(0, top, w, top, noteBlack(0.55), 1);
    pen.vGradient(0, top, w, 7, {{0, noteBlack(0.42)}, {1, noteBlack(0)}});
    pen.line(0, top + 1, w, top + 1, noteWhite(0.05), 1);
}

void noteHeaderRow(Pen& pen, const NoteHeader& head, const AuroraMetrics& m) {
    pen.fillRoundRect(m.pad, m.pad, 28, 28, 9, noteWhite(0.11));
    pen.text(head.glyph, m.pad + 14, m.pad + 14, cardFont(13), noteWhite(0.78), PenAlign::center, true);
    const double labelAlpha = head.labelTone == NoteTone::plain ? 0.6 : 0.95;
    pen.text(head.label, m.pad + 38, m.pad + 18, cardFont(11, QFont::Medium), noteToned(head.labelTone, labelAlpha));
    if (head.rule) pen.fillRect(m.pad, m.pad + 35, m.textWidth, 1.5, noteToned(*head.rule, 0.85));
}

void noteBodyText(Pen& pen, const json& data, double w, double h, const AuroraMetrics& m) {
    const QFont titleFont = cardFont(m.titleSize, QFont::DemiBold);
    const QFont bodyFont = cardFont(m.bodySize);
    const AuroraNoteText text =
        auroraNoteText(data, w, h, FontMeasurer(titleFont, &pen.painter()), FontMeasurer(bodyFont, &pen.painter()));
    // The prompts of an empty note are one dim ink, title and body alike.
    const QColor titleInk = noteWhite(text.placeholder ? 0.34 : 0.95);
    const QColor bodyInk = noteWhite(text.placeholder ? 0.34 : 0.6);
    for (const auto& line : text.title) pen.text(line.text, line.x, line.baseline, titleFont, titleInk);
    for (const auto& line : text.body) pen.text(line.text, line.x, line.baseline, bodyFont, bodyInk);
}

NotePill noteKeepPill(Pen& pen, const json& data, double w, double h) {
    return noteActionPillMetrics(w, h, !noteTrimmedText(data).empty(), true,
                                 FontMeasurer(cardFont(11, QFont::DemiBold), &pen.painter()),
                                 FontMeasurer(cardFont(12, QFont::DemiBold), &pen.painter()));
}

void noteFooterLine(Pen& pen, const json& data, double w, double h, const AuroraMetrics& m, const Clock& clock) {
    const QFont footFont = cardFont(12, QFont::Medium);
    const double y = h - 26;
    if (isEvidenceCard(data)) {
        const std::string line = fitOneLine(pen, evidenceFooter(data, noteMonthDay), footFont, m.textWidth);
        pen.text(line, m.pad, y, footFont, noteWhite(0.6), PenAlign::left, true);
        return;
    }
    if (isAssembledNote(data)) {
        const NotePill pill = noteKeepPill(pen, data, w, h);
        const double room = std::max(pill.rect.x - m.pad - 12, 40.0);
        QColor color;
        std::string text;
        if (overruledHeader(data)) {
            text = "\u201C" + data.value("overruled", std::string()) + "\u201D";
            color = noteRed(0.92);
        } else {
            const auto cite = data.find("assembledCite");
            const bool cited = cite != data.end() && cite->is_string() && !cite->get<std::string>().empty();
            text = assembledFooterFact(data);
            color = noteWhite(cited ? 0.6 : 0.34);
        }
        pen.text(fitOneLine(pen, text, footFont, room), m.pad, y, footFont, color, PenAlign::left, true);
        return;
    }
    if (noteEditingBlank(data)) return;
    const QFont countFont = cardFont(11, QFont::Medium);
    const PlainNoteFooter f = plainNoteFooter(data, w, h, FontMeasurer(countFont, &pen.painter()));
    if (f.conn) {
        // A missing symbol picture draws nothing; the count still shows.
        pen.symbol("link", f.symbolX, f.symbolY, kNoteLinkSymbolSize, noteWhite(0.34));
        pen.text(std::to_string(*f.conn), f.countX, f.centerY, countFont, noteWhite(0.6), PenAlign::left, true);
    }
    const std::string trimmedText = noteTrimmedText(data);
    const std::string meta = noteMetaLine(data, noteWordCount(trimmedText), clock, noteMonthDay);
    const QFont metaFont = cardFont(11);
    pen.text(fitOneLine(pen, meta, metaFont, f.metaWidth), f.metaX, f.centerY, metaFont, noteWhite(0.34),
             PenAlign::left, true);
}

void noteActionPill(Pen& pen, const json& data, double w, double h) {
    const NotePill pill = noteKeepPill(pen, data, w, h);
    const QRectF rect(pill.rect.x, pill.rect.y, pill.rect.w, pill.rect.h);
    icePillPaint(pen, rect, rect.height() / 2, 0);
    pen.gradientText(pill.label, rect.center().x(), rect.center().y(), cardFont(11, QFont::DemiBold), iceInkStops(),
                     PenAlign::center, true);
}

void noteCornerTagText(Pen& pen, const json& data, double w, const AuroraMetrics& m) {
    const std::string tag = noteCornerTag(data);
    pen.text(tag, std::max(w - m.pad, w - m.notchW), 15, cardFont(9.5, QFont::Medium),
             noteWhite(tag == "NOTE" ? 0.52 : 0.82), PenAlign::right, true, 2.2);
}

}  // namespace

void paintNote(Pen& pen, const Node& node, BoardStore* store) { paintNote(pen, node, store, Clock::system()); }

void paintNote(Pen& pen, const Node& node, BoardStore* store, const Clock& clock) {
    if (modernCardFace())
        paintNoteAurora(pen, node, store, clock);
    else
        paintNoteClassic(pen, node);
}

void paintNoteClassic(Pen& pen, const Node& node) {
    const double w = node.w, h = node.h;
    QPainter& p = pen.painter();
    NoteSaved s(p);
    cardBase(pen, w, h, 18, noteRgb(14, 14, 17), true);
    p.setClipPath(pen.roundRectPath(0.5, 0.5, w - 1, h - 1, 18), Qt::IntersectClip);
    pen.strokeRoundRect(5.5, 5.5, w - 11, h - 11, 12, noteWhite(0.055), 1);
    const QFont font = cardFont(13.5);
    const ClassicNoteText text = classicNoteText(node.data, w, h, FontMeasurer(font, &p));
    const QColor ink = noteWhite(text.placeholder ? 0.28 : 0.92);
    for (const auto& line : text.lines) pen.text(line.text, line.x, line.baseline, font, ink);
}

void paintNoteAurora(Pen& pen, const Node& node, BoardStore* /*store*/, const Clock& clock) {
    const double w = node.w, h = node.h;
    const json& data = node.data;
    const AuroraMetrics m = auroraMetrics(w, h);
    QPainter& p = pen.painter();
    NoteSaved all(p);
    // A plain circular rounded rectangle, unlike the kit's continuous corners.
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, w, h), m.radius, m.radius);
    cardBaseAurora(pen, card, w, h);
    auroraReferenceEdge(pen, card, w, h);
    {
        NoteSaved content(p);
        p.setClipPath(card, Qt::IntersectClip);
        auroraFoldCrease(pen, w, m.notchW, kNoteNotchH);
        if (isAssembledNote(data) || isEvidenceCard(data)) {
            NoteSaved s(p);
            noteFooterBand(pen, w, h);
        }
        if (const auto head = noteHeader(data)) {
            NoteSaved s(p);
            noteHeaderRow(pen, *head, m);
        }
        {
            NoteSaved s(p);
            noteBodyText(pen, data, w, h, m);
        }
        {
            NoteSaved s(p);
            noteFooterLine(pen, data, w, h, m, clock);
        }
        if (noteHasPill(data)) {
            NoteSaved s(p);
            noteActionPill(pen, data, w, h);
        }
    }
    NoteSaved s(p);
    noteCornerTagText(pen, data, w, m);
}

void auroraFoldCrease(Pen& pen, double w, double notchW, double notchH) {
    QPainter& p = pen.painter();
    QPainterPath crease;
    crease.moveTo(w - notchW - std::min(notchW * 0.42, notchH * 0.78), 0);
    crease.lineTo(w - notchW, notchH);
    crease.lineTo(w, notchH);
    NoteSaved s(p);
    p.setBrush(Qt::NoBrush);
    {
        NoteSaved groove(p);
        p.translate(0, 1.5);
        p.strokePath(crease, QPen(noteBlack(0.55), 2.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    }
    p.strokePath(crease, QPen(noteWhite(0.16), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
}

std::string noteMonthDay(double at) {
    // Beyond what a date can hold, no text rather than a wrong one.
    if (!std::isfinite(at) || std::abs(at) > 1e14) return {};
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(at * 1000)));
    return QLocale::system().toString(when, QStringLiteral("MMM d")).toStdString();
}

}  // namespace tavik
