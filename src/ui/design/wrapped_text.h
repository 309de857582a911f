#pragma once
// Text laid out the way the kit's text views wrap it: paragraph by paragraph,
// so explicit line breaks count and an empty paragraph still takes a line,
// breaking at word boundaries, or anywhere when a word is wider than the line.
#include <QFont>
#include <QString>
#include <QTextLayout>

#include <functional>

namespace tavik {

// Lays `text` out in lines `width` wide (at least 1) and returns how many it
// takes. `placeLine` sees each line as it is made, to position it; `drawParagraph`
// sees each laid-out paragraph with its text, to draw it.
int layOutWrapped(const QString& text, const QFont& font, double width,
                  const std::function<void(QTextLine&)>& placeLine = {},
                  const std::function<void(QTextLayout&, const QString& paragraph)>& drawParagraph = {});

}  // namespace tavik
