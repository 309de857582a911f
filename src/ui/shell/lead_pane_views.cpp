#include "ui/shell/lead_pane_views.h"

#include "ui/design/placeholder.h"

#include <QString>

#include <array>

namespace tavik {
namespace {

LeadPaneViews& leadPaneViews() {
    static LeadPaneViews views;
    return views;
}

std::array<LeadPaneViews::TabBody, kPanelTabs.size()>& tabBodies() {
    static std::array<LeadPaneViews::TabBody, kPanelTabs.size()> bodies;
    return bodies;
}

QWidget* notBuiltYet(const char* glyph, const QString& title, QWidget* parent) {
    auto* empty = new Placeholder(QString::fromLatin1(glyph), title, QStringLiteral("Not built yet."), parent);
    empty->setObjectName(QStringLiteral("tavik.notBuilt"));
    return empty;
}

}  // namespace

void LeadPaneViews::install(LeadPaneViews views) { leadPaneViews() = std::move(views); }

const LeadPaneViews& LeadPaneViews::installed() { return leadPaneViews(); }

void LeadPaneViews::installTranscript(std::function<QWidget*(const TranscriptArgs& args, QWidget* parent)> make) {
    leadPaneViews().transcript = std::move(make);
}

void LeadPaneViews::installTab(PanelTab tab, TabBody make) { tabBodies()[std::size_t(tab)] = std::move(make); }

void LeadPaneViews::resetForTesting() {
    install({});
    tabBodies() = {};
}

QWidget* LeadPaneViews::makeTranscript(const TranscriptArgs& args, QWidget* parent) {
    if (const auto& make = installed().transcript)
        if (QWidget* view = make(args, parent)) return view;
    return notBuiltYet("bubble.left.and.bubble.right", QStringLiteral("Conversation"), parent);
}

QWidget* LeadPaneViews::makeTab(PanelTab tab, const ThreadRowModel& lead, std::int64_t revision, QWidget* parent) {
    if (const auto& make = installed().tab)
        if (QWidget* view = make(tab, lead, revision, parent)) return view;
    if (const auto& make = tabBodies()[std::size_t(tab)])
        if (QWidget* view = make(lead, revision, parent)) return view;
    const std::string_view title = panelTabTitle(tab);
    return notBuiltYet("person.crop.square", QString::fromUtf8(title.data(), qsizetype(title.size())), parent);
}

}  // namespace tavik
