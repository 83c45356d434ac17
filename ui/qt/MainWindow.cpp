#include "ui/qt/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <vector>

// The window's images are compiled into this static library; register them explicitly so the
// linker keeps them.
static void registerWindowResources() {
  Q_INIT_RESOURCE(window);
}

namespace vendrel {

namespace {

constexpr double twipsPerPixel = 15;

int pixels(int twips) {
  return static_cast<int>(std::lround(twips / twipsPerPixel));
}

QRect pixelRect(const Twips& place) {
  return {pixels(place.left), pixels(place.top), pixels(place.width), pixels(place.height)};
}

QColor colourOf(Rgb rgb) {
  return {rgb.red, rgb.green, rgb.blue};
}

QString textOf(const std::string& text) {
  return QString::fromStdString(text);
}

// Captions have no access keys: an '&' is a character.
QString captionOf(const std::string& caption) {
  return textOf(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Debian ships neither MS Sans Serif nor Arial. Liberation Sans has Arial's metrics, and MS Sans
// Serif's narrow sans-serif face is closer to it than DejaVu Sans, whose wider letters would
// not fit "Choose a Pokémon:" before the species chooser.
struct FontFallback {
  const char* family;
  const char* fallback;
};
constexpr FontFallback fontFallbacks[] = {{"MS Sans Serif", "Liberation Sans"},
                                          {"Arial", "Liberation Sans"}};

// Controls and labels without a font of their own use the classic dialog font.
const Font windowFont{"MS Sans Serif", 8.25, false};

QFont qtFontOf(const Font& font) {
  QStringList families{textOf(font.family)};
  for (const FontFallback& entry : fontFallbacks)
    if (font.family == entry.family)
      families << QString::fromLatin1(entry.fallback);
  QFont qtFont;
  qtFont.setFamilies(families);
  qtFont.setPointSizeF(font.points);
  qtFont.setBold(font.bold);
  return qtFont;
}

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour); // every colour group: a disabled panel keeps its colours
  widget->setPalette(palette);
}

// Nothing that the model throws may reach the event loop.
void forwardUserInput(const std::function<void()>& userAction,
                      const std::function<void()>& mirror) {
  try {
    userAction();
  } catch (const std::exception& failure) {
    qWarning("Vendrel: a user action failed: %s", failure.what());
  }
  mirror();
}

void mirrorShownAndEnabled(const Control& control, QWidget* widget) {
  widget->setEnabled(control.enabled());
  if (widget->isHidden() == control.visible())
    widget->setVisible(control.visible());
}

// A chooser that the mouse wheel changes only while it has the keyboard focus: a wheel turned
// over a chooser on the way to another control must not pick a species and drop unsaved edits.
class FocusWheelComboBox : public QComboBox {
public:
  explicit FocusWheelComboBox(QWidget* parent) : QComboBox(parent) {
    // The default WheelFocus would hand it the focus with the very wheel turn.
    setFocusPolicy(Qt::StrongFocus);
  }

protected:
  void wheelEvent(QWheelEvent* event) override {
    if (hasFocus())
      QComboBox::wheelEvent(event);
    else
      event->ignore();
  }
};

// A one-pixel line, drawn over the pictures; it takes no mouse input.
class LineWidget : public QWidget {
public:
  LineWidget(const Line& line, QWidget* parent) : QWidget(parent), line_(line) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), line_.systemTextColour()
                                 ? palette().color(QPalette::Active, QPalette::WindowText)
                                 : colourOf(line_.colour()));
  }

private:
  const Line& line_;
};

// A picture at its natural size. A QLabel would grey its pixmap while the editing panel is
// disabled; the area pictures look the same whatever the panel's state.
class PictureLabel : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawPixmap(0, 0, pixmap());
  }
};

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

  std::map<std::string, QPixmap> pictures;
  for (Control* control : form_.drawnControls()) {
    QWidget* parent = control->container() ? widgets_.at(control->container()) : client;
    QRect geometry = pixelRect(control->place());
    QWidget* widget = nullptr;
    std::function<void()> mirror;
    switch (control->kind()) {
    case ControlKind::Panel: {
      auto& panel = static_cast<Panel&>(*control);
      auto* frame = new QFrame(parent);
      frame->setFrameShape(QFrame::NoFrame);
      frame->setAutoFillBackground(true);
      setColour(frame, QPalette::Window, colourOf(panel.backColour()));
      mirror = [&panel, frame] { mirrorShownAndEnabled(panel, frame); };
      widget = frame;
      break;
    }
    case ControlKind::Label: {
      auto& label = static_cast<Label&>(*control);
      auto* caption = new QLabel(parent);
      caption->setTextFormat(Qt::PlainText);
      caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      caption->setAutoFillBackground(false);
      if (!label.font().family.empty())
        caption->setFont(qtFontOf(label.font()));
      setColour(caption, QPalette::WindowText, colourOf(label.foreColour()));
      mirror = [&label, caption] {
        const QString text = textOf(label.caption());
        if (caption->text() != text)
          caption->setText(text);
        mirrorShownAndEnabled(label, caption);
      };
      widget = caption;
      break;
    }
    case ControlKind::TextBox: {
      auto& box = static_cast<TextBox&>(*control);
      auto* edit = new QLineEdit(parent);
      // Qt cuts texts at 32767 characters by default; an edit box holds texts of any length.
      edit->setMaxLength(std::numeric_limits<int>::max());
      mirror = [&box, edit] {
        const QString text = textOf(box.text());
        if (edit->text() != text) {
          const QSignalBlocker blocker(edit);
          edit->setText(text);
        }
        mirrorShownAndEnabled(box, edit);
      };
      connect(edit, &QLineEdit::textEdited, this, [&box, mirror](const QString& text) {
        forwardUserInput([&] { box.userEdit(text.toStdString()); }, mirror);
      });
      widget = edit;
      break;
    }
    case ControlKind::ComboBox: {
      auto& chooser = static_cast<ComboBox&>(*control);
      auto* combo = new FocusWheelComboBox(parent);
      combo->setEditable(false); // a drop-down list: picks only, no typed text
      mirror = [&chooser, combo] {
        {
          // Qt picks entry 0 when the first entry arrives; the model's index wins.
          const QSignalBlocker blocker(combo);
          if (combo->count() > chooser.count())
            combo->clear();
          for (int index = combo->count(); index < chooser.count(); ++index)
            combo->addItem(textOf(chooser.entry(index)));
          if (combo->currentIndex() != chooser.listIndex())
            combo->setCurrentIndex(chooser.listIndex());
        }
        mirrorShownAndEnabled(chooser, combo);
      };
      // activated is the user's pick, also of the entry already picked.
      connect(combo, &QComboBox::activated, this, [&chooser, mirror](int index) {
        forwardUserInput([&] { chooser.userPick(index); }, mirror);
      });
      widget = combo;
      break;
    }
    case ControlKind::CheckList: {
      auto& checks = static_cast<CheckList&>(*control);
      auto* list = new QListWidget(parent);
      // The check state each item shows, -1 before it has a check box. The model reports every
      // single check change; comparing with this copy touches only the items that differ
      // instead of reading every item's state back from Qt on each change.
      auto shown = std::make_shared<std::vector<int>>();
      mirror = [&checks, list, shown] {
        {
          const QSignalBlocker blocker(list);
          if (list->count() > checks.count()) {
            list->clear();
            shown->clear();
          }
          for (int index = list->count(); index < checks.count(); ++index) {
            auto* item = new QListWidgetItem(
                textOf(checks.entries()[static_cast<std::size_t>(index)]), list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            shown->push_back(-1);
          }
          for (int index = 0; index < checks.count(); ++index) {
            const Qt::CheckState state = checks.checked(index) ? Qt::Checked : Qt::Unchecked;
            int& showing = (*shown)[static_cast<std::size_t>(index)];
            // An item shows its check box only once a check state was set.
            if (showing != state) {
              list->item(index)->setCheckState(state);
              showing = state;
            }
          }
        }
        mirrorShownAndEnabled(checks, list);
      };
      // The view's own check changes happen with signals blocked, so this is the user's toggle.
      connect(list, &QListWidget::itemChanged, this,
              [&checks, list, mirror, shown](QListWidgetItem* item) {
                const int index = list->row(item);
                // The item now shows the user's click; a refused toggle is mirrored back.
                if (index >= 0 && index < static_cast<int>(shown->size()))
                  (*shown)[static_cast<std::size_t>(index)] = item->checkState();
                forwardUserInput(
                    [&] {
                      if (index >= 0 && index < checks.count() &&
                          (item->checkState() == Qt::Checked) != checks.checked(index))
                        checks.userToggle(index);
                    },
                    mirror);
              });
      widget = list;
      break;
    }
    case ControlKind::Button: {
      auto& button = static_cast<Button&>(*control);
      auto* push = new QPushButton(parent);
      push->setAutoDefault(false);
      mirror = [&button, push] {
        const QString caption = captionOf(button.caption());
        if (push->text() != caption)
          push->setText(caption);
        mirrorShownAndEnabled(button, push);
      };
      connect(push, &QPushButton::clicked, this,
              [&button, mirror] { forwardUserInput([&] { button.userClick(); }, mirror); });
      widget = push;
      break;
    }
    case ControlKind::Picture: {
      auto& picture = static_cast<Picture&>(*control);
      auto found = pictures.find(picture.resource());
      if (found == pictures.end())
        found = pictures
                    .emplace(picture.resource(),
                             QPixmap(QStringLiteral(":/") + textOf(picture.resource()) +
                                     QStringLiteral(".jpg")))
                    .first;
      auto* image = new PictureLabel(parent);
      image->setPixmap(found->second);
      image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      // Natural size, never stretched.
      if (!found->second.isNull())
        geometry.setSize(found->second.size());
      mirror = [&picture, image] { mirrorShownAndEnabled(picture, image); };
      widget = image;
      break;
    }
    case ControlKind::Line: {
      auto& line = static_cast<Line&>(*control);
      auto* stroke = new LineWidget(line, parent);
      geometry.setWidth(std::max(1, geometry.width()));
      geometry.setHeight(std::max(1, geometry.height()));
      mirror = [&line, stroke] { mirrorShownAndEnabled(line, stroke); };
      widget = stroke;
      break;
    }
    }
    widget->setObjectName(textOf(control->name()));
    widget->setGeometry(geometry);
    widgets_[control] = widget;
    control->setObserver(mirror);
    observed_.push_back(control);
    mirror();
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
