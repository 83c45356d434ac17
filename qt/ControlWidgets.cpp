#include "qt/ControlWidgets.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

namespace vendrel {

namespace {

constexpr double twipsPerPixel = 15;

QRect pixelRect(const Twips& place) {
  return {pixels(place.left), pixels(place.top), pixels(place.width), pixels(place.height)};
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

DrawnControl drawPanel(Panel& panel, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::NoFrame);
  frame->setAutoFillBackground(true);
  setColour(frame, QPalette::Window, colourOf(panel.backColour()));
  return {frame, [&panel, frame] { mirrorShownAndEnabled(panel, frame); },
          pixelRect(panel.place())};
}

DrawnControl drawLabel(Label& label, QWidget* parent) {
  auto* caption = new QLabel(parent);
  caption->setTextFormat(Qt::PlainText);
  caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  caption->setAutoFillBackground(false);
  if (!label.font().family.empty())
    caption->setFont(qtFontOf(label.font()));
  setColour(caption, QPalette::WindowText, colourOf(label.foreColour()));
  const auto mirror = [&label, caption] {
    const QString text = textOf(label.caption());
    if (caption->text() != text)
      caption->setText(text);
    mirrorShownAndEnabled(label, caption);
  };
  return {caption, mirror, pixelRect(label.place())};
}

DrawnControl drawTextBox(TextBox& box, QWidget* parent, QObject* context) {
  auto* edit = new QLineEdit(parent);
  // Qt cuts texts at 32767 characters by default; an edit box holds texts of any length.
  edit->setMaxLength(std::numeric_limits<int>::max());
  const std::function<void()> mirror = [&box, edit] {
    const QString text = textOf(box.text());
    if (edit->text() != text) {
      const QSignalBlocker blocker(edit);
      edit->setText(text);
    }
    mirrorShownAndEnabled(box, edit);
  };
  QObject::connect(edit, &QLineEdit::textEdited, context, [&box, mirror](const QString& text) {
    forwardUserInput([&] { box.userEdit(text.toStdString()); }, mirror);
  });
  return {edit, mirror, pixelRect(box.place())};
}

DrawnControl drawComboBox(ComboBox& chooser, QWidget* parent, QObject* context) {
  auto* combo = new FocusWheelComboBox(parent);
  combo->setEditable(false); // a drop-down list: picks only, no typed text
  const std::function<void()> mirror = [&chooser, combo] {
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
  QObject::connect(combo, &QComboBox::activated, context, [&chooser, mirror](int index) {
    forwardUserInput([&] { chooser.userPick(index); }, mirror);
  });
  return {combo, mirror, pixelRect(chooser.place())};
}

DrawnControl drawCheckList(CheckList& checks, QWidget* parent, QObject* context) {
  auto* list = new QListWidget(parent);
  // The check state each item shows, -1 before it has a check box. The model reports every
  // single check change; comparing with this copy touches only the items that differ instead
  // of reading every item's state back from Qt on each change.
  auto shown = std::make_shared<std::vector<int>>();
  const std::function<void()> mirror = [&checks, list, shown] {
    {
      const QSignalBlocker blocker(list);
      if (list->count() > checks.count()) {
        list->clear();
        shown->clear();
      }
      for (int index = list->count(); index < checks.count(); ++index) {
        auto* item =
            new QListWidgetItem(textOf(checks.entries()[static_cast<std::size_t>(index)]), list);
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
  QObject::connect(list, &QListWidget::itemChanged, context,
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
  return {list, mirror, pixelRect(checks.place())};
}

DrawnControl drawButton(Button& button, QWidget* parent, QObject* context) {
  auto* push = new QPushButton(parent);
  push->setAutoDefault(false);
  const std::function<void()> mirror = [&button, push] {
    const QString caption = captionOf(button.caption());
    if (push->text() != caption)
      push->setText(caption);
    mirrorShownAndEnabled(button, push);
  };
  QObject::connect(push, &QPushButton::clicked, context,
                   [&button, mirror] { forwardUserInput([&] { button.userClick(); }, mirror); });
  return {push, mirror, pixelRect(button.place())};
}

DrawnControl drawPicture(Picture& picture, QWidget* parent, PictureCache& pictures) {
  auto found = pictures.find(picture.resource());
  if (found == pictures.end())
    found =
        pictures
            .emplace(picture.resource(), QPixmap(QStringLiteral(":/") + textOf(picture.resource()) +
                                                 QStringLiteral(".jpg")))
            .first;
  auto* image = new PictureLabel(parent);
  image->setPixmap(found->second);
  image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QRect geometry = pixelRect(picture.place());
  // Natural size, never stretched.
  if (!found->second.isNull())
    geometry.setSize(found->second.size());
  return {image, [&picture, image] { mirrorShownAndEnabled(picture, image); }, geometry};
}

DrawnControl drawLine(Line& line, QWidget* parent) {
  auto* stroke = new LineWidget(line, parent);
  QRect geometry = pixelRect(line.place());
  geometry.setWidth(std::max(1, geometry.width()));
  geometry.setHeight(std::max(1, geometry.height()));
  return {stroke, [&line, stroke] { mirrorShownAndEnabled(line, stroke); }, geometry};
}

} // namespace

int pixels(int twips) {
  return static_cast<int>(std::lround(twips / twipsPerPixel));
}

QColor colourOf(Rgb rgb) {
  return {rgb.red, rgb.green, rgb.blue};
}

QString textOf(const std::string& text) {
  return QString::fromStdString(text);
}

QString captionOf(const std::string& caption) {
  return textOf(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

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
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

void forwardUserInput(const std::function<void()>& userAction,
                      const std::function<void()>& mirror) {
  try {
    userAction();
  } catch (const std::exception& failure) {
    qWarning("Vendrel: a user action failed: %s", failure.what());
  }
  mirror();
}

DrawnControl drawControl(Control& control, QWidget* parent, QObject* context,
                         PictureCache& pictures) {
  switch (control.kind()) {
  case ControlKind::Panel:
    return drawPanel(static_cast<Panel&>(control), parent);
  case ControlKind::Label:
    return drawLabel(static_cast<Label&>(control), parent);
  case ControlKind::TextBox:
    return drawTextBox(static_cast<TextBox&>(control), parent, context);
  case ControlKind::ComboBox:
    return drawComboBox(static_cast<ComboBox&>(control), parent, context);
  case ControlKind::CheckList:
    return drawCheckList(static_cast<CheckList&>(control), parent, context);
  case ControlKind::Button:
    return drawButton(static_cast<Button&>(control), parent, context);
  case ControlKind::Picture:
    return drawPicture(static_cast<Picture&>(control), parent, pictures);
  case ControlKind::Line:
    return drawLine(static_cast<Line&>(control), parent);
  }
  return {};
}

} // namespace vendrel
