#pragma once
// Numbers as text, independent of the C library's locale (which the window toolkit sets from the
// environment when it starts, so printf and strtod would write and read "0,5" under a German locale).
//
// Two number formats exist: the user's locale (decimal separator taken once, at first use, from the
// environment's locale) for the settings file as written and for shown values, and
// DotFormatSettings, "." whatever the locale, for model files. Typed values take "." besides the
// locale's separator (TryTypedToFloat); the settings file is read with "." and "," alike
// (TryEitherSeparatorToFloat), whichever locale wrote it.
#include <string>
#include <string_view>

struct FormatSettings {
  char DecimalSeparator = '.';
};

// The user's locale format, determined once.
const FormatSettings& LocaleFormatSettings();
// "." as decimal separator.
extern const FormatSettings DotFormatSettings;

// General format: at most 15 significant digits, no trailing zeros, scientific notation ("1E20",
// "1.5E-7") when the decimal exponent is below -4 or above 14. The separator comes from fs.
std::string FloatToStr(double value, const FormatSettings& fs);
// Fixed notation rounded to digits decimals, then without trailing zeros (an integral value has no
// separator; "-0" is "0"). The separator comes from fs. digits must be 0 to 17
// (std::invalid_argument).
std::string FixedToStr(double value, int digits, const FormatSettings& fs);

// Parses a floating-point text: optional surrounding blanks, a sign, digits with fs's separator,
// an optional exponent. Rejects anything else (including "inf" and "nan"). Returns false on failure
// and leaves value unchanged.
bool TryStrToFloat(std::string_view text, double& value, const FormatSettings& fs);
double StrToFloatDef(std::string_view text, double default_value, const FormatSettings& fs);
// Parses a number a person typed: as TryStrToFloat, with both "." and fs's separator taken as the
// decimal separator (the main keyboard block and many number pads give "." under any locale). No
// text holds thousands separators, so "1.000,5" is no number. A number beyond a double's range
// ("1e400", 400 digits) is still one: it reads as an infinity of its sign, or as 0 when it is too
// near zero, for the caller to hold within its own range.
bool TryTypedToFloat(std::string_view text, double& value, const FormatSettings& fs);
// Parses a number from a file that any locale may have written: as TryStrToFloat, with "." and ","
// alike taken as the decimal separator. Such files hold no thousands separators, so "1,234" is
// 1.234, and "1.000,5" is no number.
bool TryEitherSeparatorToFloat(std::string_view text, double& value);

// Parses a 32-bit integer: decimal with an optional sign, or hexadecimal after "0x"/"0X"/"$".
// Out-of-range values fail. Returns false on failure and leaves value unchanged.
bool TryStrToInt(std::string_view text, int& value);
int StrToIntDef(std::string_view text, int default_value);
