#include "ui/design/wrapped_text.h"

#include <QStringList>
#include <QTextOption>

#include <algorithm>

namespace tavik {

int layOutWrapped(const QString& text, const QFont& font, double width,
                  const std::function<void(QTextLine&)>& placeLine,
                  const std::function<void(QTextLayout&, const QString& paragraph)>& drawParagraph) {
    int lines = 0;
    for (const QString& para : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(para.isEmpty() ? QStringLiteral(" ") : para, font);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(std::max(1.0, width));
            if (placeLine) placeLine(line);
            ++lines;
        }
        layout.endLayout();
        if (drawParagraph) drawParagraph(layout, para);
    }
    return lines;
}

}  // namespace tavik
