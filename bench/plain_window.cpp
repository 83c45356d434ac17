// The start-up floor for the editor: the editor's window written plainly in Qt Widgets, with no
// model behind it. Every control at its place (in twips, as the window defines it) with its
// font and colours, the choosers and the checklist filled from the seven list files of the data
// folder beside the program, the area picture five times, the menu; nothing bound to anything.
// bench/startup measures it against the editor the same way.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

// A place relative to the parent widget's top-left corner. It is an aggregate, so the braced
// numbers in main must keep the order left, top, width, height.
struct Twips {
  int left, top, width, height;
};

// Fifteen twips make one logical pixel, and each value is rounded on its own: {2280, 120, 1695,
// 315} becomes x 152, y 8, width 113, height 21, and a top of 160 (10.67) becomes 11.
QRect pixels(const Twips& place) {
  const auto pixel = [](int twips) { return static_cast<int>(std::lround(twips / 15.0)); };
  return {pixel(place.left), pixel(place.top), pixel(place.width), pixel(place.height)};
}

// Liberation Sans is the fallback when the wanted family is not installed. The size goes in as a
// real number because 8.25 and 14.25 points are not whole.
QFont font(const char* family, double points, bool bold = false) {
  QFont chosen;
  chosen.setFamilies({QString::fromLatin1(family), QStringLiteral("Liberation Sans")});
  chosen.setPointSizeF(points);
  chosen.setBold(bold);
  return chosen;
}

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  // Without a colour group this sets the role for active, inactive and disabled widgets alike, so
  // the colours stay when main disables the panel. The other roles keep their values.
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

// One name per line, CRLF, one byte one character.
QStringList readList(const char* fileName) {
  // The path starts at the program's own folder, not the working directory, and asking for it
  // needs the QApplication to exist already.
  QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/inis/") +
             QString::fromLatin1(fileName));
  // A list that cannot be opened gives an empty chooser and no message.
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QStringList names;
  // The file is opened without text translation, so the carriage returns are still there:
  // "A\r\nB\r\n" splits into "A\r", "B\r" and an empty last piece, and the list becomes A, B.
  for (QByteArray line : file.readAll().split('\n')) {
    if (line.endsWith('\r'))
      line.chop(1);
    // Drops the empty piece after the last line break, and also blank lines inside the file, whose
    // followers then move up one index.
    if (!line.isEmpty())
      names << QString::fromLatin1(line);
  }
  return names;
}

class PlainLine : public QWidget {
public:
  PlainLine(QWidget* parent, const QColor& colour) : QWidget(parent), colour_(colour) {}

protected:
  // The temporary painter is destroyed at the end of the statement, so painting has ended before
  // the handler returns.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
  QColor colour_;
};

class PlainPicture : public QLabel {
public:
  using QLabel::QLabel;

protected:
  // Replaces QLabel's own drawing: the picture goes unscaled to the top-left corner, with no
  // alignment, margin or frame.
  void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, pixmap()); }
};

QLabel* label(QWidget* parent, const char* caption, const Twips& place, const QFont* own = nullptr,
              const QColor& colour = Qt::black) {
  auto* shown = new QLabel(QString::fromUtf8(caption), parent);
  // Stops Qt from guessing whether a caption is rich text.
  shown->setTextFormat(Qt::PlainText);
  shown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // With no font of its own a label inherits the window's 8.25 point font.
  if (own != nullptr)
    shown->setFont(*own);
  setColour(shown, QPalette::WindowText, colour);
  shown->setGeometry(pixels(place));
  return shown;
}

QComboBox* chooser(QWidget* parent, const Twips& place, const QStringList& names) {
  auto* combo = new QComboBox(parent);
  {
    const QSignalBlocker blocker(combo);
    combo->addItems(names);
    // Adding items to an empty box makes the first one current; -1 leaves the chooser blank. The
    // blocker keeps both changes from sending signals and ends with this block.
    combo->setCurrentIndex(-1);
  }
  combo->setGeometry(pixels(place));
  return combo;
}

QLineEdit* edit(QWidget* parent, const Twips& place) {
  auto* box = new QLineEdit(parent);
  box->setGeometry(pixels(place));
  return box;
}

QPushButton* button(QWidget* parent, const char* caption, const Twips& place) {
  auto* push = new QPushButton(QString::fromLatin1(caption), parent);
  push->setAutoDefault(false);
  push->setGeometry(pixels(place));
  return push;
}

void line(QWidget* parent, const Twips& place, const QColor& colour) {
  auto* stroke = new PlainLine(parent, colour);
  QRect geometry = pixels(place);
  // A stroke given as 0 twips thick would have no area to paint, so each side is at least one
  // pixel: {3720, 1320, 2520, 0} becomes 168 x 1.
  geometry.setWidth(std::max(1, geometry.width()));
  geometry.setHeight(std::max(1, geometry.height()));
  stroke->setGeometry(geometry);
}

} // namespace

int main(int argc, char* argv[]) {
  // Registers the compiled-in resources, which must happen before the first ":/" path is read for
  // the icons and the area picture.
  Q_INIT_RESOURCE(window);
  QApplication application(argc, argv);
  // CustomizeWindowHint turns off the default title bar hints, so only those named here are asked
  // for and minimize and maximize are left out.
  QMainWindow window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  window.setWindowTitle(QStringLiteral(".:Vendrel3:."));
  QIcon icon;
  icon.addFile(QStringLiteral(":/icon16.png"), QSize(16, 16));
  icon.addFile(QStringLiteral(":/icon32.png"), QSize(32, 32));
  window.setWindowIcon(icon);
  window.setFont(font("MS Sans Serif", 8.25));

  const QFont heading = font("MS Sans Serif", 8.25, true);
  const QFont ok = font("Arial", 12);
  const QFont title = font("Arial", 14.25);

  auto* client = new QWidget(&window);
  client->setFixedSize(670, 421);
  // A plain child widget does not paint its Window colour unless this is set; the two frames below
  // need it too.
  client->setAutoFillBackground(true);
  setColour(client, QPalette::Window, QColor(239, 243, 254));
  window.setCentralWidget(client);

  auto* top = new QFrame(client);
  top->setAutoFillBackground(true);
  setColour(top, QPalette::Window, QColor(192, 192, 255));
  // 10695 twips are 713 pixels, wider than the 670 of the client area, which clips the rest.
  top->setGeometry(pixels({0, 0, 10695, 495}));
  label(top, "Choose a Pokémon:", {360, 160, 2535, 255}, &heading);
  QComboBox* species = chooser(top, {2280, 120, 1695, 315}, readList("pokemon.ini"));
  species->setEnabled(false);
  // Hidden labels are still built and placed, so their cost stays in the measured start-up.
  label(top, "Label13", {4560, 0, 2295, 255})->hide();
  label(top, "Label14", {4560, 240, 2295, 255})->hide();

  auto* panel = new QFrame(client);
  panel->setAutoFillBackground(true);
  setColour(panel, QPalette::Window, QColor(239, 243, 254));
  panel->setGeometry(pixels({0, 600, 10215, 6015}));
  // Loaded and decoded once; the five labels share the pixmap's data. A QPixmap needs the
  // application object to exist first.
  const QPixmap area(QStringLiteral(":/area.jpg"));
  for (const Twips place :
       {Twips{0, 0, 3225, 2925}, Twips{3480, 0, 3225, 2925}, Twips{6840, 0, 3225, 2925},
        Twips{0, 2880, 3225, 2925}, Twips{3480, 2880, 3225, 2925}}) {
    // The pictures are made before the panel's other children, so they lie beneath them. Only the
    // corner of each place is used; the size comes from the picture itself.
    auto* picture = new PlainPicture(panel);
    picture->setPixmap(area);
    picture->setGeometry(QRect(pixels(place).topLeft(), area.size()));
  }
  line(panel, {3720, 1320, 2520, 0}, Qt::black);
  line(panel, {3720, 2160, 2520, 0}, Qt::black);

  label(panel, "Basic stats", {480, 170, 2175, 255}, &heading);
  label(panel, "Evolutions:", {3960, 170, 2175, 255}, &heading);
  label(panel, "Other:", {7320, 165, 2175, 255}, &heading);
  label(panel, "Attacks:", {480, 3050, 2175, 255}, &heading);
  label(panel, "TM/HM Compatibility:", {3960, 3050, 2175, 255}, &heading);
  label(panel, "KP", {360, 600, 615, 255});
  label(panel, "ATTK", {360, 1080, 615, 255});
  label(panel, "DEF", {360, 1560, 615, 255});
  label(panel, "SPEED", {1680, 600, 615, 255});
  label(panel, "SP-ATK", {1680, 1080, 615, 255});
  label(panel, "SP-DEF", {1680, 1560, 615, 255});
  label(panel, "Evo-Nr.", {3720, 600, 855, 255});
  label(panel, "Type", {3720, 960, 495, 255});
  label(panel, "Level", {3720, 1440, 1095, 255});
  label(panel, "Item", {3720, 1800, 495, 255});
  label(panel, "to", {3720, 2280, 375, 255});
  label(panel, "Level:", {240, 3480, 1095, 255});
  label(panel, "Attack:", {240, 3960, 615, 255});
  label(panel, "Catch Rate:", {7080, 600, 1215, 255});
  label(panel, "Basic-exp.", {7080, 1200, 1335, 255});
  label(panel, "OK", {4080, 5040, 495, 375}, &ok, QColor(0, 192, 0))->hide();
  label(panel, "Vendrel 3.2", {6960, 4800, 3015, 375}, &title);

  for (const Twips place :
       {Twips{960, 600, 495, 285}, Twips{960, 1080, 495, 285}, Twips{960, 1560, 495, 285},
        Twips{2400, 600, 495, 285}, Twips{2400, 1080, 495, 285}, Twips{2400, 1560, 495, 285}})
    edit(panel, place);
  // Kept in a variable because two choosers show it, so the file is read once.
  const QStringList types = readList("types.ini");
  chooser(panel, {960, 1920, 1935, 315}, types);
  chooser(panel, {960, 2280, 1935, 315}, types);
  // The one chooser that starts with an entry shown: chooser() leaves it at -1, then index 0
  // selects "1".
  chooser(panel, {4800, 600, 1455, 315}, {"1", "2", "3", "4", "5"})->setCurrentIndex(0);
  chooser(panel, {4200, 960, 2055, 315}, readList("evos.ini"));
  edit(panel, {5640, 1440, 615, 285});
  chooser(panel, {4200, 1800, 2055, 315}, readList("items.ini"));
  chooser(panel, {4200, 2280, 2055, 315}, readList("pokemon2.ini"));
  edit(panel, {8520, 600, 975, 285});
  edit(panel, {8520, 1200, 975, 285});
  edit(panel, {2040, 3480, 975, 285});
  chooser(panel, {960, 3960, 2055, 315}, readList("attacken.ini"));
  button(panel, "<-", {240, 4560, 1575, 255})->setEnabled(false);
  button(panel, "->", {1080, 4800, 1815, 255})->setEnabled(false);
  auto* checks = new QListWidget(panel);
  for (const QString& name : readList("tms.ini")) {
    // Passing the list as parent appends the item and hands over its ownership.
    auto* item = new QListWidgetItem(name, checks);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The checkable flag alone shows no box; the item also needs a check state.
    item->setCheckState(Qt::Unchecked);
  }
  checks->setGeometry(pixels({3840, 3480, 2535, 1410}));
  button(panel, "Save", {4800, 4920, 1575, 375});
  // Disables every control inside the panel at once, whatever its own setting.
  panel->setEnabled(false);

  QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
  file->addAction(QStringLiteral("Load ROM"));
  file->addAction(QStringLiteral("Save ROM"))->setEnabled(false);
  file->addSeparator();
  // The one action with an effect: closing the only window also ends the event loop, and with it
  // the program.
  QObject::connect(file->addAction(QStringLiteral("Close")), &QAction::triggered, &window,
                   &QWidget::close);

  // Runs after the menu is filled, so that the height covers the menu bar as well as the fixed
  // client area. The result is then frozen as the window's size.
  window.adjustSize();
  window.setFixedSize(window.size());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Centres the window in the screen area free of panels: 1920 pixels and a width of 670 give a
  // left of 625. On a narrower screen the difference is negative, and max keeps the top-left
  // corner visible. Moving before show avoids a visible jump.
  window.move(std::max(screen.left(), screen.left() + (screen.width() - window.width()) / 2),
              std::max(screen.top(), screen.top() + (screen.height() - window.height()) / 2));
  window.show();
  return QApplication::exec();
}
