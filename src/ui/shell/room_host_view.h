#pragma once
// The workspace under the overlay. Until the worlds exist it shows an honest
// empty workspace that names the section the shell is on.
#include "core/util/subscription.h"

#include <QWidget>

namespace tavik {

class Placeholder;
class ShellModel;

class RoomHostView : public QWidget {
public:
    RoomHostView(ShellModel& model, QWidget* parent = nullptr);

    // The title shown for a section key ("team" → "Team").
    static QString sectionTitle(const QString& key);
    const Placeholder* placeholder() const { return placeholder_; }

private:
    void show(const std::string& section);

    ShellModel& model_;
    Placeholder* placeholder_ = nullptr;
    Subscription sectionWatch_;
};

}  // namespace tavik
