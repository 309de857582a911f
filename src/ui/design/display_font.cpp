#include "ui/design/display_font.h"

#include "ui/design/design_resources.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <atomic>
#include <mutex>
#include <set>

namespace tavik {

namespace {

const char* const kFontFolder = ":/tavik/design/fonts";

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::set<QString>& registeredFiles() {
    static std::set<QString> files;
    return files;
}

QFont sized(const QString& family, double size, QFont::Weight weight) {
    // Start-up registers the faces early; a kit used before that (a tool,
    // a test) registers them on first use so its text never falls back.
    static std::atomic<bool> registered{false};
    if (!registered.load() && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        registered = true;
        DisplayFont::registerFonts();
    }
    QFont f(family);
    f.setPointSizeF(DisplayFont::qtPointSize(size));
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferAntialias);
    // Unhinted, so fractional sizes such as 11.5 keep their size.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

}  // namespace

void DisplayFont::registerFonts() {
    ensureDesignResources();
    std::lock_guard<std::mutex> lock(registryMutex());
    for (const char* ext : {"otf", "ttf"}) {
        const QStringList files = QDir(kFontFolder).entryList({QStringLiteral("*.") + ext}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const QString path = QString(kFontFolder) + "/" + file;
            // A file already registered is left alone; a file that fails is skipped.
            if (registeredFiles().count(path)) continue;
            if (QFontDatabase::addApplicationFont(path) >= 0) registeredFiles().insert(path);
        }
    }
}

QString DisplayFont::name(QFont::Weight weight) {
    switch (weight) {
        case QFont::DemiBold:
        case QFont::Bold:
        case QFont::ExtraBold:
        case QFont::Black:
            return QStringLiteral("Satoshi-Bold");
        case QFont::Medium:
            return QStringLiteral("Satoshi-Medium");
        default:
            return QStringLiteral("Satoshi-Regular");
    }
}

QFont DisplayFont::font(const QString& postScriptName, double size) {
    QFont::Weight weight = QFont::Normal;
    if (postScriptName == QLatin1String("Satoshi-Bold"))
        weight = QFont::Bold;
    else if (postScriptName == QLatin1String("Satoshi-Medium"))
        weight = QFont::Medium;
    return sized(displayFamily(), size, weight);
}

QFont DisplayFont::systemFont(double size, QFont::Weight weight) { return sized(systemFamily(), size, weight); }

QFont DisplayFont::numberFont(double size, QFont::Weight weight) {
    // Inter's default figures share one advance width, which is what counts
    // need so that they do not jitter while changing.
    return sized(systemFamily(), size, weight);
}

QFont DisplayFont::codeFont(double size) {
    QFont f = sized(QStringLiteral("DejaVu Sans Mono"), size, QFont::Normal);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    return f;
}

QString DisplayFont::displayFamily() { return QStringLiteral("Manrope"); }
QString DisplayFont::systemFamily() { return QStringLiteral("Inter"); }

double DisplayFont::qtPointSize(double designPoints) {
    double dpi = 96.0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInchY();
    }
    if (dpi <= 0) dpi = 96.0;
    return designPoints * 72.0 / dpi;
}

}  // namespace tavik
