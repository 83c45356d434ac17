/*
 * Builds the main window with its captions, places and starting states, and lists its controls for
 * drawing, tabbing and lookup. The constructor puts controls into the panels Frame1 and Frame2,
 * then hides the working fields and switches off what needs a loaded ROM. Places are left, top,
 * width and height in twips: Text1 has top 600 inside Frame2, whose own top is 600, so it stands
 * 1200 down the window. everyControl() follows form/Form1Members.def, while drawnControls() and
 * tabOrder() are written by hand and need their own edit for a new control.
 */
#include "form/Form1.h"

#include <array>
#include <cstddef>

namespace vendrel {

namespace {

const Font headingFont{"MS Sans Serif", 8.25, true};
const Font okFont{"Arial", 12, false};
const Font titleFont{"Arial", 14.25, false};
constexpr Rgb okGreen{0, 192, 0};
// Both lines are given this colour, but it counts only for Line1: Line2 also sets
// systemTextColour, which takes precedence.
constexpr Rgb black{0, 0, 0};
// The five area pictures share this one resource name and differ only in control name and place.
constexpr const char* areaPicture = "area";

// A working field starts with its own name or empty; the constructor hides every one.
TextBox workingField(const char* name, bool startsWithName) {
  // The null container is what workingFields() recognises a working field by, so it must stay
  // null. With startsWithName, Text8 holds the text "Text8" until a load puts an offset there;
  // Text38 starts empty.
  return TextBox(name, startsWithName ? name : "", {}, nullptr);
}

// The overloads let one macro line serve each member of the form: a control is added, an array is
// taken apart, and the menu items, the dialog and the timer add nothing. A member whose type fits
// none of them stops the build in everyControl().
void listControls(std::vector<Control*>& controls, Control& control) {
  controls.push_back(&control);
}
// Each element goes back through the overloads, so the five area pictures become five entries, in
// array order.
template <class Member, std::size_t count>
void listControls(std::vector<Control*>& controls, std::array<Member, count>& members) {
  for (Member& member : members)
    listControls(controls, member);
}
// Members of the form that are no controls.
void listControls(std::vector<Control*>&, MenuItem&) {}
void listControls(std::vector<Control*>&, CommonDialog&) {}
void listControls(std::vector<Control*>&, Timer&) {}

// Form1 with the members of the table and nothing else. Every control holds a vtable pointer
// and strings, so its size is a multiple of the form's largest alignment: a control declared
// in Form1 outside the table cannot hide in padding and makes Form1 larger than this twin.
struct TableMembersOnly {
  using AreaPictures = Form1::AreaPictures;
  using TmHmTexts = Form1::TmHmTexts;
// Here each entry of the list becomes a plain data member. The aliases above let the entries name
// Form1's array types without a qualifier, and the #undef frees the macro name for its other
// meaning in everyControl().
#define FORM1_MEMBER(Type, name) Type name;
#include "form/Form1Members.def"
#undef FORM1_MEMBER
};
// The size comparison below rests on this. Padding is always smaller than the largest alignment,
// while a control takes at least that much: with an alignment of 8, at most 7 bytes of padding
// face a control of 8 or more. A member with a larger alignment could open a gap wide enough to
// hide one.
static_assert(alignof(TableMembersOnly) == alignof(Control),
              "a control's is the largest alignment");
// When this fails after a control was added to Form1, add the control to form/Form1Members.def;
// otherwise everyControl() would not list it.
static_assert(sizeof(Form1) == sizeof(TableMembersOnly) &&
                  alignof(Form1) == alignof(TableMembersOnly),
              "Form1 holds a member that is not in form/Form1Members.def");

} // namespace

// The controls are listed in the order of the window definition; Left and Top are measured
// from the container's top-left corner.
Form1::Form1()
    : Frame1("Frame1", {0, 0, 10695, 495}, {192, 192, 255}),
      Label12("Label12", "Choose a Pokémon:", {360, 160, 2535, 255}, &Frame1, headingFont),
      Combo7("Combo7", {2280, 120, 1695, 315}, &Frame1),
      Label13("Label13", "Label13", {4560, 0, 2295, 255}, &Frame1),
      Label14("Label14", "Label14", {4560, 240, 2295, 255}, &Frame1),
      Frame2("Frame2", {0, 600, 10215, 6015}, {239, 243, 254}),
      areaPictures{Picture("Image1", areaPicture, {0, 0, 3225, 2925}, &Frame2),
                   Picture("Image2", areaPicture, {3480, 0, 3225, 2925}, &Frame2),
                   Picture("Image3", areaPicture, {6840, 0, 3225, 2925}, &Frame2),
                   Picture("Image4", areaPicture, {0, 2880, 3225, 2925}, &Frame2),
                   Picture("Image5", areaPicture, {3480, 2880, 3225, 2925}, &Frame2)},
      headingBasicStats("headingBasicStats", "Basic stats", {480, 170, 2175, 255}, &Frame2,
                        headingFont),
      headingEvolutions("headingEvolutions", "Evolutions:", {3960, 170, 2175, 255}, &Frame2,
                        headingFont),
      headingOther("headingOther", "Other:", {7320, 165, 2175, 255}, &Frame2, headingFont),
      headingAttacks("headingAttacks", "Attacks:", {480, 3050, 2175, 255}, &Frame2, headingFont),
      headingTmHm("headingTmHm", "TM/HM Compatibility:", {3960, 3050, 2175, 255}, &Frame2,
                  headingFont),
      Label1("Label1", "KP", {360, 600, 615, 255}, &Frame2),
      Label2("Label2", "ATTK", {360, 1080, 615, 255}, &Frame2),
      Label3("Label3", "DEF", {360, 1560, 615, 255}, &Frame2),
      Label4("Label4", "SPEED", {1680, 600, 615, 255}, &Frame2),
      Label5("Label5", "SP-ATK", {1680, 1080, 615, 255}, &Frame2),
      Label6("Label6", "SP-DEF", {1680, 1560, 615, 255}, &Frame2),
      Text1("Text1", "", {960, 600, 495, 285}, &Frame2),
      Text2("Text2", "", {960, 1080, 495, 285}, &Frame2),
      Text3("Text3", "", {960, 1560, 495, 285}, &Frame2),
      Text4("Text4", "", {2400, 600, 495, 285}, &Frame2),
      Text5("Text5", "", {2400, 1080, 495, 285}, &Frame2),
      Text6("Text6", "", {2400, 1560, 495, 285}, &Frame2),
      Combo1("Combo1", {960, 1920, 1935, 315}, &Frame2),
      Combo2("Combo2", {960, 2280, 1935, 315}, &Frame2),
      Label18("Label18", "Catch Rate:", {7080, 600, 1215, 255}, &Frame2),
      Label19("Label19", "Basic-exp.", {7080, 1200, 1335, 255}, &Frame2),
      Text55("Text55", "", {8520, 600, 975, 285}, &Frame2),
      Text56("Text56", "", {8520, 1200, 975, 285}, &Frame2),
      Label7("Label7", "Evo-Nr.", {3720, 600, 855, 255}, &Frame2),
      Label8("Label8", "Type", {3720, 960, 495, 255}, &Frame2),
      Label9("Label9", "Level", {3720, 1440, 1095, 255}, &Frame2),
      Label10("Label10", "Item", {3720, 1800, 495, 255}, &Frame2),
      Label11("Label11", "to", {3720, 2280, 375, 255}, &Frame2),
      Combo3("Combo3", {4800, 600, 1455, 315}, &Frame2),
      Combo4("Combo4", {4200, 960, 2055, 315}, &Frame2),
      Text7("Text7", "", {5640, 1440, 615, 285}, &Frame2),
      Combo5("Combo5", {4200, 1800, 2055, 315}, &Frame2),
      Combo6("Combo6", {4200, 2280, 2055, 315}, &Frame2),
      Line1("Line1", 3720, 1320, 6240, 1320, &Frame2, black, false),
      Line2("Line2", 3720, 2160, 6240, 2160, &Frame2, black, true),
      Label16("Label16", "Level:", {240, 3480, 1095, 255}, &Frame2),
      Label17("Label17", "Attack:", {240, 3960, 615, 255}, &Frame2),
      Text24("Text24", "", {2040, 3480, 975, 285}, &Frame2),
      Combo8("Combo8", {960, 3960, 2055, 315}, &Frame2),
      Command1("Command1", "<-", {240, 4560, 1575, 255}, &Frame2),
      Command2("Command2", "->", {1080, 4800, 1815, 255}, &Frame2),
      List1("List1", {3840, 3480, 2535, 1410}, &Frame2),
      Command3("Command3", "Save", {4800, 4920, 1575, 375}, &Frame2),
      Label15("Label15", "OK", {4080, 5040, 495, 375}, &Frame2, okFont, okGreen),
      Label25("Label25", "Vendrel 3.2", {6960, 4800, 3015, 375}, &Frame2, titleFont),
      Text8(workingField("Text8", true)), Text9(workingField("Text9", true)),
      Text10(workingField("Text10", true)), Text11(workingField("Text11", true)),
      Text12(workingField("Text12", true)), Text13(workingField("Text13", true)),
      Text14(workingField("Text14", true)), Text15(workingField("Text15", true)),
      Text17(workingField("Text17", true)), Text18(workingField("Text18", true)),
      Text19(workingField("Text19", true)), Text20(workingField("Text20", true)),
      Text21(workingField("Text21", true)), Text22(workingField("Text22", true)),
      Text25(workingField("Text25", true)), Text26(workingField("Text26", true)),
      Text27(workingField("Text27", true)), Text28(workingField("Text28", true)),
      Text29(workingField("Text29", true)), Text30(workingField("Text30", true)),
      Text31(workingField("Text31", true)), Text32(workingField("Text32", true)),
      Text33(workingField("Text33", true)), Text34(workingField("Text34", true)),
      Text35(workingField("Text35", true)), Text36(workingField("Text36", true)),
      tmHmBitTexts{workingField("Text38", false), workingField("Text39", false),
                   workingField("Text40", false), workingField("Text41", false),
                   workingField("Text42", false), workingField("Text43", false),
                   workingField("Text44", false), workingField("Text45", false)},
      tmHmByteTexts{workingField("Text46", false), workingField("Text47", false),
                    workingField("Text48", false), workingField("Text49", false),
                    workingField("Text50", false), workingField("Text51", false),
                    workingField("Text52", false), workingField("Text53", false)},
      Text54(workingField("Text54", true)), load_rom("load_rom", "Load ROM"),
      save_rom("save_rom", "Save ROM"), h("h", "", true),
      Close("Close", "Close"), CommonDialog1{"Open a ROM...", "GameBoy Advance ROMs (*.gba)",
                                             "*.gba", "*.gba"},
      Timer1(2000) {
  // The members are all constructed by now, so the form can already list its own fields. Hiding
  // them shuts out userEdit() but not setText(), so the routines can still store values in them
  // and their onChange still runs.
  for (TextBox* field : workingFields())
    field->setVisible(false);
  // A load still writes the header's title and game code into Label13 and Label14 while they are
  // hidden.
  Label13.setVisible(false);
  Label14.setVisible(false);
  Label15.setVisible(false);
  // Combo7, Frame2 and save_rom stay disabled until loadRomFile() has accepted a ROM, which is
  // where they are enabled together.
  Combo7.setEnabled(false);
  Frame2.setEnabled(false);
  Command1.setEnabled(false);
  // speciesCycle() enables this button, and only after a learnset was read.
  Command2.setEnabled(false);
  save_rom.setEnabled(false);
  // The slots "1" to "5" have the indexes 0 to 4. Adding them picks none, so listIndex() stays -1
  // until start-up picks index 0.
  for (const char* slot : {"1", "2", "3", "4", "5"})
    Combo3.addItem(slot);
}

// Gives the controls that have a place in the window, containers and pictures ahead of what lies
// on them. Label1 at (360, 600), for example, is inside Image1, which spans 3225 by 2925 from
// Frame2's corner; a view that paints in list order would cover the label if the picture came
// later. Hidden controls such as Label15 are listed too, so the caller has to look at visible()
// itself.
std::vector<Control*> Form1::drawnControls() {
  std::vector<Control*> controls = {&Frame1, &Label12, &Combo7, &Label13, &Label14, &Frame2};
  for (Picture& picture : areaPictures)
    controls.push_back(&picture);
  // The element type is spelled out because the entries are pointers to different classes, from
  // which a bare braced list could not deduce a common type.
  for (Control* control : std::initializer_list<Control*>{&Line1,
                                                          &Line2,
                                                          &headingBasicStats,
                                                          &headingEvolutions,
                                                          &headingOther,
                                                          &headingAttacks,
                                                          &headingTmHm,
                                                          &Label1,
                                                          &Label2,
                                                          &Label3,
                                                          &Label4,
                                                          &Label5,
                                                          &Label6,
                                                          &Label7,
                                                          &Label8,
                                                          &Label9,
                                                          &Label10,
                                                          &Label11,
                                                          &Label16,
                                                          &Label17,
                                                          &Label18,
                                                          &Label19,
                                                          &Label15,
                                                          &Label25,
                                                          &Text1,
                                                          &Text2,
                                                          &Text3,
                                                          &Text4,
                                                          &Text5,
                                                          &Text6,
                                                          &Combo1,
                                                          &Combo2,
                                                          &Combo3,
                                                          &Combo4,
                                                          &Text7,
                                                          &Combo5,
                                                          &Combo6,
                                                          &Text55,
                                                          &Text56,
                                                          &Text24,
                                                          &Combo8,
                                                          &Command1,
                                                          &Command2,
                                                          &List1,
                                                          &Command3})
    controls.push_back(control);
  return controls;
}

// The order is fixed and does not follow the layout: Text2 comes before Text1, and Combo7 leads.
// Disabled controls are listed as well, such as Combo7 before a ROM is loaded, so the caller has
// to skip those that cannot take the focus.
std::vector<Control*> Form1::tabOrder() {
  return {&Combo7,   &Text2,    &Combo6, &Combo5,   &Text7,  &Combo4, &Combo3, &Combo2,
          &Combo1,   &Text6,    &Text5,  &Text4,    &Text3,  &Text1,  &Combo8, &Text24,
          &Command1, &Command2, &List1,  &Command3, &Text55, &Text56};
}

// Finds a name for a control in steps: the caption of the label paired with it, then a fixed text
// for the two type choosers, then the control's own caption if it is a button or a label. Controls
// are compared by address, so the argument must be a control of this very form for the first two
// steps to match.
std::string Form1::accessibleNameOf(const Control& control) const {
  struct Caption {
    const Control* input;
    const Label* label;
  };
  // The captions are read through the labels at the time of the call, so a later setCaption()
  // shows in the name. Text1 gives "KP", and List1 takes its name from a heading, "TM/HM
  // Compatibility:".
  const Caption captions[] = {{&Combo7, &Label12}, {&Text1, &Label1},     {&Text2, &Label2},
                              {&Text3, &Label3},   {&Text4, &Label4},     {&Text5, &Label5},
                              {&Text6, &Label6},   {&Combo3, &Label7},    {&Combo4, &Label8},
                              {&Text7, &Label9},   {&Combo5, &Label10},   {&Combo6, &Label11},
                              {&Text55, &Label18}, {&Text56, &Label19},   {&Text24, &Label16},
                              {&Combo8, &Label17}, {&List1, &headingTmHm}};
  for (const Caption& caption : captions)
    if (caption.input == &control)
      return caption.label->caption();
  // Combo1 and Combo2 have no label beside them in the window. The label "Type" is paired with
  // Combo4 instead.
  if (&control == &Combo1)
    return "First type";
  if (&control == &Combo2)
    return "Second type";
  if (const auto* button = dynamic_cast<const Button*>(&control))
    return button->caption();
  if (const auto* label = dynamic_cast<const Label*>(&control))
    return label->caption();
  // Panels, pictures, lines and working fields end here with an empty name.
  return {};
}

// Lists the controls in the order of form/Form1Members.def, hidden ones and working fields
// included. The pointers lead into this form and hold only while it lives at the same address.
std::vector<Control*> Form1::everyControl() {
  std::vector<Control*> controls;
// Each entry of the list expands to one call, and the type of the member chooses the overload.
#define FORM1_MEMBER(Type, name) listControls(controls, name);
#include "form/Form1Members.def"
#undef FORM1_MEMBER
  return controls;
}

// A working field is a text box outside both panels: it has no place in the window.
std::vector<TextBox*> Form1::workingFields() {
  std::vector<TextBox*> fields;
  // Both tests are needed: Text1 is a text box but sits in Frame2, so it is passed over, while
  // Text8 has no container and is taken. The test of kind() is also what makes the static_cast
  // valid, since the TextBox constructor sets that kind.
  for (Control* control : everyControl())
    if (control->kind() == ControlKind::TextBox && control->container() == nullptr)
      fields.push_back(static_cast<TextBox*>(control));
  return fields;
}

} // namespace vendrel
