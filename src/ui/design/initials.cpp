#include "ui/design/initials.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace tavik {

namespace {

// The first `count` user-perceived characters (grapheme clusters) of `text`.
QString leadingGraphemes(const QString& text, int count) {
    if (text.isEmpty() || count <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) break;
        end = int(next);
    }
    return text.left(end);
}

}  // namespace

QString Initials::two(const QString& name, const QString& empty) {
    // Only the space character separates words here; tabs and line breaks
    // are ordinary characters.
    const QStringList pieces = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString out;
    for (int i = 0; i < pieces.size() && i < 2; ++i) out += leadingGraphemes(pieces[i], 1);
    // Upper-case after joining: a letter whose capital is two letters keeps both.
    out = out.toUpper();
    return out.isEmpty() ? empty : out;
}

QString Initials::handle(const QString& handle) {
    QString cleaned = handle;
    cleaned.remove(QLatin1Char('@'));
    QStringList pieces;
    QString current;
    for (const QChar c : cleaned) {
        if (c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char(' ')) {
            if (!current.isEmpty()) pieces << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) pieces << current;
    QString out;
    if (pieces.size() >= 2)
        out = leadingGraphemes(pieces[0], 1) + leadingGraphemes(pieces[1], 1);
    else
        out = leadingGraphemes(cleaned, 2);
    return out.toUpper();
}

}  // namespace tavik
