#pragma once

#include "core/Editor.h"

#include <QPointer>
#include <QWidget>

namespace vendrel {

// The open dialog of "Load ROM" as a Qt file dialog over the window.
class QtOpenDialog : public OpenDialog {
public:
  void setParentWidget(QWidget* parent) { parent_ = parent; }
  std::optional<std::string> askForFile(const CommonDialog& dialog) override;

private:
  QPointer<QWidget> parent_;
};

// Tells the user something with a warning message box over the window.
class QtNotifier : public Notifier {
public:
  void setParentWidget(QWidget* parent) { parent_ = parent; }
  void notify(const std::string& message) override;

private:
  QPointer<QWidget> parent_;
};

// Qt's name filter for a dialog's description and pattern: "GameBoy Advance ROMs (*.gba)" stays
// as it is; a description that does not show its pattern gets it appended in brackets.
QString nameFilterOf(const CommonDialog& dialog);

} // namespace vendrel
