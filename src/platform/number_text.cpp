#include "platform/number_text.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale>
#include <stdexcept>
#include <system_error>

const FormatSettings DotFormatSettings{'.'};

const FormatSettings& LocaleFormatSettings() {
  // Asked once from the environment's locale object. Nothing here goes through the C library's
  // own locale (the window toolkit switches it to the environment's when it starts): numbers are
  // written with to_chars and read with from_chars, which always use ".".
  static const FormatSettings settings = [] {
    FormatSettings fs;
    try {
      const std::locale user("");
      const char sep = std::use_facet<std::numpunct<char>>(user).decimal_point();
      if (sep != '\0') fs.DecimalSeparator = sep;
    } catch (const std::exception&) {
      // An unknown locale name in the environment: keep ".".
    }
    return fs;
  }();
  return settings;
}

std::string FloatToStr(double value, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (value == 0) return "0";  // also for -0
  char buf[40];  // room for 15 digits, sign, point and exponent
  // to_chars writes what "%.15g" writes in the C locale, whatever locale the C library is in.
  const int n = int(std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr - buf);
  std::string out;
  out.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    const char c = buf[i];
    if (c == '.') {
      out += fs.DecimalSeparator;
    } else if (c == 'e') {
      // Exponent without "+" and without leading zeros: "E20", "E-7".
      out += 'E';
      ++i;
      if (buf[i] == '-') out += '-';
      if (buf[i] == '-' || buf[i] == '+') ++i;
      while (i < n - 1 && buf[i] == '0') ++i;
      out.append(buf + i, buf + n);
      break;
    } else if (c == 'i') {
      // "inf" / "-inf": the rest of the word in capitals, as the exponent letter is.
      for (; i < n; ++i) out += char(buf[i] - 'a' + 'A');
      break;
    } else {
      out += c;
    }
  }
  return out;
}

std::string FixedToStr(double value, int digits, const FormatSettings& fs) {
  if (digits < 0 || digits > 17) throw std::invalid_argument("FixedToStr: 0 to 17 decimals");
  char buf[330];  // the widest double in fixed notation: 309 integer digits, sign, point, decimals
  std::string text(buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits).ptr);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  const std::size_t sep = text.find('.');
  if (sep != std::string::npos) text[sep] = fs.DecimalSeparator;
  return text;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Reads a floating-point text with sep as its decimal separator (see TryStrToFloat). A number
// beyond a double's range gives result_out_of_range, with value set to what it rounds to: an
// infinity, or zero for one too near zero.
std::errc ReadFloat(std::string_view text, char sep, double& value) {
  std::string_view s = TrimBlanks(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Only digits or the separator may start the number: this keeps out "inf", "nan", a second sign
  // and blanks after the sign.
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == sep)) return std::errc::invalid_argument;
  // from_chars reads "." only: swap in the configured separator, and refuse a "." that is not it.
  std::string buf(s);
  for (char& c : buf) {
    if (c == sep) {
      c = '.';
    } else if (c == '.') {
      return std::errc::invalid_argument;
    }
  }
  double parsed = 0;
  const auto [end, ec] =
      std::from_chars(buf.data(), buf.data() + buf.size(), parsed, std::chars_format::general);
  if (end != buf.data() + buf.size()) return std::errc::invalid_argument;
  if (ec == std::errc::result_out_of_range) {
    // from_chars does not tell too large from too near zero; the C library's reader does (an
    // infinity or 0), asked in the C locale whatever the program's is.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    parsed = strtod_l(buf.c_str(), nullptr, c_locale);
  } else if (ec != std::errc()) {
    return ec;
  }
  value = negative ? -parsed : parsed;
  return ec;
}

}  // namespace

bool TryStrToFloat(std::string_view text, double& value, const FormatSettings& fs) {
  double parsed = 0;
  if (ReadFloat(text, fs.DecimalSeparator, parsed) != std::errc()) return false;
  value = parsed;
  return true;
}

double StrToFloatDef(std::string_view text, double default_value, const FormatSettings& fs) {
  double v = default_value;
  TryStrToFloat(text, v, fs);
  return v;
}

bool TryTypedToFloat(std::string_view text, double& value, const FormatSettings& fs) {
  std::string local(text);
  std::replace(local.begin(), local.end(), '.', fs.DecimalSeparator);
  double parsed = 0;
  const std::errc ec = ReadFloat(local, fs.DecimalSeparator, parsed);
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return false;
  value = parsed;
  return true;
}

bool TryEitherSeparatorToFloat(std::string_view text, double& value) {
  std::string dotted(text);
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  return TryStrToFloat(dotted, value, DotFormatSettings);
}

bool TryStrToInt(std::string_view text, int& value) {
  std::string_view s = text;
  // Leading blanks are skipped as the run-time library's integer parser does; trailing ones fail.
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  } else if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  }
  if (s.empty() || s.front() == '+' || s.front() == '-') return false;
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  std::int64_t result;
  if (base == 16) {
    // Hexadecimal gives the 32-bit pattern, so "$FFFFFFFF" is -1 as in the run-time library.
    if (magnitude > 0xFFFFFFFFu) return false;
    result = std::int32_t(std::uint32_t(magnitude));
    if (negative) result = std::int32_t(0u - std::uint32_t(result));
  } else {
    if (magnitude > (negative ? 2147483648u : 2147483647u)) return false;
    result = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
  }
  value = int(result);
  return true;
}

int StrToIntDef(std::string_view text, int default_value) {
  int v = default_value;
  TryStrToInt(text, v);
  return v;
}
