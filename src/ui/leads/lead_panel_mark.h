#pragma once
// The lead panels' own family of line marks: 28 small pictures drawn on a 24
// by 24 grid, the lookups that turn stored art ids and timeline event kinds
// into marks, and the three views built on them (the stroked icon, the tinted
// tile and the empty-state card). Pure presentation: no state, no storage.
#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <string_view>

class QPainter;

namespace tavik {

enum class LeadPanelMark {
    read,
    pain,
    goal,
    intent,
    sentiment,
    quote,
    question,
    person,
    team,
    timeline,
    calendar,
    note,
    handoff,
    task,
    taskOpen,
    link,
    click,
    payment,
    tag,
    refresh,
    message,
    send,
    video,
    automation,
    email,
    phone,
    document,
    refund,
};

struct LeadPanelMarks {
    // Every mark, in declaration order.
    static const std::array<LeadPanelMark, 28>& all();
    // The mark's name as written in code ("taskOpen").
    static QString name(LeadPanelMark mark);
    // The mark of an art id; exact, case-sensitive comparison; anything else
    // gives `tag`.
    static LeadPanelMark artwork(std::string_view artId);
    // The mark of a timeline event kind; same comparison, same fallback.
    static LeadPanelMark event(std::string_view kind);
};

struct LeadPanelDrawing {
    // The mark's outline scaled from the 24-unit grid into `rect` (stretched
    // when the rectangle is not square) and moved to its origin.
    static QPainterPath path(LeadPanelMark mark, const QRectF& rect);
};

// The fixed colours of the lead panels: the same in the light and the dark look.
struct PanelColor {
    static QColor surface();  // sRGB 242, 242, 247
    static QColor card();     // white
    static QColor ink();      // sRGB 14, 15, 17
};

// A mark stroked (never filled) at a fourteenth of its size, round caps and
// joins. It takes the colour of its surroundings (the palette's window
// text) unless one is set.
class LeadPanelIcon : public QWidget {
    Q_OBJECT
public:
    LeadPanelIcon(LeadPanelMark mark, double size = 14, QWidget* parent = nullptr);

    LeadPanelMark mark() const { return mark_; }
    double side() const { return size_; }
    double strokeWidth() const { return strokeWidth(size_); }
    void setColor(const QColor& color);

    static double strokeWidth(double size) { return size / 14.0; }
    // Strokes the mark in a `size` square centred in `box`.
    static void paint(QPainter& p, LeadPanelMark mark, double size, const QRectF& box, const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LeadPanelMark mark_;
    double size_;
    QColor color_;
};

// The icon at 56 % of the tile in the tone, on a rounded square of the tone
// at 7 %.
class LeadPanelIconTile : public QWidget {
    Q_OBJECT
public:
    LeadPanelIconTile(LeadPanelMark mark, double size, QColor tone, QWidget* parent = nullptr);

    LeadPanelMark mark() const { return mark_; }
    double side() const { return size_; }
    QColor tone() const { return tone_; }
    double iconSize() const { return size_ * 0.56; }
    double radius() const { return size_ * 0.32; }
    static constexpr double kWashOpacity = 0.07;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LeadPanelMark mark_;
    double size_;
    QColor tone_;
};

class TextBlock;

// A tile, a bold title and a wrapped detail, centred on a quiet rounded card.
class LeadPanelEmpty : public QWidget {
    Q_OBJECT
public:
    LeadPanelEmpty(LeadPanelMark mark, const QString& title, const QString& detail, QWidget* parent = nullptr);

    LeadPanelMark mark() const { return mark_; }
    QString title() const;
    QString detail() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LeadPanelMark mark_;
    TextBlock* title_;
    TextBlock* detail_;
};

}  // namespace tavik
