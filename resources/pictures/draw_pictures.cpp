// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's own pictures at build time: one 48 x 48 picture per device
// kind (white is transparent in them), the program icon and the two flags of the
// language dialog. Usage: draw_pictures OUTPUT_FOLDER
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

// Sets only the canvas size. The drawing functions use fixed coordinates for a 48 x 48 area, so a
// larger value would add an empty margin instead of scaling the pictures.
constexpr int kSize = 48;
const QColor kCable(70, 70, 70);
const QColor kOutline(40, 40, 40);
const QColor kLight(235, 235, 225);  // never pure white: white is the transparent colour

// Draws a curve between the two end points that bends toward via without having to pass through
// it. The brush is cleared because drawPath would otherwise fill the area under the curve with the
// caller's last colour.
void Cable(QPainter& p, QPointF from, QPointF via, QPointF to) {
  QPainterPath path(from);
  path.quadTo(via, to);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kCable, 4, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(path);
}

// Leaves its outline pen and fill brush set on the painter, so a caller has to choose its own
// before it draws details on the box.
void Box(QPainter& p, QRectF r, QColor fill) {
  p.setPen(QPen(kOutline, 1.5));
  p.setBrush(fill);
  p.drawRoundedRect(r, 4, 4);
}

// The trapezoid of a 9-pin D-sub plug with its two rows of pins.
void DSub(QPainter& p, QColor fill) {
  QPolygonF shell({QPointF(7, 8), QPointF(41, 8), QPointF(36, 26), QPointF(12, 26)});
  p.setPen(QPen(kOutline, 1.5));
  p.setBrush(fill);
  p.drawPolygon(shell);
  p.setPen(Qt::NoPen);
  p.setBrush(kLight);
  // The upper pins sit at x = 13, 18.5, 24, 29.5 and 35. The lower row starts half a step (2.75)
  // further right, so its four pins fall between them.
  for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(13 + i * 5.5, 14), 1.6, 1.6);
  for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(15.75 + i * 5.5, 20), 1.6, 1.6);
}

// Places the lights from the lower left corner of the box, 5 units apart, and repeats green,
// yellow, red after the third. For the box in Heron (left 6, bottom 40) the centres are x = 12, 17
// and 22 at y = 35.
void Leds(QPainter& p, QRectF box, int count) {
  p.setPen(Qt::NoPen);
  const QColor colours[] = {QColor(60, 220, 60), QColor(250, 200, 0), QColor(230, 40, 40)};
  for (int i = 0; i < count; ++i) {
    p.setBrush(colours[i % 3]);
    p.drawEllipse(QPointF(box.left() + 6 + i * 5, box.bottom() - 5), 1.8, 1.8);
  }
}

void Unknown(QPainter& p) {
  QRectF box(8, 6, 32, 32);
  Box(p, box, QColor(150, 150, 150));
  // Two joined curves make the hook of a question mark; the dot is a separate filled circle below
  // it.
  QPainterPath mark;
  mark.moveTo(18, 17);
  mark.cubicTo(18, 10, 30, 10, 30, 17);
  mark.cubicTo(30, 21, 24, 21, 24, 26);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kLight, 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(mark);
  p.setPen(Qt::NoPen);
  p.setBrush(kLight);
  p.drawEllipse(QPointF(24, 32), 2.2, 2.2);
  Cable(p, QPointF(24, 38), QPointF(24, 44), QPointF(14, 46));
}

void Finch(QPainter& p) {
  // The cable comes first so that the plug covers its round end, which reaches up to y = 24 inside
  // the shell.
  Cable(p, QPointF(24, 26), QPointF(24, 40), QPointF(40, 45));
  DSub(p, QColor(40, 90, 200));
}

void Wren(QPainter& p) {
  Cable(p, QPointF(24, 26), QPointF(22, 42), QPointF(10, 42));
  DSub(p, QColor(200, 50, 40));
  // The other end: a small USB plug.
  p.setPen(QPen(kOutline, 1));
  p.setBrush(QColor(180, 180, 190));
  // Drawn last, over the cable end at (10, 42).
  p.drawRect(QRectF(2, 38, 8, 8));
}

void Heron(QPainter& p) {
  QRectF box(6, 18, 32, 22);
  p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap));
  // The antenna is drawn before the box, which then hides the foot of the line at y = 18.
  p.drawLine(QPointF(32, 18), QPointF(38, 4));
  p.setBrush(QColor(220, 40, 40));
  p.drawEllipse(QPointF(38, 4), 2.5, 2.5);
  Box(p, box, QColor(40, 150, 70));
  Leds(p, box, 3);
  Cable(p, QPointF(38, 32), QPointF(44, 34), QPointF(45, 44));
}

void Osprey(QPainter& p) {
  QRectF box(6, 12, 36, 24);
  Box(p, box, QColor(230, 130, 30));
  p.setPen(QPen(kOutline, 1));
  p.setBrush(QColor(60, 60, 60));
  // The two discs lie 7 units to either side of the box's centre line at x = 24.
  p.drawEllipse(QPointF(17, 22), 4, 4);
  p.drawEllipse(QPointF(31, 22), 4, 4);
  Leds(p, box, 2);
  Cable(p, QPointF(24, 36), QPointF(24, 42), QPointF(36, 46));
}

void Merlin(QPainter& p) {
  QRectF box(6, 10, 36, 26);
  Box(p, box, QColor(130, 60, 170));
  QPainterPath wave(QPointF(11, 22));
  // One full wave from two curves. The control points next to the joint, (19, 12) and (29, 32),
  // lie on a straight line through (24, 22), so the halves meet without a kink.
  wave.cubicTo(15, 12, 19, 12, 24, 22);
  wave.cubicTo(29, 32, 33, 32, 37, 22);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kLight, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(wave);
  Cable(p, QPointF(12, 36), QPointF(12, 44), QPointF(4, 46));
}

void Plover(QPainter& p) {
  QRectF box(6, 12, 36, 26);
  Box(p, box, QColor(20, 150, 150));
  // A telephone handset.
  QPainterPath handset(QPointF(14, 20));
  // The control point at y = 12 pulls the arch up to y = 16 in the middle; the two rounded blocks
  // below hang from its ends.
  handset.quadTo(24, 12, 34, 20);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kLight, 4, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(handset);
  p.setPen(Qt::NoPen);
  p.setBrush(kLight);
  p.drawRoundedRect(QRectF(11, 20, 7, 5), 2, 2);
  p.drawRoundedRect(QRectF(30, 20, 7, 5), 2, 2);
  Leds(p, box, 1);
  Cable(p, QPointF(36, 38), QPointF(36, 44), QPointF(44, 46));
}

void Egret(QPainter& p) {
  QRectF box(6, 8, 36, 28);
  Box(p, box, QColor(30, 50, 120));
  // A network socket with its latch notch.
  QPolygonF socket({QPointF(17, 14), QPointF(31, 14), QPointF(31, 26), QPointF(27, 26), QPointF(27, 29),
                    QPointF(21, 29), QPointF(21, 26), QPointF(17, 26)});
  p.setPen(QPen(kOutline, 1));
  p.setBrush(kLight);
  p.drawPolygon(socket);
  p.setPen(QPen(QColor(200, 160, 40), 1));
  // Six contacts at x = 19 to 29, which leaves 2 units to each side wall of the socket.
  for (int i = 0; i < 6; ++i) p.drawLine(QPointF(19 + i * 2, 15), QPointF(19 + i * 2, 19));
  Cable(p, QPointF(24, 36), QPointF(24, 44), QPointF(12, 46));
}

void Kestrel(QPainter& p) {
  QRectF box(10, 6, 28, 26);
  Box(p, box, QColor(140, 90, 40));
  p.setPen(QPen(kLight, 2.5, Qt::SolidLine, Qt::RoundCap));
  // Three text-like lines at y = 13, 19 and 25.
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(15, 13 + i * 6), QPointF(33, 13 + i * 6));
  // A bus line with two stations.
  p.setPen(QPen(QColor(120, 40, 160), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(3, 42), QPointF(45, 42));
  p.drawLine(QPointF(24, 32), QPointF(24, 42));
  p.setPen(QPen(kOutline, 1));
  p.setBrush(QColor(120, 40, 160));
  // The stations follow the bus line so that they cover its ends at x = 3 and x = 45.
  p.drawRect(QRectF(2, 38, 5, 8));
  p.drawRect(QRectF(41, 38, 5, 8));
}

// The fill is needed because a new QImage starts with undefined pixels. The format has an alpha
// channel, so a transparent background works as well.
QImage Canvas(int width, int height, QColor background) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(background);
  return image;
}

bool Save(const QImage& image, const QString& folder, const QString& name) {
  QString path = QDir(folder).filePath(name);
  // No format is passed, so Qt picks it from the file name's suffix.
  if (!image.save(path)) {
    std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

QImage ProgramIcon() {
  QImage image = Canvas(kSize, kSize, Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kOutline, 1.5));
  p.setBrush(QColor(30, 60, 130));
  p.drawRoundedRect(QRectF(2, 2, 44, 44), 8, 8);
  // A progress bar over a plug: finding and updating cables.
  p.setBrush(QColor(0, 255, 0));
  p.setPen(Qt::NoPen);
  // The filled part, 22 of 32 units wide, goes first; the frame of the full width is then drawn
  // over its edge.
  p.drawRect(QRectF(8, 32, 22, 7));
  p.setPen(QPen(kLight, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(8, 32, 32, 7));
  QPolygonF plug({QPointF(10, 9), QPointF(38, 9), QPointF(34, 24), QPointF(14, 24)});
  p.setPen(QPen(kOutline, 1));
  p.setBrush(kLight);
  p.drawPolygon(plug);
  return image;
}

QImage GermanFlag() {
  // The black canvas itself is the top stripe. The 20 rows are split into 7 black, 6 red and 7
  // gold.
  QImage image = Canvas(32, 20, Qt::black);
  QPainter p(&image);
  p.fillRect(QRect(0, 7, 32, 6), QColor(221, 0, 0));
  p.fillRect(QRect(0, 13, 32, 7), QColor(255, 206, 0));
  return image;
}

QImage BritishFlag() {
  QImage image = Canvas(32, 20, QColor(1, 33, 105));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The order matters: white diagonals, thinner red ones on top, then the upright cross over both.
  p.setPen(QPen(Qt::white, 4));
  p.drawLine(0, 0, 32, 20);
  p.drawLine(0, 20, 32, 0);
  p.setPen(QPen(QColor(200, 16, 46), 1.5));
  p.drawLine(0, 0, 32, 20);
  p.drawLine(0, 20, 32, 0);
  p.setRenderHint(QPainter::Antialiasing, false);
  // The white bars are 6 pixels wide and the red ones 4, each starting one pixel further in, which
  // leaves a white border of one pixel on both sides.
  p.fillRect(QRect(13, 0, 6, 20), Qt::white);
  p.fillRect(QRect(0, 7, 32, 6), Qt::white);
  p.fillRect(QRect(14, 0, 4, 20), QColor(200, 16, 46));
  p.fillRect(QRect(0, 8, 32, 4), QColor(200, 16, 46));
  return image;
}

}  // namespace

// Exit code 2 means wrong arguments, 1 that at least one picture could not be written, 0 that all
// were.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_pictures OUTPUT_FOLDER\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  // The position in this array is the kind number in the file name, so kind3.bmp shows Osprey. The
  // order differs from that of the functions above, and the loop bound of 9 must follow the
  // array's length.
  const std::function<void(QPainter&)> kinds[] = {Unknown, Finch, Heron, Osprey, Merlin,
                                                  Plover,  Egret, Wren,  Kestrel};
  bool ok = true;
  for (int kind = 0; kind < 9; ++kind) {
    QImage image = Canvas(kSize, kSize, Qt::white);
    {
      // The inner block ends the painter before the image is converted and saved.
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      kinds[kind](p);
    }
    // Save stands before && ok so that it still runs after an earlier failure; the other way
    // round, one failed picture would skip all later ones.
    ok = Save(image.convertToFormat(QImage::Format_RGB888), folder, QString("kind%1.bmp").arg(kind)) && ok;
  }
  ok = Save(ProgramIcon(), folder, "program.png") && ok;
  ok = Save(GermanFlag(), folder, "flag_de.png") && ok;
  ok = Save(BritishFlag(), folder, "flag_en.png") && ok;
  return ok ? 0 : 1;
}
