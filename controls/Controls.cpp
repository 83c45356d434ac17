/*
 * Changes to a control's state are stored first, then announced through changed() or an observer,
 * and a bound handler runs last, so it reads the new state. The user methods stand for input from
 * the view and silently drop what the control cannot take, whereas code that passes a bad index
 * gets a RoutineFailure.
 */
#include "controls/Controls.h"

#include "platform/RoutineFailure.h"

namespace vendrel {

void Label::setCaption(std::string caption) {
  if (caption_ == caption)
    return;
  caption_ = std::move(caption);
  changed();
}

void TextBox::setText(std::string text) {
  if (text_ == text)
    return;
  text_ = std::move(text);
  changed();
  // A handler that sets the same text again ends at the comparison above, so nested calls stop
  // once the text settles.
  if (onChange)
    onChange();
}

void TextBox::userEdit(std::string text) {
  if (visible() && enabledForUser())
    setText(std::move(text));
}

void ComboBox::addItem(std::string entry) {
  entries_.push_back(std::move(entry));
  changed();
}

const std::string& ComboBox::entry(int index) const {
  if (index < 0 || index >= count())
    throw RoutineFailure("no such entry");
  return entries_[static_cast<std::size_t>(index)];
}

void ComboBox::setListIndex(int index) {
  if (index < -1 || index >= count())
    throw RoutineFailure("no such entry");
  if (index == listIndex_)
    return;
  listIndex_ = index;
  changed();
  if (index >= 0 && onClick)
    onClick();
}

void ComboBox::userPick(int index) {
  if (!visible() || !enabledForUser() || index < 0 || index >= count())
    return;
  // With entry 2 already picked, userPick(2) skips the store and changed() but still reaches
  // onClick, while setListIndex(2) returns early.
  if (index != listIndex_) {
    listIndex_ = index;
    changed();
  }
  if (onClick)
    onClick();
}

void CheckList::addItem(std::string entry) {
  entries_.push_back(std::move(entry));
  // checked_ must grow with entries_: the index checks use count(), which measures entries_ alone.
  checked_.push_back(false);
  changed();
}

bool CheckList::checked(int index) const {
  if (index < 0 || index >= count())
    throw RoutineFailure("no such entry");
  return checked_[static_cast<std::size_t>(index)];
}

void CheckList::setChecked(int index, bool checked) {
  if (index < 0 || index >= count())
    throw RoutineFailure("no such entry");
  if (checked_[static_cast<std::size_t>(index)] == checked)
    return;
  checked_[static_cast<std::size_t>(index)] = checked;
  changed();
}

void CheckList::userToggle(int index) {
  if (visible() && enabledForUser() && index >= 0 && index < count())
    setChecked(index, !checked(index));
}

void Button::userClick() {
  if (visible() && enabledForUser() && onClick)
    onClick();
}

void MenuItem::setEnabled(bool enabled) {
  if (enabled_ == enabled)
    return;
  enabled_ = enabled;
  if (observer_)
    observer_();
}

void MenuItem::userClick() {
  if (enabled_ && !separator_ && onClick)
    onClick();
}

void Timer::start() {
  // There is no early return for a running timer, because the observer must hear of a restart too.
  running_ = true;
  if (observer_)
    observer_();
}

void Timer::stop() {
  if (!running_)
    return;
  running_ = false;
  if (observer_)
    observer_();
}

void Timer::tick() {
  // A tick that arrives after stop() is dropped here.
  if (running_ && onTimer)
    onTimer();
}

} // namespace vendrel
