#pragma once
// The sheet that explains the assistant's assessment of one conversation
// and records the team's decision on its current activity.
#include "core/messaging/inbox_triage.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QDialog;

namespace tavik {

class TavikDB;

class InboxTriageDetails : public QWidget {
    Q_OBJECT
public:
    InboxTriageDetails(std::string personID, QString name, InboxTriage triage, std::string photoPath,
                       std::function<void()> dismiss, TavikDB* db = nullptr, QWidget* parent = nullptr);

    // Opens the sheet over `host`'s window; it is deleted once closed, and
    // `closed` runs then.
    static QDialog* present(QWidget* host, std::string personID, QString name, InboxTriage triage,
                            std::string photoPath, std::function<void()> closed, TavikDB* db = nullptr);

    bool saved() const { return saved_; }
    bool failed() const { return failed_; }
    // "review" or "done".
    void save(const std::string& decision);

private:
    std::string personID_;
    QString name_;
    InboxTriage triage_;
    std::string photoPath_;
    std::function<void()> dismiss_;
    TavikDB* db_;
    bool saved_ = false;
    bool failed_ = false;
};

}  // namespace tavik
