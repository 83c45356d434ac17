#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vendrel {

// Place and size in twips (1/1440 inch), relative to the container's top-left corner.
struct Twips {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// An empty family means the window's default font.
struct Font {
  std::string family;
  double points = 0;
  bool bold = false;
};

enum class ControlKind { Panel, Label, TextBox, ComboBox, CheckList, Button, Picture, Line };

class Panel;

// What every control of the window shares: its name from the window definition, its place,
// whether it is shown and enabled, and the container it lies in. The view registers one
// observer per control and mirrors the control whenever it reports a change.
class Control {
public:
  Control(ControlKind kind, std::string name, Twips place, Panel* container);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  const Twips& place() const { return place_; }
  Panel* container() const { return container_; }

  bool visible() const { return visible_; }
  void setVisible(bool visible);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // A user can reach the control only when it and every container around it are enabled.
  bool enabledForUser() const;

  void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

protected:
  void changed() const {
    if (observer_)
      observer_();
  }

private:
  ControlKind kind_;
  std::string name_;
  Twips place_;
  Panel* container_;
  bool visible_ = true;
  bool enabled_ = true;
  std::function<void()> observer_;
};

// A borderless coloured container; disabling it disables its controls for the user.
class Panel : public Control {
public:
  Panel(std::string name, Twips place, Rgb backColour)
      : Control(ControlKind::Panel, std::move(name), place, nullptr), backColour_(backColour) {}
  Rgb backColour() const { return backColour_; }

private:
  Rgb backColour_;
};

} // namespace vendrel
