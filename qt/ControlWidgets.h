#pragma once

#include "form/Form1.h"

#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

namespace vendrel {

// Logical pixels of a length in twips (15 twips are one logical pixel at any DPI).
int pixels(int twips);
QColor colourOf(Rgb rgb);
QString textOf(const std::string& text);
// Captions have no access keys: an '&' is a character.
QString captionOf(const std::string& caption);
QFont qtFontOf(const Font& font);
// Sets the colour in every colour group: a disabled panel keeps its colours.
void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
// Runs a user's action on the model, keeping anything it throws from the event loop, then
// mirrors the control so that a refused action leaves the widget showing the model.
void forwardUserInput(const std::function<void()>& userAction, const std::function<void()>& mirror);

// A control's widget, the observer that mirrors the control into it, and its place.
struct DrawnControl {
  QWidget* widget = nullptr;
  std::function<void()> mirror;
  QRect geometry;
};

// The pictures loaded so far, by resource name: each is loaded once for all its controls.
using PictureCache = std::map<std::string, QPixmap>;

// The widget of one drawn control, made a child of `parent`; user input is connected with
// `context` as the receiver.
DrawnControl drawControl(Control& control, QWidget* parent, QObject* context,
                         PictureCache& pictures);

} // namespace vendrel
