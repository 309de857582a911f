#pragma once
// The capsule of one inbox view in the filter panel: its glyph and name, the
// chosen look while the inbox matches it, and for a saved view a small
// remove button. The button shows only while the chip is hovered or the
// button has keyboard focus, and keeps its place when it is invisible so
// chips never shift.
#include "core/messaging/inbox_presets.h"

#include <QWidget>

#include <functional>

namespace tavik {

class OSButton;

class PresetChip : public QWidget {
    Q_OBJECT
public:
    // `remove` empty: a built-in view, which cannot be removed.
    PresetChip(InboxPreset preset, bool on, std::function<void()> apply, std::function<void()> remove,
               QWidget* parent = nullptr);

    const InboxPreset& preset() const { return preset_; }
    bool isOn() const { return on_; }
    bool hovered() const { return hovered_; }
    OSButton* chipButton() const { return chip_; }
    // Null for a built-in view.
    OSButton* removeButton() const { return remove_; }
    // Whether the remove button is drawn now.
    bool removeVisible() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double kHeight = 26;
    static constexpr double kLead = 9;
    static constexpr double kTrailPlain = 9;
    static constexpr double kTrailRemovable = 5;
    static constexpr double kSpacing = 5;
    static constexpr double kGlyph = 9.5;
    static constexpr double kName = 11;
    static constexpr double kRemoveWidth = 16;
    static constexpr double kRemoveHeight = 22;
    static constexpr double kRemoveTrail = 5;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintChipLabel(QPainter& p, const QRectF& rect);
    void refreshRemove();

    InboxPreset preset_;
    bool on_;
    bool hovered_ = false;
    bool removeFocused_ = false;
    OSButton* chip_;
    OSButton* remove_ = nullptr;
};

}  // namespace tavik
