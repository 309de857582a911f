#pragma once
// The card of the Instagram step: for one of three connection states it shows
// the illustration, a heading, a subtitle, the connected account's identity,
// an error note, a main action and a secondary action, with a reassurance line
// below the card. It keeps no state and runs no flow: its host decides the
// state and the error and binds both actions.
#include "core/messaging/instagram_connect_ask.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tavik {

class OSButton;
class TextBlock;

class InstagramSetupCard : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        ConnectState state = ConnectState::ready;
        QString username;   // with or without leading at signs; empty when unknown
        QString avatarURL;  // may be empty
        std::optional<QString> error;
        std::function<void()> connect;
        std::function<void()> dismiss;
        QString connectedActionTitle;
    };

    static constexpr double kMaxWidth = 520;
    static constexpr double kIllustrationMaxWidth = 420;
    static constexpr double kConnectedIllustrationScale = 0.96;
    static constexpr const char* kIllustration = "tavik-instagram-dock-v1";
    static constexpr const char* kErrorId = "instagram-connection-error";

    explicit InstagramSetupCard(Fields fields, QWidget* parent = nullptr);

    // The host hands new values whenever one of them changes.
    void setFields(Fields fields);
    const Fields& fields() const { return fields_; }

    // "@" and the user name without its leading and trailing at signs.
    static QString handle(const QString& username);
    // Whether a text is an address a picture could be loaded from.
    static bool usableAvatarURL(const QString& url);

    // What shows, for tests and pictures.
    QString heading() const;
    QString subtitle() const;
    QString mainActionTitle() const;
    QString mainActionGlyph() const;  // empty while the spinner shows
    bool mainActionEnabled() const;
    std::optional<QString> secondaryActionTitle() const;
    std::optional<QString> shownHandle() const;  // the identity row, when shown
    std::optional<QString> shownError() const;
    QString footer() const;
    bool showsIllustration() const;
    double illustrationScale() const;
    OSButton* mainAction() const { return main_; }
    OSButton* secondaryAction() const { return secondary_; }

private:
    void rebuild();

    Fields fields_;
    QWidget* body_ = nullptr;
    QWidget* card_ = nullptr;
    QWidget* illustration_ = nullptr;
    TextBlock* heading_ = nullptr;
    TextBlock* subtitle_ = nullptr;
    QWidget* identity_ = nullptr;
    QWidget* errorNote_ = nullptr;
    TextBlock* errorText_ = nullptr;
    OSButton* main_ = nullptr;
    OSButton* secondary_ = nullptr;
    QLabel* footer_ = nullptr;
};

}  // namespace tavik
