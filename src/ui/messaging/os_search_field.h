#pragma once
// The capsule search field: magnifying glass, the text, then a clear button
// while there is text (or the shortcut hint when asked for), an optional
// filter button and optional trailing content. A click anywhere on the
// capsule focuses the text; Return gives the focus up. A field whose
// shortcut is Ctrl+K takes the focus when the inbox is asked to focus its
// search.
#include "core/util/subscription.h"
#include "ui/design/os_button.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace tavik {

class SearchFilterButton;

// The small clear button inside the field while it holds text.
class ClearQuery : public OSButton {
    Q_OBJECT
public:
    explicit ClearQuery(std::function<void()> tap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;
};

class OSSearchField : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kInboxShortcut = "Ctrl+K";

    struct Options {
        QString placeholder;
        std::optional<QString> shortcut;
        bool showsShortcut = false;
        std::function<void()> filterAction;  // none: no filter button
        int filterCount = 0;
        QWidget* trailing = nullptr;
        double height = 40;
        bool refined = false;     // the inbox workspace look
        bool onCharcoal = false;  // on a charcoal surface (wins over refined)
    };

    explicit OSSearchField(Options options, QWidget* parent = nullptr);

    QString text() const { return edit_->text(); }
    void setText(const QString& text);
    void setFilterCount(int count);
    bool focused() const { return edit_->hasFocus(); }
    void focus();

    QLineEdit* editor() const { return edit_; }
    ClearQuery* clearButton() const { return clear_; }
    QLabel* shortcutHint() const { return hint_; }
    SearchFilterButton* filterButton() const { return filter_; }

    // The colours of the capsule for a look and focus, as plain values.
    struct Colors {
        QColor glass, text, fill, border;
    };
    Colors colors() const;

    QSize sizeHint() const override;

signals:
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshTrailing();

    Options options_;
    QLineEdit* edit_;
    ClearQuery* clear_;
    QLabel* hint_ = nullptr;
    SearchFilterButton* filter_ = nullptr;
    Subscription focusRequests_;
};

}  // namespace tavik
