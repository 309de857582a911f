#include "ui/messaging/qt_file_picker.h"

#include <QFileDialog>
#include <QStringList>

namespace tavik {

const char* QtFilePicker::nameFilter() { return "Photos (*.png *.jpg *.jpeg *.gif *.webp)"; }

std::optional<std::filesystem::path> QtFilePicker::choosePhoto() {
    QFileDialog dialog(parent_, QString::fromUtf8(kTitle));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QString::fromUtf8(nameFilter()));
    dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8(kAccept));
    dialog.setWindowModality(parent_ ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    return std::filesystem::path(files.first().toStdString());
}

}  // namespace tavik
