#pragma once

#include "controls/Controls.h"

#include <array>
#include <string>
#include <vector>

namespace vendrel {

// The editor's one window as plain objects: every control and working field by its name, with
// its start text, state, place and size in twips. Routines read and write these; the Qt view
// draws them. Working fields are hidden text boxes that carry texts between routines.
struct Form1 {
  Form1();
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  static constexpr const char* caption = ".:Vendrel3:.";
  static constexpr int clientWidth = 10050; // twips
  static constexpr int clientHeight = 6315; // twips
  static constexpr Rgb backColour{239, 243, 254};

  using AreaPictures = std::array<Picture, 5>;
  using TmHmTexts = std::array<TextBox, 8>;

  // Every member, each with what it holds, is one line of form/Form1Members.def.
#define FORM1_MEMBER(Type, name) Type name;
#include "form/Form1Members.def"
#undef FORM1_MEMBER

  // Every visible control of both containers, back to front: what the view draws.
  std::vector<Control*> drawnControls();
  // The keyboard (Tab) order of the window.
  std::vector<Control*> tabOrder();
  // The caption that names an input for screen readers ("KP", "Evo-Nr."), or empty.
  std::string accessibleNameOf(const Control& control) const;
  // Every control and working field in the order of the declarations in Form1Members.def.
  std::vector<Control*> everyControl();
  // Every working field, in the order of the declarations.
  std::vector<TextBox*> workingFields();
};

} // namespace vendrel
