#include "ui/account/manager_access_editor_view.h"

#include "ui/account/busy_indicator.h"
#include "ui/account/pill_button.h"
#include "ui/account/toggle_switch.h"
#include "ui/design/os.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tavik {
namespace {

// The sheet keeps its own light look whatever surrounds it.
QColor grey(double white, double alpha = 1) {
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}
const QColor kBackground = QColor::fromRgbF(0.95f, 0.95f, 0.97f);
const QColor kInk = grey(0.12);
const QColor kSecondary = grey(0.12, 0.6);

// Type sizes of the sheet: title, subheadline, headline and caption.
constexpr double kTitleSize = 17;
constexpr double kSubheadSize = 11.5;
constexpr double kHeadlineSize = 13;
constexpr double kCaptionSize = 10.5;

QLabel* text(const QString& s, double size, const QColor& color, QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(s);
    label->setFont(OS::tavikText(size, weight));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setWordWrap(true);
    return label;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

ManagerAccessEditorView::ManagerAccessEditorView(std::unique_ptr<ManagerAccessEditor> editor, QWidget* parent)
    : QDialog(parent), editor_(std::move(editor)) {
    setWindowTitle(ManagerAccessEditor::kTitle);
    setWindowModality(Qt::WindowModal);
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    pal.setColor(QPalette::WindowText, kInk);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    // Header: title and e-mail, "Done" at the right.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    auto* title = text(ManagerAccessEditor::kTitle, kTitleSize, kInk, QFont::Bold);
    title->setWordWrap(false);
    titles->addWidget(title);
    auto* email = text(q(editor_->email()), kSubheadSize, kSecondary);
    email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titles->addWidget(email);
    header->addLayout(titles, 1);
    PillButton::Look doneLook;
    doneLook.height = 0;
    doneLook.padX = 16;
    doneLook.padY = 9;
    doneLook.fontSize = 13;
    doneLook.weight = QFont::Medium;
    doneLook.fill = Qt::white;
    doneLook.ink = kInk;
    done_ = new PillButton(ManagerAccessEditor::kDone, {}, doneLook);
    connect(done_, &QAbstractButton::clicked, this, &QDialog::reject);
    header->addWidget(done_, 0, Qt::AlignTop);
    column->addLayout(header);

    column->addWidget(text(ManagerAccessEditor::kExplanation, kSubheadSize, kSecondary));

    // One row per permission, dividers between them.
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const auto& options = ManagerAccessEditor::options();
    for (size_t i = 0; i < options.size(); ++i) {
        const auto& option = options[i];
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 14, 0, 14);
        row->setSpacing(20);
        auto* words = new QVBoxLayout;
        words->setSpacing(4);
        words->addWidget(text(q(option.label), kHeadlineSize, kInk, QFont::DemiBold));
        words->addWidget(text(q(option.explanation), kCaptionSize, kSecondary));
        row->addLayout(words, 1);
        auto* toggle = new ToggleSwitch(grey(0.16));
        toggle->setAccessibleName(q(option.label));
        const std::string key = option.key;
        connect(toggle, &QAbstractButton::toggled, this, [this, key](bool on) {
            if (editor_->isOn(key) != on) editor_->setPermission(key, on);
        });
        toggles_[key] = toggle;
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        rows->addLayout(row);
        if (i + 1 < options.size()) {
            auto* divider = new QFrame;
            divider->setFixedHeight(1);
            divider->setAutoFillBackground(true);
            QPalette dp = divider->palette();
            dp.setColor(QPalette::Window, grey(0, 0.1));
            divider->setPalette(dp);
            rows->addWidget(divider);
        }
    }
    rows->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    // A slim indicator in the sheet's ink instead of the platform's arrowed bar.
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 56); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    column->addWidget(scroll, 1);

    column->addWidget(text(ManagerAccessEditor::kOwnerOnly, kCaptionSize, kSecondary));
    error_ = text({}, kCaptionSize, kSecondary);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(error_);

    // Footer: progress at the left, the save button at the right.
    auto* footer = new QHBoxLayout;
    progress_ = new BusyIndicator(kInk);
    footer->addWidget(progress_, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    PillButton::Look saveLook;
    saveLook.height = 0;
    saveLook.padX = 20;
    saveLook.padY = 12;
    saveLook.fontSize = 13;
    saveLook.fill = grey(0.13);
    saveLook.ink = Qt::white;
    save_ = new PillButton(ManagerAccessEditor::kSave, {}, saveLook);
    connect(save_, &QAbstractButton::clicked, this, [this] { editor_->save(); });
    footer->addWidget(save_);
    column->addLayout(footer);

    // A save that went through closes the sheet.
    editor_->setDismiss([this] { accept(); });
    subscription_ = editor_->observe([this] { refresh(); });
    refresh();
}

ManagerAccessEditorView::~ManagerAccessEditorView() = default;

ManagerAccessEditorView* ManagerAccessEditorView::present(QWidget* host, std::string email,
                                                          ManagerAccessEditor::Load load,
                                                          ManagerAccessEditor::Save save) {
    auto* view = new ManagerAccessEditorView(
        std::make_unique<ManagerAccessEditor>(std::move(email), std::move(load), std::move(save)), host);
    // Nothing is kept after the sheet closes; the next opening loads afresh.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->open();
    return view;
}

ToggleSwitch* ManagerAccessEditorView::toggle(const std::string& key) const {
    auto it = toggles_.find(key);
    return it == toggles_.end() ? nullptr : it->second;
}

void ManagerAccessEditorView::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    editor_->start();  // once; later showings do nothing
}

void ManagerAccessEditorView::reject() {
    // Escape and the window's close button are "Done" too, and wait as it does.
    if (editor_->doneEnabled()) QDialog::reject();
}

void ManagerAccessEditorView::refresh() {
    const auto& e = *editor_;
    for (auto& [key, toggle] : toggles_) {
        const QSignalBlocker block(toggle);
        toggle->setChecked(e.isOn(key));
        toggle->setEnabled(e.switchesEnabled());
    }
    done_->setEnabled(e.doneEnabled());
    save_->setLabel(e.saveLabel());
    save_->setEnabled(e.saveEnabled());
    error_->setText(q(e.error().value_or("")));
    error_->setVisible(e.error().has_value());
    progress_->setBusy(e.busy());
}

}  // namespace tavik
