#pragma once
// The display face the large titles are drawn in, and the text faces of the
// kit. The product names its display faces by PostScript name ("Satoshi-*");
// those faces are not available here, so Manrope, compiled into the program,
// stands in under the same logical names. Inter stands in for the system font.
#include <QFont>
#include <QString>

namespace tavik {

class DisplayFont {
public:
    // Registers every font file among the program's resources for this
    // process. Safe to call more than once; files that fail are skipped.
    static void registerFonts();

    // PostScript name of the display face for a weight.
    static QString name(QFont::Weight weight);

    // The display face with that PostScript name at a size in points.
    static QFont font(const QString& postScriptName, double size);

    // Stand-ins for the platform's text faces.
    static QFont systemFont(double size, QFont::Weight weight);
    static QFont numberFont(double size, QFont::Weight weight);
    static QFont codeFont(double size);

    // Family names used for the stand-ins.
    static QString displayFamily();  // "Manrope"
    static QString systemFamily();   // "Inter"

    // Design points are logical pixels; Qt's point sizes depend on the
    // screen's logical DPI. This gives the Qt point size for a design size.
    static double qtPointSize(double designPoints);
};

}  // namespace tavik
