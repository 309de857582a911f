#pragma once
// Turns a whole row into one accessibility element: assistive technology
// reads the row as a single item with the given label and does not walk into
// its children (avatar, texts, badges), which would otherwise be read one by
// one. Applying it again changes the label. Main thread only.
#include <QString>

class QWidget;

namespace tavik {

class AXLean {
public:
    static void apply(QWidget* row, const QString& label);
    // The label the row was given; empty when it was not made lean.
    static QString label(const QWidget* row);
};

}  // namespace tavik
