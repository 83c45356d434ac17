#pragma once

#include "controls/Control.h"

#include <string>
#include <vector>

namespace vendrel {

// A caption drawn with a transparent background.
class Label : public Control {
public:
  Label(std::string name, std::string caption, Twips place, Panel* container, Font font = {},
        Rgb foreColour = {})
      : Control(ControlKind::Label, std::move(name), place, container),
        caption_(std::move(caption)), font_(std::move(font)), foreColour_(foreColour) {}
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);
  const Font& font() const { return font_; }
  Rgb foreColour() const { return foreColour_; }

private:
  std::string caption_;
  Font font_;
  Rgb foreColour_;
};

// A one-line edit box, or a hidden working field. Setting a different text runs onChange at
// once, nested inside the call; setting the text it already holds runs nothing.
class TextBox : public Control {
public:
  TextBox(std::string name, std::string text, Twips place, Panel* container)
      : Control(ControlKind::TextBox, std::move(name), place, container), text_(std::move(text)) {}
  const std::string& text() const { return text_; }
  void setText(std::string text);
  // The user typed: the same as setting the text, but only while the box is reachable.
  void userEdit(std::string text);

  std::function<void()> onChange;

private:
  std::string text_;
};

// A drop-down chooser of entries addressed by index; -1 means no entry is picked.
class ComboBox : public Control {
public:
  ComboBox(std::string name, Twips place, Panel* container)
      : Control(ControlKind::ComboBox, std::move(name), place, container) {}
  // Appends an entry; the selection does not change.
  void addItem(std::string entry);
  int count() const { return static_cast<int>(entries_.size()); }
  const std::vector<std::string>& entries() const { return entries_; }
  const std::string& entry(int index) const;

  int listIndex() const { return listIndex_; }
  // Code picks an entry: onClick runs only when the selection changes to an entry; clearing
  // to -1 runs nothing. Throws RoutineFailure for an index the list does not have.
  void setListIndex(int index);
  // The user picks an entry: onClick runs always, also for the entry already picked.
  void userPick(int index);

  std::function<void()> onClick;

private:
  std::vector<std::string> entries_;
  int listIndex_ = -1;
};

// A list with a check box per entry, read and set by index.
class CheckList : public Control {
public:
  CheckList(std::string name, Twips place, Panel* container)
      : Control(ControlKind::CheckList, std::move(name), place, container) {}
  void addItem(std::string entry);
  int count() const { return static_cast<int>(entries_.size()); }
  const std::vector<std::string>& entries() const { return entries_; }
  // Both throw RoutineFailure for an index the list does not have.
  bool checked(int index) const;
  void setChecked(int index, bool checked);
  void userToggle(int index);

private:
  std::vector<std::string> entries_;
  std::vector<bool> checked_;
};

class Button : public Control {
public:
  Button(std::string name, std::string caption, Twips place, Panel* container)
      : Control(ControlKind::Button, std::move(name), place, container),
        caption_(std::move(caption)) {}
  const std::string& caption() const { return caption_; }
  // The user pressed the button: onClick runs only while the button is reachable.
  void userClick();
  std::function<void()> onClick;

private:
  std::string caption_;
};

// A picture shown at its natural size; the view knows the image by its resource name.
class Picture : public Control {
public:
  Picture(std::string name, std::string resource, Twips place, Panel* container)
      : Control(ControlKind::Picture, std::move(name), place, container),
        resource_(std::move(resource)) {}
  const std::string& resource() const { return resource_; }

private:
  std::string resource_;
};

// A thin line from (x1, y1) to (x2, y2) in twips; systemTextColour draws it in the system's
// window-text colour instead of colour.
class Line : public Control {
public:
  Line(std::string name, int x1, int y1, int x2, int y2, Panel* container, Rgb colour,
       bool systemTextColour)
      : Control(ControlKind::Line, std::move(name), {x1, y1, x2 - x1, y2 - y1}, container),
        colour_(colour), systemTextColour_(systemTextColour) {}
  Rgb colour() const { return colour_; }
  bool systemTextColour() const { return systemTextColour_; }

private:
  Rgb colour_;
  bool systemTextColour_;
};

// A menu item; its click runs only while it is enabled.
class MenuItem {
public:
  MenuItem(std::string name, std::string caption, bool separator = false)
      : name_(std::move(name)), caption_(std::move(caption)), separator_(separator) {}
  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  bool separator() const { return separator_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  void userClick();
  void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }
  std::function<void()> onClick;

private:
  std::string name_;
  std::string caption_;
  bool separator_;
  bool enabled_ = true;
  std::function<void()> observer_;
};

// A timer that ticks once per interval while it runs. The view drives the real clock: it
// restarts its clock whenever start() is called and calls tick() when the interval ends.
class Timer {
public:
  explicit Timer(int intervalMilliseconds) : interval_(intervalMilliseconds) {}
  int interval() const { return interval_; }
  bool running() const { return running_; }
  // Starts the interval afresh, also while the timer already runs.
  void start();
  void stop();
  void tick();
  void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }
  std::function<void()> onTimer;

private:
  int interval_;
  bool running_ = false;
  std::function<void()> observer_;
};

// The open-file dialog's fixed settings; showing it is the editor's business.
struct CommonDialog {
  std::string title;
  std::string filterDescription;
  std::string filterPattern;
  std::string presetPattern;
};

} // namespace vendrel
