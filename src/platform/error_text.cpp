#include "platform/error_text.h"

#include <QByteArray>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cstdio>
#include <new>

#include "platform/checked_alloc.h"

namespace {

// The locale's digit-group separator in UTF-8, looked up at the first call (PrepareErrorTexts
// makes that early); "," when the lookup finds no memory.
const char* GroupSeparator() noexcept {
  static const std::array<char, 8> separator = [] {
    std::array<char, 8> text{','};
    try {
      const QByteArray utf8 = QLocale().groupSeparator().toUtf8();
      if (!utf8.isEmpty() && std::size_t(utf8.size()) < text.size()) {
        text.fill('\0');
        std::copy(utf8.begin(), utf8.end(), text.begin());
      }
    } catch (...) {
    }
    return text;
  }();
  return separator.data();
}

// The digits of n grouped by threes from the right, in text.
void GroupedNumber(unsigned long long n, std::span<char> text) noexcept {
  char digits[24];
  const int count = std::snprintf(digits, sizeof digits, "%llu", n);
  const char* separator = GroupSeparator();
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0)
      for (const char* c = separator; *c && at + 1 < text.size(); ++c) text[at++] = *c;
    if (at + 1 < text.size()) text[at++] = digits[i];
  }
  if (!text.empty()) text[std::min(at, text.size() - 1)] = '\0';
}

// "Not enough memory for the depth map (452,837,388 bytes)." in text, cut to its size. Made
// without taking memory: when it is needed, there may be none.
void NotEnoughMemoryText(const OutOfMemoryError& e, std::span<char> text) noexcept {
  const char* what = e.Buffer() ? e.Buffer() : "this operation";
  if (e.Bytes() == 0) {
    std::snprintf(text.data(), text.size(), "Not enough memory for %s.", what);
    return;
  }
  char number[48];
  GroupedNumber(e.Bytes(), number);
  std::snprintf(text.data(), text.size(), "Not enough memory for %s (%s bytes).", what, number);
}

// The words for e when it is memory that could not be had, in text; false for other errors.
bool MemoryErrorText(const std::exception& e, std::span<char> text) noexcept {
  if (const auto* memory = dynamic_cast<const OutOfMemoryError*>(&e)) {
    NotEnoughMemoryText(*memory, text);
    return true;
  }
  if (dynamic_cast<const std::bad_alloc*>(&e)) {
    NotEnoughMemoryText(OutOfMemoryError(0), text);
    return true;
  }
  return false;
}

}  // namespace

void PrepareErrorTexts() noexcept { GroupSeparator(); }

void ErrorTextInto(const std::exception_ptr& e, std::span<char> text) noexcept {
  if (text.empty()) return;
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& error) {
    if (!MemoryErrorText(error, text)) std::snprintf(text.data(), text.size(), "%s", error.what());
  } catch (...) {
    std::snprintf(text.data(), text.size(), "%s", "An unknown error occurred.");
  }
}

std::string ErrorText(const std::exception& e) {
  std::array<char, 256> text;
  if (MemoryErrorText(e, text)) return text.data();
  return e.what();
}

std::string ErrorText(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& error) {
    return ErrorText(error);
  } catch (...) {
    return "An unknown error occurred.";
  }
}

namespace {

std::string NamingTheFile(const std::string& text, const std::string& path) {
  if (text.find(path) != std::string::npos) return text;
  return "\"" + path + "\": " + text;
}

}  // namespace

std::string FileErrorText(const std::exception& e, const std::string& path) {
  return NamingTheFile(ErrorText(e), path);
}

std::string FileErrorText(const std::exception_ptr& e, const std::string& path) {
  return NamingTheFile(ErrorText(e), path);
}
