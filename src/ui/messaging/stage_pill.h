#pragma once
// A lead's stage as a capsule: the stage's art tinted with its tone and the
// stage's label. Given `onPick` it is also the stage menu: every stage of the
// pipeline, the current one checked; choosing another calls `onPick` with
// its key and the owner of the pill decides what happens. The pill itself
// never moves a stage.
#include "ui/design/os_button.h"
#include "ui/messaging/pill_plate.h"

#include <functional>
#include <string>

class QMenu;

namespace tavik {

class StagePillOS : public OSButton {
    Q_OBJECT
public:
    using Pick = std::function<void(const std::string& stageKey)>;

    StagePillOS(std::string stage, QString label, bool fitsInboxRow, Pick onPick = {}, QWidget* parent = nullptr);

    void setStage(std::string stage, QString label);
    const std::string& stage() const { return stage_; }

    // The plate as the pill draws it (the chevron only with a menu).
    static PillPlate plate(const std::string& stage, const QString& label, bool chevron);
    // The stage's caption, or the label when it has none.
    static QString help(const std::string& stage, const QString& label);

    // A fresh stage menu (nullptr without `onPick`), owned by the caller;
    // clicking the pill shows one.
    QMenu* makeMenu(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;
    // A pill without a menu shows its help but takes no press.
    bool hitButton(const QPoint& pos) const override;

private:
    void refreshTexts();
    void openMenu();

    std::string stage_;
    QString label_;
    bool fitsInboxRow_;
    Pick onPick_;
};

}  // namespace tavik
