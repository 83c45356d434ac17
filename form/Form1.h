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

  // Top strip with the species chooser.
  Panel Frame1{"Frame1", {0, 0, 10695, 495}, {192, 192, 255}};
  Label Label12;
  ComboBox Combo7; // species chooser; its index is the species index
  Label Label13;   // hidden: game title of the loaded ROM
  Label Label14;   // hidden: game code of the loaded ROM

  // Editing panel: disabled until a ROM is loaded.
  Panel Frame2{"Frame2", {0, 600, 10215, 6015}, {239, 243, 254}};
  std::array<Picture, 5> areaPictures;
  Label headingBasicStats, headingEvolutions, headingOther, headingAttacks, headingTmHm;

  // Basic stats and Other.
  Label Label1, Label2, Label3, Label4, Label5, Label6;
  TextBox Text1, Text2, Text3, Text4, Text5, Text6; // HP, Attack, Defense, Speed, Sp. Atk, Sp. Def
  ComboBox Combo1, Combo2;                          // first and second type
  Label Label18, Label19;
  TextBox Text55; // catch rate
  TextBox Text56; // base experience

  // Evolutions.
  Label Label7, Label8, Label9, Label10, Label11;
  ComboBox Combo3; // evolution slot "1" to "5"
  ComboBox Combo4; // evolution method
  TextBox Text7;   // evolution level
  ComboBox Combo5; // evolution item
  ComboBox Combo6; // evolution target species
  Line Line1, Line2;

  // Attacks (level-up learnset).
  Label Label16, Label17;
  TextBox Text24;  // learnset level
  ComboBox Combo8; // learnset move
  Button Command1; // "<-": previous learnset word
  Button Command2; // "->": next learnset word

  // TM/HM compatibility.
  CheckList List1; // one check per TM/HM flag
  Button Command3; // "Save": commits the checks into the flag bytes
  Label Label15;   // green "OK" shown for two seconds after a commit
  Label Label25;   // title "Vendrel 3.2"

  // Working fields (hidden).
  TextBox Text8;          // base-stats table base
  TextBox Text9;          // evolution table base
  TextBox Text10;         // evolution method byte
  TextBox Text11;         // file offset of the evolution entry shown
  TextBox Text12, Text13; // evolution parameter low and high byte
  TextBox Text14, Text15; // evolution target low and high byte
  TextBox Text17;         // learnset pointer table base
  TextBox Text18, Text19; // current learnset word, low and high byte as hex
  TextBox Text20;         // current word as 16 binary digits
  TextBox Text21, Text22; // level (7 digits) and move (9 digits) of the current word
  TextBox Text25;         // file offset of the current learnset word
  TextBox Text26;         // next word as 16 binary digits
  TextBox Text27, Text28; // next word, low and high byte as hex
  TextBox Text29;         // previous word as 16 binary digits
  TextBox Text30, Text31; // previous word, low and high byte as hex
  TextBox Text32, Text33; // level (7) and move (9) binary digits of the word being built
  TextBox Text34;         // the word being built, 16 binary digits
  TextBox Text35, Text36; // high and low byte of the word being built, decimal
  std::array<TextBox, 8> tmHmBitTexts;  // Text38..Text45: flag bytes as 8 binary digits
  std::array<TextBox, 8> tmHmByteTexts; // Text46..Text53: flag bytes as number text
  TextBox Text54;                       // TM/HM table base

  // Menu "File".
  MenuItem load_rom{"load_rom", "Load ROM"};
  MenuItem save_rom{"save_rom", "Save ROM"};
  MenuItem h{"h", "", true};
  MenuItem Close{"Close", "Close"};

  CommonDialog CommonDialog1{"Open a ROM...", "GameBoy Advance ROMs (*.gba)", "*.gba", "*.gba"};
  Timer Timer1{2000};

  // Every visible control of both containers, back to front: what the view draws.
  std::vector<Control*> drawnControls();
  // The keyboard (Tab) order of the window.
  std::vector<Control*> tabOrder();
  // The caption that names an input for screen readers ("KP", "Evo-Nr."), or empty.
  std::string accessibleNameOf(const Control& control) const;
  // Every control and working field in the order of the declarations above.
  std::vector<Control*> everyControl();
  // Every working field, in the order of the declarations.
  std::vector<TextBox*> workingFields();
};

} // namespace vendrel
