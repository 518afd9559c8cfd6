// Line cleaning, field splitting, numbers and names shared by the model readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dae_reader.h"
#include "model/reader_common.h"

namespace {

// Copies each field that TextFields found into its own string, so a case can be compared with
// EXPECT_EQ against a plain vector of expected fields.
std::vector<std::string> SplitToStrings(std::string_view text, char delimiter) {
  TextFields f;
  f.Split(text, delimiter);
  return {f.All().begin(), f.All().end()};
}

// One input line, the delimiter to split it on, and the fields it must give, in order.
struct SplitCase {
  std::string text;
  char delimiter;
  std::vector<std::string> fields;
};

TEST(ReaderText, FieldSplitting) {
  // With a space delimiter, runs of blanks and control characters such as \x01 or \x1f count as
  // one break. A quote at the start of a field groups it, a doubled quote inside becomes one
  // quote, and an unclosed quote runs to the end. A quote met mid-field is kept as text ("ab\"c"
  // stays whole). With '/' or ',' every delimiter ends a field, so "5//7" gives three fields and
  // "5/" ends with an empty one. Blank text gives no fields at all.
  const SplitCase cases[] = {
      {"f 1 2 3", ' ', {"f", "1", "2", "3"}},
      {"v  1\x01"
       "2\x1f 3",
       ' ',
       {"v", "1", "2", "3"}},
      {"map_Kd \"my file.png\" x", ' ', {"map_Kd", "my file.png", "x"}},
      {"a \"b\"\"c\" d", ' ', {"a", "b\"c", "d"}},
      {"a \"open to the end", ' ', {"a", "open to the end"}},
      {"\"ab\"cd", ' ', {"ab", "cd"}},
      {"a \"\"", ' ', {"a", ""}},
      {"ab\"c d\"", ' ', {"ab\"c", "d\""}},
      {"5//7", '/', {"5", "", "7"}},
      {"5/", '/', {"5", ""}},
      {"/5", '/', {"", "5"}},
      {"5", '/', {"5"}},
      {"1/2/3/4", '/', {"1", "2", "3", "4"}},
      {"1,,2", ',', {"1", "", "2"}},
      {"1, 2 ,3", ',', {"1", "2", "3"}},
      {"1 2\n3", ',', {"1", "2", "3"}},
      {"1,", ',', {"1", ""}},
      {"", ' ', {}},
      {"   ", ',', {}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(SplitToStrings(c.text, c.delimiter), c.fields) << "text: " << c.text;
  }
}

// Split with no delimiter acts as the space case: the quoted field keeps its inner space and its
// doubled quote.
TEST(ReaderText, QuotedFieldsSurviveLaterSplits) {
  TextFields f;
  f.Split("\"a b\" \"c\"\"d\" e");
  const std::vector<std::string> first(f.All().begin(), f.All().end());
  EXPECT_EQ(first, (std::vector<std::string>{"a b", "c\"d", "e"}));
}

TEST(ReaderText, LinesAreCleaned) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // CR, LF and CRLF each end a line. A final break adds no empty line, but an earlier blank line
  // stays ("a\n\n" gives "a" and ""). Leading blanks and trailing control bytes go, and tabs
  // become single spaces, inside quotes too. A byte-order mark is dropped, and UTF-16 text in
  // either byte order comes out as UTF-8.
  const Case cases[] = {
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\r\n", {""}},
      {"", {}},
      {" \tv\t1 2\t\x01", {"v 1 2"}},
      {"map_Kd \"a\tb\"", {"map_Kd \"a b\""}},
      {"\xEF\xBB\xBFv 1", {"v 1"}},
      // UTF-16 with its byte-order mark, little and big endian, with a character beyond ASCII.
      {std::string("\xFF\xFEv\0 \0\xE9\0\r\0\n\0f\0", 14), {"v \xC3\xA9", "f"}},
      {std::string("\xFE\xFF\0v\0 \0"
                   "1",
                   8),
       {"v 1"}},
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), {"\xF0\x9F\x98\x80"}},
      {std::string("\xFF\xFE\x3D\xD8x\0", 6), {"\xEF\xBF\xBDx"}},
  };
  for (const Case& c : cases) {
    // CleanTextLines is given a modifiable string, so each case cleans its own copy of the const
    // table text.
    std::string text = c.text;
    const auto views = CleanTextLines(text);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.lines) << c.text;
    // Cut into pieces of any size, the same lines follow each other; no piece is empty unless the
    // text is.
    for (std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(5)}) {
      std::string cut = c.text;
      std::vector<std::string> joined;
      // Piece sizes 1, 2 and 5 put cuts inside CRLF pairs, byte-order marks and two-byte UTF-16
      // units. The lines of all pieces, joined, must equal the whole-text result, so no cut may
      // split, lose or repeat a line.
      const auto pieces = CleanTextLinePieces(cut, piece);
      ASSERT_FALSE(pieces.empty());
      for (const auto& lines : pieces) {
        // An empty piece is allowed only as the sole piece; the empty-text case gives exactly one
        // piece with no lines.
        EXPECT_TRUE(!lines.empty() || pieces.size() == 1) << c.text << " / " << piece;
        joined.insert(joined.end(), lines.begin(), lines.end());
      }
      EXPECT_EQ(joined, c.lines) << c.text << " / " << piece;
    }
  }
}

TEST(ReaderText, NumbersUseTheDot) {
  struct Case {
    const char* text;
    double value;
  };
  // Anything that is not a whole finite dot-decimal number reads as 0: a decimal comma, hex, nan,
  // inf, trailing text as in "3.1+e2", or 1e400, which overflows. A sign, a bare leading or
  // trailing dot and an exponent are accepted.
  const Case cases[] = {{"1.5", 1.5},  {"-2e3", -2000}, {"+1", 1},   {"2.", 2},
                        {".25", 0.25}, {"1e-2", 0.01},  {"1,5", 0},  {"", 0},
                        {"abc", 0},    {"nan", 0},      {"inf", 0},  {"1.#IND", 0},
                        {"3.1+e2", 0}, {"1e400", 0},    {"0x10", 0}, {"-0.5", -0.5}};
  for (const Case& c : cases) EXPECT_EQ(StrtoDblDef(c.text), c.value) << c.text;
}

TEST(ReaderText, UnixFileName) {
  struct Case {
    const char* path;
    const char* name;
  };
  // The name is what follows the last '/', ':' or inner blank, so "c:" and "dir/" give an empty
  // name. A backslash is not a separator, and surrounding blanks are trimmed.
  const Case cases[] = {
      {"wood_png", "wood_png"},
      {"textures/wood_png", "wood_png"},
      {"C:/maps/b_png", "b_png"},
      {"file://.._LWO_x_jpg", ".._LWO_x_jpg"},
      {"\\.._LWO_Earth_jpg", "\\.._LWO_Earth_jpg"},
      {"dir/", ""},
      {"c:", ""},
      {"  plain \t", "plain"},
      {"a/b c", "c"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UnixFileName(c.path), c.name) << c.path;
}

TEST(ReaderText, MatrixText) {
  // Sixteen numbers fill the rows in order whatever the line breaks, and a field that is not a
  // number reads as 0. Any other count, 15, 17 or none, gives the identity.
  const TDbl4x4 m = TextToDbl4x4("1 2 3 4\n5 6 7 8 9 10 11 12 13 14 15 x");
  EXPECT_EQ(m[0][3], 4);
  EXPECT_EQ(m[1][0], 5);
  EXPECT_EQ(m[3][2], 15);
  EXPECT_EQ(m[3][3], 0);  // not a number
  EXPECT_EQ(TextToDbl4x4("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"), Dbl4x4Identity);
  EXPECT_EQ(TextToDbl4x4("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17"), Dbl4x4Identity);
  EXPECT_EQ(TextToDbl4x4(""), Dbl4x4Identity);
}

TEST(ReaderText, QuoteForMessage) {
  const std::string e_acute = "\xC3\xA9", ellipsis = "\xE2\x80\xA6";
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  struct Case {
    std::string text;
    std::string quoted;
  };
  // Worked case: 1000 bytes of \x80 form groups of four bytes, each group counting as one
  // character, so 200 characters are 800 bytes plus the ellipsis. \xFF takes no continuation
  // bytes, so each one counts alone.
  const Case cases[] = {
      {"", ""},
      {std::string(200, 'a'), std::string(200, 'a')},
      {std::string(201, 'a'), std::string(200, 'a') + ellipsis},
      // Two-byte characters count once and are never cut in two.
      {repeat(e_acute, 200), repeat(e_acute, 200)},
      {"a" + repeat(e_acute, 200), "a" + repeat(e_acute, 199) + ellipsis},
      // Bytes that are no UTF-8: a lead byte takes at most three continuation bytes with it, so a run
      // of them cannot hide a long text.
      {std::string(1000, '\x80'), std::string(800, '\x80') + ellipsis},
      {std::string(201, '\xFF'), std::string(200, '\xFF') + ellipsis},
  };
  // The failure message gives only the size, since these texts are long runs of bytes.
  for (const Case& c : cases) EXPECT_EQ(QuoteForMessage(c.text), c.quoted) << c.text.size();
}

TEST(ReaderText, AddMsg) {
  // AddMsg puts CRLF between messages and nothing before the first.
  std::string m;
  AddMsg(m, "a");
  EXPECT_EQ(m, "a");
  AddMsg(m, "b");
  EXPECT_EQ(m, "a\r\nb");
}

}  // namespace
