#pragma once
// A label in one font and one text colour: the plain line most cards and
// panels are made of.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace tavik {

QLabel* tintedLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

}  // namespace tavik
