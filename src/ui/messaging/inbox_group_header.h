#pragma once
// The header above one group of the grouped conversation list: chevron,
// optional stage dot, title and the group's number of conversations (also
// while collapsed). A press asks the list to collapse or open the group; the
// chevron turns over 0.14 s when the list hands the new state back.
#include "core/messaging/inbox_grouping.h"
#include "core/messaging/thread_list_lines.h"
#include "ui/design/design_environment.h"
#include "ui/design/os_button.h"

#include <functional>

namespace tavik {

class AnimatedValue;

class InboxGroupHeader : public OSButton {
    Q_OBJECT
public:
    InboxGroupHeader(const InboxGroup& group, bool collapsed, std::function<void()> tap, QWidget* parent = nullptr);

    InboxGroupHeader(const InboxHeading& heading, bool collapsed, std::function<void()> tap, QWidget* parent = nullptr);

    void set(const InboxGroup& group, bool collapsed);
    void set(const InboxHeading& heading, bool collapsed);
    bool collapsed() const { return collapsed_; }
    const QString& title() const { return title_; }
    int count() const { return count_; }
    // 1 while open (pointing down), 0 while collapsed; between while turning.
    double turn() const;

    QSize sizeHint() const override;

    static constexpr double kPadX = 11;
    static constexpr double kPadTop = 12;
    static constexpr double kPadBottom = 5;
    static constexpr double kSpacing = 7;
    static constexpr double kChevron = 8;
    static constexpr double kDot = 6;
    static constexpr double kTurnSeconds = 0.14;

    // Draws a header into `rect`, for lists that paint their rows themselves.
    static void paint(QPainter& p, const QRectF& rect, const QString& title, int count,
                      const std::optional<StageTone>& tone, double turn, Appearance appearance);
    static double height();

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    void setLook(QString title, int count, std::optional<StageTone> tone, bool collapsed);

    QString title_;
    int count_ = 0;
    std::optional<StageTone> tone_;
    bool collapsed_;
    AnimatedValue* turn_;
};

}  // namespace tavik
