/*
 * Checks the conversions between numbers and text. FloatToStr and FixedToStr write doubles.
 * TryStrToFloat, TryTypedToFloat and TryEitherSeparatorToFloat read doubles, and TryStrToInt reads
 * 32-bit integers. Each float conversion but the last takes a FormatSettings, and its
 * DecimalSeparator is the separator written or accepted. A reader that fails must leave its output
 * variable untouched, so the tables preset a sentinel and compare it afterwards. The locale test
 * requires the texts to stay the same when the C library's LC_NUMERIC setting changes.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

// A comma separator, unlike the C locale's point, so a ',' in a result proves the separator came
// from the argument.
const FormatSettings kComma{','};

TEST(FloatToStr, GeneralFormatTable) {
  struct Case {
    double value;
    const char* text;
  };
  // The table fixes the general format. It keeps 15 significant digits (1.23456789012345678e17 →
  // 1.23456789012346E17, 1/3 → 0.333333333333333). Plain notation runs from 1E-4 up to
  // 999999999999999, and E notation is used outside it (1e-5 → 1E-5, 1e15 → 1E15). Positive
  // exponents carry no sign or padding, and negative zero prints without a minus. The widened
  // floats show that 0.8f prints its double value while 0.5f and 0.75f are exact.
  const Case cases[] = {
      {0.9, "0.9"},
      {1.15, "1.15"},
      {2040, "2040"},
      {127.5, "127.5"},
      {double(0.8f), "0.800000011920929"},
      {double(0.5f), "0.5"},
      {double(0.75f), "0.75"},
      {1, "1"},
      {0, "0"},
      {-0.0, "0"},
      {-3.5, "-3.5"},
      {1e20, "1E20"},
      {1.5e-7, "1.5E-7"},
      {1e-5, "1E-5"},
      {0.0001, "0.0001"},
      {123456789012345678.0, "1.23456789012346E17"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {-2.5e-300, "-2.5E-300"},
      {1.0 / 3.0, "0.333333333333333"},
  };
  // Streaming the expected text names the failing row, since every row reports from the same
  // source line.
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value, DotFormatSettings), c.text) << c.text;
}

TEST(FloatToStr, UsesTheGivenSeparator) {
  EXPECT_EQ(FloatToStr(0.9, kComma), "0,9");
  EXPECT_EQ(FloatToStr(1.5e-7, kComma), "1,5E-7");
  EXPECT_EQ(FloatToStr(2040, kComma), "2040");
}

TEST(FloatToStr, RoundTripsThroughTheParser) {
  for (double v : {0.9, 1.15, 127.5, double(0.8f), -3.5, 1e20, 1.5e-7, 12.5}) {
    double back = 0;
    // Writing and reading use the same comma settings. The relative tolerance of 1e-14 allows for
    // the digits beyond the fifteenth, which FloatToStr drops.
    ASSERT_TRUE(TryStrToFloat(FloatToStr(v, kComma), back, kComma));
    EXPECT_NEAR(back, v, std::abs(v) * 1e-14);
  }
}

TEST(FixedToStr, RoundsToTheDigitsAndDropsTrailingZeros) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  // Rounding happens at the given digit, and ties go to the even digit: 0.125 (exact in binary) →
  // 0,12 and -2.5 → -2, while 2.3123456 → 2,31235. A result that rounds to zero loses its minus
  // (-0.000001 → 0). Trailing zeros and a bare separator vanish (100 → 100, 0.9 → 0,9), and 1e20
  // is written in full without E notation.
  const Case cases[] = {
      {100, 2, "100"},       {0.35, 2, "0,35"},     {0.9, 2, "0,9"},         {-1, 5, "-1"},
      {2.3123456, 5, "2,31235"}, {-0.000001, 5, "0"}, {0.125, 2, "0,12"},     {-2.5, 0, "-2"},
      {1e20, 2, "100000000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FixedToStr(c.value, c.digits, kComma), c.text) << c.text;
  // The same value with point settings, to show the separator follows the argument here too.
  EXPECT_EQ(FixedToStr(0.35, 2, DotFormatSettings), "0.35");
}

// The window toolkit sets the C library's locale from the environment: under a German one its
// printf writes "0,5". The texts must not change with it.
TEST(NumberText, IndependentOfTheCLibrarysLocale) {
  // The string that setlocale returns may be overwritten by its next call, so the name is copied
  // before the locale is switched.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  // If the locale is missing, setlocale returns null and changes nothing, so aborting here needs
  // no restore.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
      << "the locale de_DE.UTF-8 is missing (scripts/install-deps.sh makes it for make test)";
  // All conversions run under the German numeric locale and only their results are kept. The
  // locale is put back before any check, so later tests in the process see the original setting.
  const std::string general = FloatToStr(1.15, DotFormatSettings);
  const std::string fixed = FixedToStr(100, 2, DotFormatSettings);
  const std::string fraction = FixedToStr(-0.25, 5, kComma);
  double parsed = 0;
  const bool read = TryStrToFloat("0.5", parsed, DotFormatSettings);
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(general, "1.15");
  EXPECT_EQ(fixed, "100");
  EXPECT_EQ(fraction, "-0,25");
  EXPECT_TRUE(read);
  EXPECT_EQ(parsed, 0.5);
}

// Accepted forms include spaces or tabs around the number, a leading '+', and a point with digits
// on one side only ('.5', '5.'). The exponent marker may be either case, and it still works with
// ',' settings ('-1,5E3' → -1500).
TEST(TryStrToFloat, AcceptsTable) {
  struct Case {
    const char* text;
    char separator;
    double value;
  };
  const Case cases[] = {
      {"0.9", '.', 0.9},   {"  12.5 ", '.', 12.5},  {"+3", '.', 3},         {"-3.5", '.', -3.5},
      {"1E20", '.', 1e20}, {"1.5e-7", '.', 1.5e-7}, {".5", '.', 0.5},       {"5.", '.', 5},
      {"0,9", ',', 0.9},   {"2040", ',', 2040},     {"-1,5E3", ',', -1500}, {"\t7\t", '.', 7},
  };
  for (const Case& c : cases) {
    // -99 is no expected value, so a success that failed to write the output would fail the next
    // check.
    double v = -99;
    EXPECT_TRUE(TryStrToFloat(c.text, v, FormatSettings{c.separator})) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(TryStrToFloat, RejectsTableAndLeavesValue) {
  struct Case {
    const char* text;
    char separator;
  };
  // The rejected texts are: empty or blank text, infinities and NaN in any case, and hexadecimal
  // floats. Also rejected are an exponent with no digits, a value beyond a double's range (1e400),
  // the separator the settings did not choose, and grouped thousands. Two signs, a sign parted
  // from its digits, inner spaces, and a lone sign or point fail too.
  const Case cases[] = {
      {"", '.'},      {"   ", '.'}, {"abc", '.'}, {"1.5x", '.'},    {"inf", '.'},
      {"-inf", '.'},  {"nan", '.'}, {"NAN", '.'}, {"0x1p3", '.'},   {"1e", '.'},
      {"1e400", '.'}, {"0,9", '.'}, {"0.9", ','}, {"1.000,5", ','}, {"--1", '.'},
      {"+-1", '.'},   {"- 1", '.'}, {"1 2", '.'}, {"+", '.'},       {".", '.'},
  };
  for (const Case& c : cases) {
    double v = 42;
    EXPECT_FALSE(TryStrToFloat(c.text, v, FormatSettings{c.separator})) << c.text;
    EXPECT_EQ(v, 42) << c.text;
  }
  // StrToFloatDef returns its default only when the text does not parse.
  EXPECT_EQ(StrToFloatDef("x", 1.1, DotFormatSettings), 1.1);
  EXPECT_EQ(StrToFloatDef("2.5", 1.1, DotFormatSettings), 2.5);
}

// Typed numbers take "." and the locale's separator alike; nothing else changes.
TEST(TryTypedToFloat, TakesThePointBesideTheLocalesSeparator) {
  // TryTypedToFloat accepts '.' as well as the settings' separator, but still only one separator
  // per number, so '1..5', '1.5.', '1.000,5' and '1,000.5' fail. With '.' settings a comma is not
  // taken.
  const struct {
    const char* text;
    char separator;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", ',', true, 1.5},     {"0,5", ',', true, 0.5},     {"-.25", ',', true, -0.25},
      {"2,5E-3", ',', true, 2.5e-3}, {" 7. ", ',', true, 7},    {"1.5", '.', true, 1.5},
      {"0,5", '.', false, 0},      {"1.000,5", ',', false, 0},  {"1,000.5", ',', false, 0},
      {"1..5", ',', false, 0},     {"1.5.", ',', false, 0},     {".", ',', false, 0},
      {"abc", ',', false, 0},      {"inf", ',', false, 0},
  };
  for (const auto& c : cases) {
    double v = 42;
    EXPECT_EQ(TryTypedToFloat(c.text, v, FormatSettings{c.separator}), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 42) << c.text;
  }
}

// A typed number beyond a double's range still is one: an infinity of its sign, or a zero of its
// sign when too near zero, for the box to hold within its range.
TEST(TryTypedToFloat, NumbersBeyondADoublesRangeAreInfinitiesOrZeros) {
  const double inf = std::numeric_limits<double>::infinity();
  // A 401-digit integer, far above the largest double, that overflows without any exponent.
  const std::string digits400 = "1" + std::string(400, '0');
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"1e400", inf},        {"-1E400", -inf},  {"1,5e99999999999999999999", inf}, {digits400, inf},
      {"-" + digits400, -inf}, {"1e-400", 0},  {"-1e-400", -0.0},                {"0e99999", 0},
      {std::string(40, '9'), 1e40},
  };
  for (const auto& c : cases) {
    double v = 42;
    EXPECT_TRUE(TryTypedToFloat(c.text, v, kComma)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    // EXPECT_EQ treats 0 and -0.0 as equal, so the sign bit is checked separately to tell
    // '-1e-400' from '1e-400'.
    EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.text;
  }
  // Saturation covers only well-formed numbers. Trailing letters, an exponent without digits, a
  // doubled sign and a fractional exponent still fail.
  for (const char* typo : {"1e400x", "1e", "--1e400", "1e400.5"}) {
    double v = 42;
    EXPECT_FALSE(TryTypedToFloat(typo, v, kComma)) << typo;
  }
}

// A settings file may have been written under either separator: both read, whatever the
// locale; thousands separators do not exist there, so "1,234" is a decimal fraction. What is out
// of a double's range is no value for a file.
TEST(TryEitherSeparatorToFloat, ReadsThePointAndTheComma) {
  // TryEitherSeparatorToFloat takes no settings. A single '.' or ',' is the decimal separator, and
  // two separators fail ('1,2,3', '1.000,5'). Unlike the typed reader, it rejects out-of-range
  // values such as 1e400.
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"0.35", true, 0.35},  {"0,35", true, 0.35},    {"1,234", true, 1.234}, {"-2,5E-3", true, -2.5e-3},
      {" 2040 ", true, 2040}, {",5", true, 0.5},      {"1.000,5", false, 0},  {"1,2,3", false, 0},
      {"0;5", false, 0},     {"", false, 0},          {"abc", false, 0},      {"1e400", false, 0},
      {"nan", false, 0},
  };
  for (const auto& c : cases) {
    double v = 42;
    EXPECT_EQ(TryEitherSeparatorToFloat(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 42) << c.text;
  }
}

TEST(TryStrToInt, Table) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // The hexadecimal prefixes are '0x', '0X' and '$', and a sign may precede '$'. Up to 8 hex
  // digits wrap into a 32-bit int ($FFFFFFFF → -1), while a ninth digit fails. Decimal text must
  // fit an int exactly, and leading spaces pass but trailing ones do not. The minimum is spelled
  // -2147483647 - 1 because the literal 2147483648 does not fit an int.
  const Case cases[] = {
      {"0", true, 0},
      {"512", true, 512},
      {"-7", true, -7},
      {"+7", true, 7},
      {"  12", true, 12},
      {"0x1F", true, 31},
      {"0X1f", true, 31},
      {"$10", true, 16},
      {"-$10", true, -16},
      {"$7FFFFFFF", true, 2147483647},
      {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999999", false, 0},
      {"$100000000", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"0x", false, 0},
      {"$", false, 0},
      {"12 ", false, 0},
      {"1.5", false, 0},
      {"abc", false, 0},
      {"0x-5", false, 0},
      {"--5", false, 0},
      {"$G", false, 0},
  };
  for (const Case& c : cases) {
    int v = 1234;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 1234) << c.text;
  }
  // StrToIntDef returns the default on failure and the parsed value otherwise, hex included.
  EXPECT_EQ(StrToIntDef("abc", 5), 5);
  EXPECT_EQ(StrToIntDef("$FF", 5), 255);
}

TEST(LocaleFormatSettings, IsStableAndSane) {
  const FormatSettings& a = LocaleFormatSettings();
  const FormatSettings& b = LocaleFormatSettings();
  // Both calls must return the very same object, compared by address, not a fresh one each time.
  EXPECT_EQ(&a, &b);
  EXPECT_NE(a.DecimalSeparator, '\0');
  EXPECT_EQ(DotFormatSettings.DecimalSeparator, '.');
}

}  // namespace
