#pragma once
// The focus ring of text fields: a rounded ring drawn inside the field's
// border while it has focus and is enabled.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace tavik {

class OSFieldFeedback : public QObject {
    Q_OBJECT
public:
    // Attaches a ring to `field` (owned by it).
    static OSFieldFeedback* attach(QWidget* field, double radius = 11, std::optional<QColor> ink = std::nullopt);

    double ringOpacity() const;
    double radius() const { return radius_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Ring;
    OSFieldFeedback(QWidget* field, double radius, std::optional<QColor> ink);

    QPointer<QWidget> field_;
    Ring* ring_;
    double radius_;
    std::optional<QColor> ink_;
};

}  // namespace tavik
