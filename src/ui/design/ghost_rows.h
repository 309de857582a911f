#pragma once
// Loading skeletons: GhostRows draws `count` grey rows shaped like list rows
// (avatar circle, two text bars, a trailing pill) that fade towards the
// bottom; GhostFill fills whatever height it gets with as many rows as fit.
// Both are hidden from assistive technology.
#include <QString>
#include <QWidget>

namespace tavik {

class GhostRows : public QWidget {
    Q_OBJECT
public:
    explicit GhostRows(int count, double avatar = 26, double spacing = 8, const QString& caption = QString(),
                       QWidget* parent = nullptr);

    int count() const { return count_; }
    double avatar() const { return avatar_; }
    double spacing() const { return spacing_; }
    QString caption() const { return caption_; }
    void setCount(int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The caption wraps to the width it is given.
    bool hasHeightForWidth() const override { return !caption_.isEmpty(); }
    int heightForWidth(int width) const override;
    // Height of `count` rows with the caption, wrapped to `width` (one line
    // when none is given).
    static double contentHeight(int count, double avatar, double spacing, const QString& caption, double width = 0);
    // Draws the skeleton into `rect` (width used for the trailing pill and
    // to wrap the caption).
    static void paintSkeleton(QPainter& p, const QRectF& rect, int count, double avatar, double spacing,
                              const QString& caption, const QWidget* where = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int count_;
    double avatar_;
    double spacing_;
    QString caption_;
};

class GhostFill : public QWidget {
    Q_OBJECT
public:
    explicit GhostFill(double avatar = 26, const QString& caption = QString(), QWidget* parent = nullptr);

    // Rows shown at the current height.
    int rows() const;
    double avatar() const { return avatar_; }
    QString caption() const { return caption_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double avatar_;
    QString caption_;
};

}  // namespace tavik
