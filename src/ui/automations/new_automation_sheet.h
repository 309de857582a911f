#pragma once
// The "Create automation" gallery: the built-in templates grouped by what
// the user wants to do, narrowed by a goal and a search text, a preview of
// one template with its trigger and steps, and the two ways to make an
// automation (from the previewed template, or from scratch).
//
// The sheet hands a new automation's id to `onCreate`, once per creation
// that succeeded, and calls `onClose` from its close button; it never
// dismisses itself. A creation that fails changes nothing on screen, so the
// user can try again. Main thread only.
#include "core/automations/automation_store.h"
#include "core/automations/automation_templates.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace tavik {

class OSButton;
class OSPillButton;

class NewAutomationSheet : public QWidget {
    Q_OBJECT
public:
    using OnCreate = std::function<void(const std::string& id)>;
    using OnClose = std::function<void()>;

    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 704;
    static constexpr double kCornerRadius = 30;
    static constexpr int kRailWidth = 260;
    static constexpr const char* kScratchName = "New automation";
    static constexpr const char* kScratchTrigger = "dm_keyword";

    // Writes go to `store`, or to the program's store when none is given.
    NewAutomationSheet(OnCreate onCreate, OnClose onClose, std::optional<AutomationStore> store = std::nullopt,
                       QWidget* parent = nullptr);

    // Shows a new sheet in a modal dialog over `host`'s window; the dialog
    // deletes itself once closed. The callbacks decide when it closes.
    static QDialog* present(QWidget* host, OnCreate onCreate, OnClose onClose,
                            std::optional<AutomationStore> store = std::nullopt);

    // The state the sheet shows.
    std::optional<AutomationTemplate::Goal> goal() const { return goal_; }
    const std::string& search() const { return search_; }
    const std::optional<AutomationTemplate>& preview() const { return preview_; }
    // The rail row title or template id under the pointer; empty for none.
    const std::string& hovered() const { return hovered_; }

    // What the controls do.
    void chooseAllTemplates();
    void chooseGoal(AutomationTemplate::Goal goal);
    void setSearch(const std::string& text);
    void openPreview(const AutomationTemplate& t);
    void backToGallery();
    // The pointer entering and leaving the row or card with `key`.
    void hoverEntered(const std::string& key);
    void hoverLeft(const std::string& key);

    // The gallery as drawn: each section's title and the ids of its cards.
    struct ShownSection {
        QString title;
        std::vector<std::string> ids;
    };
    std::vector<ShownSection> shownSections() const { return shown_; }
    // Parts found by tests.
    OSPillButton* scratchButton() const { return scratch_; }
    OSPillButton* customizeButton() const { return customize_; }
    OSButton* closeButton() const { return close_; }
    QLineEdit* searchField() const { return searchField_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* rail();
    QWidget* railRow(const QString& title, const QString& glyph, std::function<bool()> on,
                     std::function<void()> action);
    QWidget* gallery();
    QWidget* templatePreview(const AutomationTemplate& t);
    QWidget* card(const AutomationTemplate& t);
    QWidget* stepRow(const AutomationTemplate::Step& step, const AutomationTemplate& t);
    void refreshSections();
    void showFace();
    void refreshLooks();
    const AutomationStore& store() const;

    OnCreate onCreate_;
    OnClose onClose_;
    std::optional<AutomationStore> store_;
    mutable std::optional<AutomationStore> shared_;

    std::optional<AutomationTemplate::Goal> goal_;
    std::string hovered_;
    std::string search_;
    std::optional<AutomationTemplate> preview_;

    std::vector<ShownSection> shown_;
    QStackedLayout* faces_ = nullptr;
    QWidget* face_ = nullptr;
    QVBoxLayout* sections_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    OSPillButton* scratch_ = nullptr;
    OSPillButton* customize_ = nullptr;
    OSButton* close_ = nullptr;
};

}  // namespace tavik
