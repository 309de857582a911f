#pragma once
// A clickable tile of the settings pages: a symbol, a title, a one-line detail
// and an outward arrow. Clicking it runs its action; its accessible name is
// the title.
#include "ui/design/os_button.h"

#include <functional>

namespace tavik {

class SupportShortcut : public OSButton {
    Q_OBJECT
public:
    SupportShortcut(const QString& symbol, const QString& title, const QString& detail, std::function<void()> action,
                    QWidget* parent = nullptr);

    QString title() const { return title_; }
    QString detail() const { return detail_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    QString symbol_;
    QString title_;
    QString detail_;
};

}  // namespace tavik
