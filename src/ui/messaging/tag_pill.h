#pragma once
// A tag as a capsule: the tag's art (or the tag icon) tinted with its tone,
// then its label, on the same plate as the stage pill. Redraws when the look
// flips.
#include "ui/messaging/pill_plate.h"

#include <QWidget>

#include <optional>

namespace tavik {

class TagPillOS : public QWidget {
    Q_OBJECT
public:
    TagPillOS(QString label, bool fitsInboxRow, std::optional<QString> facet = std::nullopt, QWidget* parent = nullptr);

    static PillPlate plate(const QString& label, const std::optional<QString>& facet, Appearance look);
    // The tint of a tag's glyph: its tone's vivid colour, else the dim ink.
    static QColor glyphTint(const QString& label, const std::optional<QString>& facet, Appearance look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    bool fitsInboxRow_;
    std::optional<QString> facet_;
};

}  // namespace tavik
