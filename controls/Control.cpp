/*
 * Keeps a control's shown and enabled state and tells its observer when a setter really changes
 * it.
 */
#include "controls/Control.h"

namespace vendrel {

Control::Control(ControlKind kind, std::string name, Twips place, Panel* container)
    : kind_(kind), name_(std::move(name)), place_(place), container_(container) {}

void Control::setVisible(bool visible) {
  if (visible_ == visible)
    return;
  // Set before changed(), so the observer reads the new state.
  visible_ = visible;
  changed();
}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled)
    return;
  enabled_ = enabled;
  // Only this control's own observer runs; controls inside a panel report nothing.
  changed();
}

bool Control::enabledForUser() const {
  for (const Control* control = this; control != nullptr; control = control->container())
    if (!control->enabled())
      return false;
  return true;
}

} // namespace vendrel
