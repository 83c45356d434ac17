#include "qt/MainWindow.h"

#include "qt/ControlWidgets.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <vector>

// The window's images are compiled into this static library; register them explicitly so the
// linker keeps them.
static void registerWindowResources() {
  Q_INIT_RESOURCE(window);
}

namespace vendrel {

namespace {

// Controls and labels without a font of their own use the classic dialog font.
const Font windowFont{"MS Sans Serif", 8.25, false};

} // namespace

MainWindow::MainWindow(Editor& editor, QWidget* parent)
    : QMainWindow(parent), editor_(editor), form_(editor.form()) {
  registerWindowResources();
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromUtf8(Form1::caption));
  QIcon icon;
  icon.addFile(QStringLiteral(":/icon16.png"), QSize(16, 16));
  icon.addFile(QStringLiteral(":/icon32.png"), QSize(32, 32));
  setWindowIcon(icon);
  setFont(qtFontOf(windowFont));

  buildControls();
  buildMenu();
  bindTimer();
  setKeyboardOrder();
  setAccessibility();
  editor_.onClose = [this] { close(); };
  fixSize();
  placeOnScreen();
}

MainWindow::~MainWindow() {
  for (Control* control : observed_)
    control->setObserver({});
  for (MenuItem* item : observedItems_)
    item->setObserver({});
  form_.Timer1.setObserver({});
  editor_.onClose = {};
}

QWidget* MainWindow::widgetFor(const Control& control) const {
  const auto found = widgets_.find(&control);
  return found == widgets_.end() ? nullptr : found->second;
}

QAction* MainWindow::actionFor(const MenuItem& item) const {
  const auto found = actions_.find(&item);
  return found == actions_.end() ? nullptr : found->second;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  emit closed();
}

// The frame around the client area is known only once the window exists on the screen:
// centre it again then, the first time it is shown.
void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!placed_) {
    placed_ = true;
    placeOnScreen();
  }
}

// Widgets are made in the model's back-to-front order, each a child of its container, so that
// later ones lie over earlier ones: pictures at the back, labels and lines over them, inputs on
// top. Working fields are not among the drawn controls and never become widgets.
void MainWindow::buildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Form1"));
  client->setFixedSize(pixels(Form1::clientWidth), pixels(Form1::clientHeight));
  client->setAutoFillBackground(true);
  setColour(client, QPalette::Window, colourOf(Form1::backColour));
  setCentralWidget(client);

  PictureCache pictures;
  for (Control* control : form_.drawnControls()) {
    QWidget* parent = control->container() ? widgets_.at(control->container()) : client;
    const DrawnControl drawn = drawControl(*control, parent, this, pictures);
    drawn.widget->setObjectName(textOf(control->name()));
    drawn.widget->setGeometry(drawn.geometry);
    widgets_[control] = drawn.widget;
    control->setObserver(drawn.mirror);
    observed_.push_back(control);
    drawn.mirror();
  }
}

void MainWindow::buildMenu() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  file->setObjectName(QStringLiteral("file"));
  for (MenuItem* item : {&form_.load_rom, &form_.save_rom, &form_.h, &form_.Close}) {
    if (item->separator()) {
      file->addSeparator()->setObjectName(textOf(item->name()));
      continue;
    }
    QAction* action = file->addAction(captionOf(item->caption()));
    action->setObjectName(textOf(item->name()));
    action->setMenuRole(QAction::NoRole);
    const auto mirror = [item, action] { action->setEnabled(item->enabled()); };
    connect(action, &QAction::triggered, this,
            [item, mirror] { forwardUserInput([item] { item->userClick(); }, mirror); });
    item->setObserver(mirror);
    observedItems_.push_back(item);
    actions_[item] = action;
    mirror();
  }
}

// Timer1 ticks once per interval while it runs; every start() begins the interval afresh.
void MainWindow::bindTimer() {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(form_.Timer1.interval());
  connect(&timer_, &QTimer::timeout, this,
          [this] { forwardUserInput([this] { form_.Timer1.tick(); }, [] {}); });
  const auto mirror = [this] {
    if (form_.Timer1.running())
      timer_.start();
    else
      timer_.stop();
  };
  form_.Timer1.setObserver(mirror);
  mirror();
}

// Tab runs through the model's keyboard order; nothing else of the window takes focus by Tab.
void MainWindow::setKeyboardOrder() {
  const std::vector<Control*> order = form_.tabOrder();
  QWidget* previous = nullptr;
  for (Control* control : order) {
    QWidget* widget = widgetFor(*control);
    if (widget == nullptr)
      continue;
    if (previous != nullptr)
      setTabOrder(previous, widget);
    previous = widget;
  }
  for (const auto& [control, widget] : widgets_)
    if (std::find(order.begin(), order.end(), control) == order.end())
      widget->setFocusPolicy(Qt::NoFocus);
}

// Screen readers and UI tests find each input by its caption (accessible name) and by its
// control name (accessible description); each caption label is the buddy of its input.
void MainWindow::setAccessibility() {
  const std::vector<Control*> drawn = form_.drawnControls();
  for (Control* control : drawn) {
    QWidget* widget = widgets_.at(control);
    widget->setAccessibleDescription(textOf(control->name()));
    // A label's accessible name is its caption, which Qt keeps current by itself.
    if (control->kind() == ControlKind::Label)
      continue;
    const std::string name = form_.accessibleNameOf(*control);
    if (!name.empty())
      widget->setAccessibleName(textOf(name));
  }
  for (Control* input : form_.tabOrder()) {
    const std::string name = form_.accessibleNameOf(*input);
    for (Control* control : drawn) {
      if (control->kind() != ControlKind::Label || control->container() != input->container() ||
          static_cast<const Label*>(control)->caption() != name)
        continue;
      static_cast<QLabel*>(widgets_.at(control))->setBuddy(widgets_.at(input));
    }
  }
}

void MainWindow::fixSize() {
  adjustSize();
  setFixedSize(size());
}

// Centred on the available screen, clamped to its top-left corner.
void MainWindow::placeOnScreen() {
  const QScreen* shownOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (shownOn == nullptr)
    return;
  const QRect available = shownOn->availableGeometry();
  const QSize frame = frameGeometry().size();
  const int left = available.left() + (available.width() - frame.width()) / 2;
  const int top = available.top() + (available.height() - frame.height()) / 2;
  move(std::max(available.left(), left), std::max(available.top(), top));
}

} // namespace vendrel
