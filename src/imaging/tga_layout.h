#pragma once
// Sizes, offsets and date conversion shared by the TGA reader and writer.
#include <cstdint>

namespace tga {

constexpr int kHeaderSize = 18;
constexpr int kExtensionSize = 495;
constexpr int kFooterSize = 26;
constexpr char kSignature[] = "TRUEVISION-XFILE.";  // in the footer, followed by one zero byte

// Offsets inside the extension area.
constexpr int kExtAuthor = 2;        // 41 bytes
constexpr int kExtDate = 367;        // six 16-bit numbers: month, day, year, hour, minute, second
constexpr int kExtImageName = 379;   // 41 bytes
constexpr int kExtKeyColor = 470;    // bytes 0, r, g, b
constexpr int kExtAspect = 474;      // 16-bit numerator, denominator
constexpr int kExtGamma = 478;       // 16-bit numerator, denominator
constexpr int kExtTextField = 41;    // author and image name fields, zero-terminated

constexpr int kTypeRaw = 2;
constexpr int kTypeRle = 10;
constexpr std::uint8_t kTopDown = 0x20;      // descriptor: rows stored top to bottom
constexpr std::uint8_t kRightToLeft = 0x10;  // descriptor: pixels stored right to left

// The fields of a date/time stamp.
struct DateTimeFields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Days since 30 December 1899 for a valid calendar date plus the time of day; false (and
// value untouched) when the date does not exist in the Gregorian calendar.
bool TryEncodeDateTime(const DateTimeFields& f, double& value);
// Splits days since 30 December 1899 into date and time, rounded to the millisecond.
DateTimeFields DecodeDateTime(double value);
// Today's local date (no time of day) as days since 30 December 1899.
double Today();

}  // namespace tga
