#include "platform/error_text.h"

#include <QLocale>
#include <new>

#include "platform/checked_alloc.h"

namespace {

std::string NotEnoughMemoryText(const OutOfMemoryError& e) {
  std::string text = "Not enough memory for ";
  text += e.Buffer() ? e.Buffer() : "this operation";
  if (e.Bytes() > 0) {
    // Grouped also under the C locale, whose numbers leave out the separator by default.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    text += " (" + locale.toString(qulonglong(e.Bytes())).toStdString() + " bytes)";
  }
  return text + ".";
}

}  // namespace

std::string ErrorText(const std::exception& e) {
  if (const auto* memory = dynamic_cast<const OutOfMemoryError*>(&e)) return NotEnoughMemoryText(*memory);
  if (dynamic_cast<const std::bad_alloc*>(&e)) return NotEnoughMemoryText(OutOfMemoryError(0));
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
