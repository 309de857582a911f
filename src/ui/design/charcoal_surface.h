#pragma once
// The charcoal look as widgets: the lit surface, the hero block that puts
// content on it (and marks it dark and on charcoal), the lip that closes a
// hero in the colour of the page below, and the small symbol tile.
#include <QColor>
#include <QWidget>

#include <optional>

namespace tavik {

class CharcoalSurface : public QWidget {
    Q_OBJECT
public:
    explicit CharcoalSurface(bool site = false, QWidget* parent = nullptr);
    bool site() const { return site_; }
    // Paints the surface into `rect`; nothing for an empty rectangle.
    static void paint(QPainter& p, const QRectF& rect, bool site);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool site_;
};

class CharcoalLip : public QWidget {
    Q_OBJECT
public:
    explicit CharcoalLip(const QColor& fill, double radius = 24, QWidget* parent = nullptr);
    double radius() const { return radius_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fill_;
    double radius_;
};

class CharcoalHero : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `content`.
    CharcoalHero(QWidget* content, std::optional<QColor> lip = std::nullopt, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    CharcoalLip* lip() const { return lip_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* content_;
    CharcoalLip* lip_ = nullptr;
};

class CharcoalTile : public QWidget {
    Q_OBJECT
public:
    explicit CharcoalTile(const QString& symbol, double size = 32, QWidget* parent = nullptr);
    double glyphSize() const { return size_ * 0.42; }
    double cornerRadius() const { return size_ * 0.31; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    double size_;
};

}  // namespace tavik
