#include "ui/messaging/inbox_triage_sheet.h"

#include <QDialog>

namespace tavik {

InboxTriageDetails::InboxTriageDetails(std::string personID, QString name, InboxTriage triage, std::string photoPath,
                                       std::function<void()> dismiss, TavikDB* db, QWidget* parent)
    : QWidget(parent),
      personID_(std::move(personID)),
      name_(std::move(name)),
      triage_(std::move(triage)),
      photoPath_(std::move(photoPath)),
      dismiss_(std::move(dismiss)),
      db_(db) {}

QDialog* InboxTriageDetails::present(QWidget*, std::string, QString, InboxTriage, std::string,
                                     std::function<void()> closed, TavikDB*) {
    if (closed) closed();
    return nullptr;
}

void InboxTriageDetails::save(const std::string&) { failed_ = true; }

}  // namespace tavik
