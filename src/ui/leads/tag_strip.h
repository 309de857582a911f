#pragma once
// The tags applied to one lead as a wrapping row of pills: the host's
// leading view (usually the stage pill), one pill per tag and the add
// button, which opens the tag picker below it. The tags are read off the
// main thread; a load is kept only if no later load was started meanwhile
// and the same account and workspace are still signed in, and the pills are
// only ever those of the person shown, so switching leads never shows the
// previous lead's tags. Disabling the strip disables every button in it.
#include "core/leads/tag_store.h"
#include "core/util/main_thread.h"
#include "ui/leads/tag_picker.h"
#include "ui/leads/tag_view_env.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

namespace tavik {

class AddTagButton;
class FlowLayout;
class RemovableTag;

class TagStrip : public QWidget {
    Q_OBJECT
public:
    // `leading` becomes the strip's child.
    TagStrip(std::string personId, int revision, QWidget* leading, QWidget* parent = nullptr,
             TagViewEnv env = TagViewEnv::app());

    static constexpr double kSpacing = 6;

    void setPersonId(std::string personId);
    void setRevision(int revision);
    // Loads the person's tags again.
    void reload();

    const std::string& personId() const { return personId_; }
    int revision() const { return revision_; }
    // "person#revision#refresh": a change starts a new load.
    std::string loadKey() const;
    // The loaded tags, but only when they are the shown person's.
    std::vector<PersonTagPresentation> shown() const;
    // The tags of the shown tags, as the picker leaves them out.
    std::vector<TagRecord> mine() const;

    QWidget* leading() const { return leading_; }
    std::vector<RemovableTag*> pills() const;
    AddTagButton* addButton() const { return add_; }
    // Whether the picker is open, and the picker while it is.
    bool picking() const { return picker_ != nullptr; }
    TagPicker* picker() const { return picker_; }
    TagPicker* openPicker();

    // Removes the tag from the shown person and reloads, whatever the store
    // answers; answers whether the tag went.
    bool removeTag(const std::string& tagId);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void startLoadIfDue();
    void present(std::vector<PersonTagPresentation> tags, const std::string& person);
    void rebuildPills();

    std::string personId_;
    int revision_;
    int refresh_ = 0;
    TagViewEnv env_;
    std::vector<PersonTagPresentation> presented_;
    std::string loadedPerson_;
    std::string startedKey_;
    unsigned generation_ = 0;

    FlowLayout* flow_;
    QWidget* leading_;
    std::vector<RemovableTag*> pills_;
    AddTagButton* add_;
    QPointer<TagPicker> picker_;
    PostGuard guard_;
};

}  // namespace tavik
