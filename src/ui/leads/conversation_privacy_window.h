#pragma once
// The owner's confirmation before a conversation is hidden from the team and
// the assistant, or brought back: what hiding (or unhiding) does, then
// "Cancel" and the confirm button. `finish` hears whether the user confirmed;
// the header's close button, Cancel and Escape all count as "no".
//
// `present` shows it as a window of its own (580 wide; 570 high for hiding,
// 400 for unhiding): window-modal over the program's window when there is
// one, else application-modal and centred. It never blocks; `accepted` runs on
// the main thread once the user confirms, and never otherwise. The window
// deletes itself when it closes, so nothing of it outlives the request.
#include "core/leads/private_leads.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QDialog;
class QLabel;

namespace tavik {

class FocusedWindowHeader;
class OSPillButton;

class ConversationPrivacyWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 580;
    static constexpr int kHideHeight = 570;
    static constexpr int kUnhideHeight = 400;
    static constexpr double kPadding = 28;
    static constexpr double kRowSpacing = 14;
    static constexpr double kTileSide = 36;
    static constexpr double kTileRadius = 12;
    static constexpr double kTileSymbolPoints = 17;
    static constexpr double kButtonHeight = 38;
    static constexpr double kButtonFontSize = 12.5;

    ConversationPrivacyWindow(QString name, bool unhiding, std::function<void(bool accepted)> finish,
                              QWidget* parent = nullptr);

    // The shown name (the subtitle); empty gives a general line instead.
    const QString& name() const { return name_; }
    bool unhiding() const { return unhiding_; }
    // Ends the request: confirmed or not. Does nothing once the window is gone.
    void finish(bool accepted) const;

    // One explanation row: a symbol tile, then the title over the body.
    static QWidget* explanation(const QString& symbol, const QString& title, const QString& body);

    FocusedWindowHeader* header() const { return header_; }
    QLabel* footnote() const { return footnote_; }  // null when unhiding
    OSPillButton* cancelButton() const { return cancel_; }
    OSPillButton* confirmButton() const { return confirm_; }

    // Shows the window for `name` over `host` (none: application-modal) and
    // answers it; it is deleted once it closes.
    static QDialog* present(const QString& name, bool unhiding, std::function<void()> accepted, QWidget* host);
    // The window a request sits over: the active window, else a visible main
    // window of the program, else none.
    static QWidget* hostWindow();
    // The presenter of private-conversation requests: `present` over
    // `hostWindow()`, on the main thread (a request from elsewhere is queued
    // there).
    static PrivateLeads::Presenter presenter();
    // Installs `presenter()` for the private-conversation requests.
    static void install();
    // The window of the latest request while it is open (main thread).
    static QDialog* current();

private:
    QString name_;
    bool unhiding_;
    std::function<void(bool accepted)> finish_;
    FocusedWindowHeader* header_;
    QLabel* footnote_ = nullptr;
    OSPillButton* cancel_;
    OSPillButton* confirm_;
};

}  // namespace tavik
