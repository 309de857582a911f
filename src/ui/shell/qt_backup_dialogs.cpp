#include "ui/shell/qt_backup_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tavik {

namespace {

const QString kJsonFilter = QStringLiteral("JSON (*.json)");

}  // namespace

std::optional<std::filesystem::path> QtBackupDialogs::chooseSaveLocation(const std::string& title,
                                                                         const std::string& proposedName) {
    QFileDialog dialog(nullptr, QString::fromStdString(title), QDir::homePath(), kJsonFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("json"));
    dialog.selectFile(QString::fromStdString(proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

std::optional<std::filesystem::path> QtBackupDialogs::chooseFileToOpen(const std::string& title) {
    QFileDialog dialog(nullptr, QString::fromStdString(title), QDir::homePath(), kJsonFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

void QtBackupDialogs::warn(const std::string& title, const std::string& message) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(title), QMessageBox::Ok,
                    window());
    // Messages are plain sentences; never let one be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QString::fromStdString(message));
    box.exec();
}

bool QtBackupDialogs::confirm(const std::string& title, const std::string& message, const std::string& confirmButton,
                              const std::string& cancelButton) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(title),
                    QMessageBox::NoButton, window());
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QString::fromStdString(message));
    QPushButton* go = box.addButton(QString::fromStdString(confirmButton), QMessageBox::AcceptRole);
    box.addButton(QString::fromStdString(cancelButton), QMessageBox::RejectRole);
    box.setDefaultButton(go);
    box.exec();
    return box.clickedButton() == go;
}

}  // namespace tavik
