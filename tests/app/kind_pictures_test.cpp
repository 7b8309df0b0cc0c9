// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QBitmap>
#include <QDir>
#include <QImage>

#include "app/kind_pictures.h"
#include "core/paths.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

// Checks the pictures that stand for the device kinds, from the built-in drawings to the ones
// finally shown. BuiltInKindPicture gives the raw drawing on white, and KindPicture gives what is
// displayed, with white made transparent or a file from the res folder in its place. The program
// directory decides where that folder is looked for and is shared state, so the tests that call
// KindPicture set it first.
TEST(KindPictures, EveryKindHasItsOwnBuiltInPicture) {
  std::vector<QImage> pictures;
  for (int kind = 0; kind < kKindCount; ++kind) {
    QImage image = BuiltInKindPicture(kind);
    ASSERT_FALSE(image.isNull()) << kind;
    EXPECT_EQ(image.size(), QSize(kKindPictureSize, kKindPictureSize)) << kind;
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << "white surrounds the drawing: " << kind;
    for (std::size_t other = 0; other < pictures.size(); ++other) {
      // Images in different formats compare as unequal, so without a common format two identical
      // drawings could pass as distinct.
      EXPECT_NE(image.convertToFormat(QImage::Format_RGB32), pictures[other].convertToFormat(QImage::Format_RGB32))
          << kind << " looks like " << other;
    }
    pictures.push_back(image);
  }
  EXPECT_FALSE(ProgramIcon().isNull());
  EXPECT_FALSE(GermanFlag().isNull());
  EXPECT_FALSE(EnglishFlag().isNull());
}

TEST(KindPictures, WhiteIsTransparent) {
  testing::CTempDir empty;
  // With no res folder here, KindPicture has to fall back to the built-in drawing it is compared
  // with.
  SetProgramDirectory(empty.Path());
  for (int kind = 0; kind < kKindCount; ++kind) {
    QImage shown = KindPicture(kind).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage drawn = BuiltInKindPicture(kind).convertToFormat(QImage::Format_RGB32);
    int transparent = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        bool white = drawn.pixelColor(x, y) == QColor(Qt::white);
        EXPECT_EQ(shown.pixelColor(x, y).alpha() == 0, white) << kind << " at " << x << "," << y;
        transparent += white ? 1 : 0;
      }
    }
    EXPECT_GT(transparent, 0) << kind;
    // Integer arithmetic gives 2304 * 9 / 10 = 2073, so at least 232 pixels must be drawn.
    EXPECT_LT(transparent, 48 * 48 * 9 / 10) << "something is drawn: " << kind;
  }
  SetProgramDirectory("");
}

TEST(KindPictures, AReadableFileInResReplacesThePicture) {
  testing::CTempDir dir;
  SetProgramDirectory(dir.Path());
  QDir().mkpath(QString::fromStdString(dir.File("res")));
  // The size differs from the built-in 48 by 48, so size alone shows which picture was used.
  QImage replacement(20, 10, QImage::Format_RGB32);
  replacement.fill(QColor(0, 128, 0));
  ASSERT_TRUE(replacement.save(QString::fromStdString(dir.File("res/heron.bmp")), "BMP"));
  dir.Write("res/finch.bmp", "this is no picture");

  struct Case {
    int kind;
    QSize size;
  } cases[] = {{2, QSize(20, 10)}, {1, QSize(48, 48)}, {3, QSize(48, 48)}};
  for (const Case& c : cases) EXPECT_EQ(KindPicture(c.kind).size(), c.size) << c.kind;
  EXPECT_EQ(KindPicture(2).toImage().pixelColor(5, 5), QColor(0, 128, 0));
  // A kind out of range shows the unknown device, never another kind's picture.
  EXPECT_EQ(KindPicture(9).toImage(), KindPicture(0).toImage());
  EXPECT_EQ(KindPicture(-1).toImage(), KindPicture(0).toImage());
  EXPECT_STREQ(KindPictureReplacementName(8), "\\res\\kestrel.bmp");
  SetProgramDirectory("");
}

}  // namespace
}  // namespace tavix
