#pragma once

#include "core/Editor.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <unordered_map>
#include <vector>

class QAction;

namespace vendrel {

// The editor's window: real widgets drawn from Form1. Every control's observer mirrors the
// model into its widget with the widget's signals blocked; only genuine user input goes back
// into the model, as the event the user raised. The window holds no state of its own.
class MainWindow : public QMainWindow {
  Q_OBJECT

public:
  explicit MainWindow(Editor& editor, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The widget that draws a control, or nullptr for one that is never drawn (working fields).
  QWidget* widgetFor(const Control& control) const;
  // The menu action of an item; nullptr for the separator.
  QAction* actionFor(const MenuItem& item) const;
  // The clock behind Timer1.
  const QTimer& timer() const { return timer_; }

signals:
  // The window was closed, by "Close" or by its close button: the program ends.
  void closed();

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void buildControls();
  void buildMenu();
  void bindTimer();
  void setKeyboardOrder();
  void setAccessibility();
  // A fixed size that fits the client area and the menu bar.
  void fixSize();
  void placeOnScreen();

  Editor& editor_;
  Form1& form_;
  std::unordered_map<const Control*, QWidget*> widgets_;
  std::unordered_map<const MenuItem*, QAction*> actions_;
  std::vector<Control*> observed_;
  std::vector<MenuItem*> observedItems_;
  QTimer timer_;
  bool placed_ = false;
};

} // namespace vendrel
