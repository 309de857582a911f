#include "ui/leads/tag_strip.h"

#include "core/team/actor.h"
#include "ui/design/flow_layout.h"
#include "ui/leads/add_tag_button.h"
#include "ui/design/os_popover.h"
#include "ui/leads/removable_tag.h"
#include "ui/leads/signal_detail_popover.h"
#include "ui/leads/tag_picker.h"

#include <memory>
#include <utility>

namespace tavik {
namespace {

ThreadTag stripThreadTag(const PersonTagPresentation& p) {
    ThreadTag tag;
    tag.label = p.tag.label;
    tag.facet = p.tag.facet;
    tag.tagID = p.tag.id;
    tag.appliedAt = p.at;
    tag.by = p.by;
    tag.why = p.why;
    tag.evidence = p.evidence;
    tag.confidence = p.confidence;
    return tag;
}

}  // namespace

TagStrip::TagStrip(std::string personId, int revision, QWidget* leading, QWidget* parent, TagViewEnv env)
    : QWidget(parent), personId_(std::move(personId)), revision_(revision), env_(env), leading_(leading) {
    flow_ = new FlowLayout(kSpacing, this);
    flow_->setContentsMargins(0, 0, 0, 0);
    if (leading_) flow_->addWidget(leading_);
    add_ = new AddTagButton([this] { openPicker(); }, this);
    flow_->addWidget(add_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

std::string TagStrip::loadKey() const {
    return personId_ + "#" + std::to_string(revision_) + "#" + std::to_string(refresh_);
}

void TagStrip::setPersonId(std::string personId) {
    if (personId == personId_) return;
    personId_ = std::move(personId);
    rebuildPills();  // nothing of the previous person stays up
    startLoadIfDue();
}

void TagStrip::setRevision(int revision) {
    if (revision == revision_) return;
    revision_ = revision;
    startLoadIfDue();
}

void TagStrip::reload() {
    ++refresh_;
    startLoadIfDue();
}

void TagStrip::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    startLoadIfDue();
}

void TagStrip::startLoadIfDue() {
    if (!isVisible() || !env_.load) return;
    const std::string key = loadKey();
    if (key == startedKey_) return;
    startedKey_ = key;
    // A later load supersedes this one: its list is dropped when it comes.
    const unsigned generation = ++generation_;
    const std::string person = personId_;
    const std::string identity = Actor::accessIdentity();
    std::weak_ptr<const void> alive = guard_.watch();
    env_.load(person, [this, alive, generation, person, identity](std::vector<PersonTagPresentation> tags) {
        if (alive.expired() || generation != generation_) return;
        // Loaded for an account or workspace that is no longer signed in.
        if (Actor::accessIdentity() != identity) return;
        present(std::move(tags), person);
    });
}

void TagStrip::present(std::vector<PersonTagPresentation> tags, const std::string& person) {
    const bool same = person == loadedPerson_ && tags == presented_;
    presented_ = std::move(tags);
    loadedPerson_ = person;
    if (!same) rebuildPills();
    if (picker_) picker_->setMine(mine());
}

std::vector<PersonTagPresentation> TagStrip::shown() const {
    return loadedPerson_ == personId_ ? presented_ : std::vector<PersonTagPresentation>{};
}

std::vector<TagRecord> TagStrip::mine() const {
    std::vector<TagRecord> out;
    for (const auto& p : shown()) out.push_back(p.tag);
    return out;
}

std::vector<RemovableTag*> TagStrip::pills() const { return pills_; }

void TagStrip::rebuildPills() {
    for (RemovableTag* pill : pills_) {
        flow_->removeWidget(pill);
        pill->hide();
        pill->deleteLater();  // it may be inside its own click
    }
    pills_.clear();
    flow_->removeWidget(add_);
    for (const PersonTagPresentation& p : shown()) {
        auto* pill = new RemovableTag(
            personId_, revision_, stripThreadTag(p),
            [self = QPointer<TagStrip>(this), id = p.tag.id] { return self && self->removeTag(id); }, env_.lead, this);
        pill->setEnabled(isEnabled());
        flow_->addWidget(pill);
        pills_.push_back(pill);
        if (isVisible()) pill->show();
    }
    flow_->addWidget(add_);
    updateGeometry();
}

bool TagStrip::removeTag(const std::string& tagId) {
    const bool removed = env_.store.remove(tagId, personId_);
    reload();
    return removed;
}

TagPicker* TagStrip::openPicker() {
    if (picker_) return picker_;
    auto* picker = new TagPicker(
        personId_, mine(),
        [self = QPointer<TagStrip>(this)] {
            if (self) self->reload();
        },
        env_);
    OSPopover::open(add_, picker);
    picker_ = picker;
    return picker;
}

int TagStrip::heightForWidth(int width) const { return flow_->heightForWidth(width); }

}  // namespace tavik
