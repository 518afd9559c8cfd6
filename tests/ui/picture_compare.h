#pragma once
// Comparing rendered viewport pictures with the project's reference pictures (tests/data/ui).
//
// Two pictures match when at most `share` of the pixels differ by more than `channel` in any
// of R, G, B (alpha is not compared). The tolerance covers small rasterisation differences between
// Mesa versions; the pictures themselves are made with Mesa's llvmpipe under Xvfb.
//
// To make new references (after a deliberate change of the drawing), run the tests with
// VELUNE_UPDATE_REFERENCE_IMAGES=1 in the environment: each compared picture is then written over
// its reference, and the test reports that it did. Look at every new picture before committing it.
// On a mismatch the picture is written beside the test program as <name>.actual.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <QImage>

struct TPictureTolerance {
  int channel = 24;      // largest difference of a matching pixel in any channel (0..255)
  double share = 0.005;  // share of pixels allowed to differ by more
};

inline std::string ReferencePicturePath(const std::string& name) {
  return std::string(VELUNE_TEST_DATA_DIR) + "/ui/" + name + ".png";
}

inline ::testing::AssertionResult MatchesReference(const QImage& picture, const std::string& name,
                                                   TPictureTolerance tolerance = {}) {
  if (picture.isNull()) return ::testing::AssertionFailure() << "no picture was rendered";
  const QImage actual = picture.convertToFormat(QImage::Format_RGB32);
  const std::string path = ReferencePicturePath(name);
  const char* update = std::getenv("VELUNE_UPDATE_REFERENCE_IMAGES");
  if (update && std::string(update) == "1") {
    if (!actual.save(QString::fromStdString(path), "PNG"))
      return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess() << "wrote " << path;
  }
  QImage reference(QString::fromStdString(path));
  if (reference.isNull()) return ::testing::AssertionFailure() << "no reference picture " << path;
  reference = reference.convertToFormat(QImage::Format_RGB32);
  if (reference.size() != actual.size())
    return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height()
                                         << " but the reference is " << reference.width() << "x"
                                         << reference.height();
  long long differing = 0;
  int largest = 0;
  for (int y = 0; y < actual.height(); ++y) {
    const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
    const QRgb* r = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
    for (int x = 0; x < actual.width(); ++x) {
      const int d = std::max({std::abs(qRed(a[x]) - qRed(r[x])), std::abs(qGreen(a[x]) - qGreen(r[x])),
                              std::abs(qBlue(a[x]) - qBlue(r[x]))});
      largest = std::max(largest, d);
      if (d > tolerance.channel) ++differing;
    }
  }
  const double share = double(differing) / (double(actual.width()) * actual.height());
  if (share <= tolerance.share) return ::testing::AssertionSuccess();
  actual.save(QString::fromStdString(name + ".actual.png"), "PNG");
  return ::testing::AssertionFailure() << name << ": " << differing << " pixels (" << share * 100
                                       << "%) differ by more than " << tolerance.channel
                                       << " (largest difference " << largest << "); picture written to "
                                       << name << ".actual.png";
}
