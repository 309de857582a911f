#include "ui/shell/command_palette_view.h"

#include "ui/design/os.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace tavik {

CommandPaletteView::CommandPaletteView(ShellModel& model, QWidget* parent)
    : QFrame(parent), model_(model), query_(new QLineEdit(this)), list_(new QListWidget(this)) {
    setObjectName(QStringLiteral("tavik.native.palette"));
    setProperty("tavikChromeSurface", true);
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, OS::card().light);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    query_->setPlaceholderText(QStringLiteral("Jump to a room or a setting"));
    layout->addWidget(query_);
    layout->addWidget(list_);
    connect(query_, &QLineEdit::textChanged, this, [this](const QString& text) { search(text); });
    connect(query_, &QLineEdit::returnPressed, this,
            [this] { run(list_->currentRow() < 0 ? 0 : list_->currentRow()); });
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { run(list_->row(item)); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { run(list_->row(item)); });
}

void CommandPaletteView::reset() {
    query_->clear();
    search(QString());
}

void CommandPaletteView::search(const QString& text) {
    results_ = model_.onPaletteSearch(text.toStdString());
    list_->clear();
    for (const auto& r : results_) {
        list_->addItem(QString::fromStdString(r.title) + QStringLiteral("  —  ") + QString::fromStdString(r.sub));
    }
    if (!results_.empty()) list_->setCurrentRow(0);
}

void CommandPaletteView::run(int row) {
    if (row < 0 || row >= int(results_.size())) return;
    const PaletteResult chosen = results_[std::size_t(row)];
    model_.paletteOpen.set(false);
    model_.onPaletteRun(chosen);
}

}  // namespace tavik
