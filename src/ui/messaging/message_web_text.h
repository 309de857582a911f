#pragma once
// The text of one message with its web links tappable and, below it, a
// preview card for each of the first three distinct web addresses in it.
// A text without web links shows the text alone.
#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;

namespace tavik {

class MessageWebPreview;

class MessageWebText : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCards = 3;
    static constexpr int kSpacing = 9;

    MessageWebText(const QString& text, bool outbound, QWidget* parent = nullptr);

    // The text colour follows the look of where the row sits.
    void setInk(const QColor& ink);
    QColor ink() const { return ink_; }

    QLabel* textView() const { return label_; }
    const std::vector<MessageWebPreview*>& cards() const { return cards_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    void setLabelText();
    void place();

    QString text_;
    bool outbound_;
    QColor ink_;
    QLabel* label_;
    std::vector<MessageWebPreview*> cards_;
};

}  // namespace tavik
