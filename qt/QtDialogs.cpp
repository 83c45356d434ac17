#include "qt/QtDialogs.h"

#include "form/Form1.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace vendrel {

QString nameFilterOf(const CommonDialog& dialog) {
  QString description = QString::fromStdString(dialog.filterDescription); // moved out on return
  const QString pattern = QString::fromStdString(dialog.filterPattern);
  if (pattern.isEmpty() || description.contains(QLatin1Char('(') + pattern + QLatin1Char(')')))
    return description;
  return description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

std::optional<std::string> QtOpenDialog::askForFile(const CommonDialog& dialog) {
  QFileDialog fileDialog(parent_, QString::fromStdString(dialog.title));
  fileDialog.setAcceptMode(QFileDialog::AcceptOpen);
  fileDialog.setFileMode(QFileDialog::ExistingFile);
  fileDialog.setNameFilter(nameFilterOf(dialog));
  // The preset pattern "*.gba" serves as the default extension of a typed file name.
  QString suffix = QString::fromStdString(dialog.presetPattern);
  if (suffix.startsWith(QStringLiteral("*.")))
    suffix.remove(0, 2);
  if (!suffix.contains(QLatin1Char('*')))
    fileDialog.setDefaultSuffix(suffix);
  if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
    return std::nullopt;
  // The file system's own bytes for the name, so that any name the dialog lists can be opened.
  return QFile::encodeName(fileDialog.selectedFiles().constFirst()).toStdString();
}

void QtNotifier::notify(const std::string& message) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(Form1::caption),
                  QString::fromStdString(message), QMessageBox::Ok, parent_);
  // Messages carry file names and header bytes: show them as they are, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

} // namespace vendrel
