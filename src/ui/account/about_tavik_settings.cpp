#include "ui/account/about_tavik_settings.h"

#include "core/platform/url_opener.h"
#include "ui/account/about_tavik_storage.h"
#include "ui/account/about_tavik_version_card.h"
#include "ui/account/support_shortcut.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

// The product website, fixed at build time; a build for another site passes its own.
#ifndef TAVIK_WEBSITE
#define TAVIK_WEBSITE "https://tavik.app"
#endif

namespace tavik {

QString AboutTavikSettings::website() { return QStringLiteral(TAVIK_WEBSITE); }
QString AboutTavikSettings::changelogLink() { return website() + "/changelog/"; }
QString AboutTavikSettings::privacyLink() { return website() + "/privacy/"; }
QString AboutTavikSettings::securityLink() { return website() + "/security/"; }

AboutTavikSettings::AboutTavikSettings(QWidget* parent) : AboutTavikSettings(nullptr, nullptr, parent) {}

AboutTavikSettings::AboutTavikSettings(AboutTavikVersionCard* card, AboutTavikStorage* storage, QWidget* parent)
    : QWidget(parent), card_(card), storage_(storage) {
    auto notes = [this] { open(changelogLink()); };
    if (!card_) card_ = new AboutTavikVersionCard(notes);
    if (!storage_) storage_ = new AboutTavikStorage;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    column->addWidget(card_);

    auto* shortcuts = new QHBoxLayout;
    shortcuts->setSpacing(12);
    privacy_ =
        new SupportShortcut(QStringLiteral("hand.raised"), QStringLiteral("Your privacy"),
                            QStringLiteral("How Tavik handles your information."), [this] { open(privacyLink()); });
    security_ =
        new SupportShortcut(QStringLiteral("lock.shield"), QStringLiteral("Security at Tavik"),
                            QStringLiteral("How your workspace is protected."), [this] { open(securityLink()); });
    shortcuts->addWidget(privacy_, 1, Qt::AlignTop);
    shortcuts->addWidget(security_, 1, Qt::AlignTop);
    column->addLayout(shortcuts);

    column->addWidget(storage_);

    error_ = new QLabel;
    error_->setFont(OS::tavikText(12));
    QPalette pal = error_->palette();
    pal.setColor(QPalette::WindowText, DesignEnvironment::resolve(OS::dim(), this));
    error_->setPalette(pal);
    error_->setWordWrap(true);
    // The address stays selectable so the user can copy it by hand.
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error_->hide();
    column->addWidget(error_);
    column->addStretch(1);
}

void AboutTavikSettings::open(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    if (link.isEmpty() || !url.isValid() || url.scheme().isEmpty()) return;
    if (UrlOpener::current().open(link.toStdString())) {
        linkError_.reset();
    } else {
        linkError_ = QStringLiteral("Couldn\u2019t open your browser. Visit ") + link + ".";
    }
    error_->setText(linkError_.value_or(QString()));
    error_->setVisible(linkError_.has_value());
}

}  // namespace tavik
