// Draws the window's images: the area picture that lies under each area of the editing panel
// (a JPEG of 215 x 195 pixels), the window icon in 16 x 16 (24-bit colour) and 32 x 32
// (256 colours), and the same icon in 48 x 48 and 256 x 256 for the desktop's menu (installed
// with the 16 and 32 pixel ones). The images are committed; run this only to change them:
//   cmake --build build --target draw_window_images
//   build/tools/draw_window_images qt/resources
// Everything is drawn with paths, no font, so the output does not depend on installed fonts.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cstdio>

namespace {

const QColor panelColour(239, 243, 254); // the editing panel, so the card's corners blend in
const QColor cardColour(255, 255, 255);
const QColor outlineBlue(58, 110, 210);
const QColor stripBlue(214, 228, 252);
const QColor stripEdgeBlue(176, 200, 242);
const QColor badgeBlue(40, 96, 204);

// A question mark centred on (x, y), about 14 pixels tall, stroked in white.
void drawQuestionMark(QPainter& painter, double x, double y) {
  QPainterPath hook;
  hook.moveTo(x - 3.3, y - 2.6);
  hook.cubicTo(x - 3.4, y - 7.4, x + 3.6, y - 7.6, x + 3.4, y - 3.0);
  hook.cubicTo(x + 3.2, y - 0.6, x, y - 0.4, x, y + 2.2);
  painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(hook);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QPointF(x, y + 5.4), 1.4, 1.4);
}

// The card leaves the bottom rows free: the pictures of the lower row overlap the upper ones by
// three pixels, so the upper card's outline stays whole.
QImage drawAreaPicture() {
  QImage image(215, 195, QImage::Format_RGB32);
  image.fill(panelColour);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  const QRectF card(1.5, 1.5, 211, 188);
  QPainterPath cardPath;
  cardPath.addRoundedRect(card, 9, 9);
  painter.fillPath(cardPath, cardColour);

  painter.save();
  painter.setClipPath(cardPath);
  painter.fillRect(QRectF(card.left(), card.top(), card.width(), 29), stripBlue);
  painter.setPen(QPen(stripEdgeBlue, 1));
  painter.drawLine(QPointF(card.left(), 30.5), QPointF(card.right(), 30.5));
  painter.restore();

  painter.setPen(QPen(outlineBlue, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(cardPath);

  painter.setPen(QPen(Qt::white, 1.5));
  painter.setBrush(badgeBlue);
  painter.drawEllipse(QPointF(15.5, 15.5), 11, 11);
  drawQuestionMark(painter, 15.5, 15.5);
  return image;
}

// A blue card with a white "V", scaled to the icon's size.
QImage drawIcon(int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(panelColour);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double unit = size / 16.0;
  QPainterPath card;
  card.addRoundedRect(QRectF(0.5 * unit, 0.5 * unit, 15 * unit, 15 * unit), 3 * unit, 3 * unit);
  painter.fillPath(card, badgeBlue);
  QPainterPath letter;
  letter.moveTo(4.2 * unit, 4.2 * unit);
  letter.lineTo(8 * unit, 12 * unit);
  letter.lineTo(11.8 * unit, 4.2 * unit);
  painter.setPen(QPen(Qt::white, 2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(letter);
  return image;
}

bool save(const QImage& image, const QDir& folder, const char* name, const char* format,
          int quality = -1) {
  const QString path = folder.filePath(QString::fromLatin1(name));
  if (image.save(path, format, quality))
    return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

} // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_window_images <output folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const bool written =
      save(drawAreaPicture(), folder, "area.jpg", "JPEG", 95) &&
      save(drawIcon(16).convertToFormat(QImage::Format_RGB888), folder, "icon16.png", "PNG") &&
      save(drawIcon(32).convertToFormat(QImage::Format_Indexed8), folder, "icon32.png", "PNG") &&
      save(drawIcon(48).convertToFormat(QImage::Format_RGB888), folder, "icon48.png", "PNG") &&
      save(drawIcon(256).convertToFormat(QImage::Format_RGB888), folder, "icon256.png", "PNG");
  return written ? 0 : 1;
}
