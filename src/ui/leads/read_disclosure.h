#pragma once
// The foldable card of the assistant's read: a header row (mark, title, a
// small count capsule, a chevron) over content that is revealed by height.
// The card keeps no state of its own: the owner says whether it is expanded
// and what a press on the header does.
//
// The content is revealed, not inserted: it is built and measured while
// folded too, laid out at its full height, and a clip shows the fraction the
// reveal has reached, so unfolding never squeezes it or builds it late.
#include "ui/leads/lead_panel_mark.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;

namespace tavik {

class AnimatedValue;
class OSButton;
struct MotionCurve;

// Holds one content widget at its full height for the width it gets and
// reports a height of that full height times the progress (0 shows nothing,
// 1 shows all). Qt clips children to their parent, so what lies below the
// revealed fraction is cut without antialiasing.
class TavikReadRevealLayout : public QWidget {
    Q_OBJECT
public:
    explicit TavikReadRevealLayout(double progress = 1, QWidget* parent = nullptr);

    // The content; the previous one is deleted. Null leaves the reveal empty
    // (size zero).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    void setProgress(double progress);
    double progress() const { return progress_; }

    // The progress as measuring uses it: clamped to 0...1, anything below 0
    // or not a number counts as 0.
    static double clampedProgress(double progress);
    // The revealed height of content `full` points tall.
    static int revealedHeight(int full, double progress);
    // The content's own height at a width (no height limit).
    int contentHeight(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void place();

    QWidget* content_ = nullptr;
    double progress_;
};

class TavikReadDisclosure : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 14;
    static constexpr int kHeaderMinHeight = 44;
    // The content lines up under the title: the header's 10-point inset, its
    // 24-point icon frame and its 9-point spacing.
    static constexpr int kContentLeading = 43;
    static constexpr int kContentTrailing = 14;
    static constexpr int kContentTop = 2;
    static constexpr int kContentBottom = 14;

    TavikReadDisclosure(const QString& title, LeadPanelMark mark, const QString& detail, const QColor& detailInk,
                        const QColor& fill, bool isExpanded, std::function<void()> toggle, QWidget* content,
                        QWidget* parent = nullptr);

    QString title() const { return title_; }
    LeadPanelMark mark() const { return mark_; }
    QString detail() const { return detail_; }
    QColor detailInk() const { return detailInk_; }
    QColor fill() const { return fill_; }
    bool isExpanded() const { return expanded_; }

    // The owner's change of state. Without a curve (or an instant one) the
    // card jumps; with one the reveal, the content's opacity and the
    // chevron's turn move along it.
    void setExpanded(bool expanded);
    void setExpanded(bool expanded, const MotionCurve& curve);
    void setDetail(const QString& detail, const QColor& ink);

    OSButton* header() const { return header_; }
    TavikReadRevealLayout* reveal() const { return reveal_; }
    QWidget* content() const { return content_; }
    // 0 pointing right, 1 turned a quarter clockwise (pointing down).
    double chevronTurn() const;
    // How the header row shares its width: the ideal widths of the title and
    // the detail capsule (padding included) and what each gets.
    struct HeaderFit {
        double titleIdeal = 0, capsuleIdeal = 0;
        double title = 0, capsule = 0;
    };
    static HeaderFit headerFit(double rowWidth, const QString& title, const QString& detail);
    // What the header announces after its title.
    QString accessibleValue() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void paintHeader(QPainter& p, const QRectF& r);
    void applyProgress(double progress);

    QString title_;
    LeadPanelMark mark_;
    QString detail_;
    QColor detailInk_;
    QColor fill_;
    bool expanded_;
    std::function<void()> toggle_;
    OSButton* header_;
    TavikReadRevealLayout* reveal_;
    QWidget* content_;
    AnimatedValue* progress_;
    QGraphicsOpacityEffect* fade_ = nullptr;
};

}  // namespace tavik
