#include "ui/shell/settings_panel.h"

#include "core/leads/assignment_editor.h"
#include "core/leads/assignment_policy.h"
#include "core/leads/assignment_shares.h"
#include "core/shell/shell_model.h"
#include "core/team/team_store.h"
#include "ui/account/about_tavik_settings.h"
#include "ui/design/os.h"
#include "ui/design/placeholder.h"
#include "ui/design/symbols.h"
#include "ui/leads/assignment_settings.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

namespace tavik {

SettingsPanel::SettingsPanel(ShellModel& model, QWidget* parent)
    : QFrame(parent), model_(model), list_(new QListWidget(this)), pages_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("tavik.native.settings"));
    setProperty("tavikChromeSurface", true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, OS::paper().light);
    setPalette(pal);

    auto* side = new QVBoxLayout();
    list_->setFixedWidth(240);
    list_->setIconSize(QSize(16, 16));
    side->addWidget(list_, 1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("tavik.native.settings.done"));
    connect(done, &QPushButton::clicked, this, [this] { model_.onCloseSettings(); });
    side->addWidget(done);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(pages_, 1);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(offered_.size())) model_.settingsSection.set(offered_[std::size_t(row)]);
    });
    sectionWatch_ = model_.settingsSection.observe([this](const SettingsSection& s) { showSection(s); });
    refreshSections();
}

namespace {

// Deletes every page now, also those shown earlier and still waiting for
// their deferred deletion: the assignment page reads the editor, which may
// go right after.
void dropPages(QStackedWidget* pages) {
    for (QWidget* page : pages->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete page;
}

}  // namespace

SettingsPanel::~SettingsPanel() { dropPages(pages_); }

void SettingsPanel::refreshSections() {
    offered_ = SettingsSection::forActor();
    const bool assigning =
        std::find(offered_.begin(), offered_.end(), SettingsSection(SettingsSection::assignments)) != offered_.end();
    if (!assigning) {
        if (assignments_) dropPages(pages_);
        assignments_.reset();
    } else if (!assignments_) {
        assignments_ = std::make_unique<AssignmentEditor>(AssignmentEditor::Env{
            [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); }, nullptr});
    }
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const auto& section : offered_) {
        auto* item = new QListWidgetItem(QString::fromUtf8(section.label().data(), int(section.label().size())));
        item->setToolTip(QString::fromUtf8(section.blurb().data(), int(section.blurb().size())));
        const QPixmap glyph = Symbols::pixmap(QString::fromUtf8(section.glyph().data(), int(section.glyph().size())),
                                              16, OS::text().light, devicePixelRatioF());
        if (!glyph.isNull()) item->setIcon(QIcon(glyph));
        list_->addItem(item);
    }
    showSection(model_.settingsSection.get());
    // Opened with the section offered: the editor loads (or finds it has no need to).
    if (assigning) assignments_->load();
}

QWidget* SettingsPanel::page() const { return pages_->currentWidget(); }

void SettingsPanel::showSection(SettingsSection section) {
    for (std::size_t i = 0; i < offered_.size(); ++i) {
        if (offered_[i] == section) {
            const QSignalBlocker quiet(list_);
            list_->setCurrentRow(int(i));
        }
    }
    while (pages_->count() > 0) {
        QWidget* old = pages_->widget(0);
        pages_->removeWidget(old);
        old->deleteLater();
    }
    QWidget* page = nullptr;
    if (section == SettingsSection::about) {
        page = new AboutTavikSettings(pages_);
    } else if (section == SettingsSection::assignments && assignments_) {
        auto* scroll = new QScrollArea(pages_);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* settings = new LeadAssignmentSettings(*assignments_, &TeamStore::shared());
        settings->setContentsMargins(24, 24, 24, 24);
        scroll->setWidget(settings);
        page = scroll;
    } else {
        const QString label = QString::fromUtf8(section.label().data(), int(section.label().size()));
        page = new Placeholder(QString::fromUtf8(section.glyph().data(), int(section.glyph().size())), label,
                               QStringLiteral("This page isn't built yet."), pages_);
    }
    page->setAccessibleDescription(QString::fromUtf8(section.id().data(), int(section.id().size())));
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
}

}  // namespace tavik
