#pragma once
// Helpers shared by the model readers: text files as lines, line cleaning, field splitting with
// double quotes, numbers written with "." whatever the locale, the orientation test against the
// file's normals, the size limit of a model, and file text quoted in messages.
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"

// The fields of one split text. Unquoted fields are views into the split text, quoted ones views
// into this object's own buffer: both stay valid until the next Split or the text's end of life.
class TextFields {
 public:
  // Splits text into fields at runs of characters of code 32 or less and at the delimiter (a blank
  // delimiter means blanks only). A field that begins with a double quote runs to the matching
  // closing quote (or the end of the text), may hold blanks and delimiters, and a doubled quote in
  // it stands for one; the quotes are not part of the field. Between two delimiters, and after a
  // delimiter that ends the text, an empty field is counted. text must not lie in this object's
  // own fields (split a field with another TextFields).
  void Split(std::string_view text, char delimiter = ' ');

  std::size_t Count() const { return fields_.size(); }
  std::string_view operator[](std::size_t i) const { return fields_[i]; }
  const std::vector<std::string_view>& All() const { return fields_; }

 private:
  std::vector<std::string_view> fields_;
  std::string unquoted_;  // reserved to the text's length before splitting, so views stay put
};

// Most faces one model file may yield (3.6 GB of faces); a file that would give more is refused
// rather than exhausting memory.
inline constexpr std::size_t kReaderMaxFaces = std::size_t(1) << 24;

// Most characters of a file's text that a message quotes.
inline constexpr std::size_t kMessageQuoteLength = 200;

// text as a message quotes it: whole when it has at most kMessageQuoteLength characters, else its
// first kMessageQuoteLength characters followed by "…" (UTF-8), so that a huge line or name cannot
// flood a message box. A character is a byte with the UTF-8 continuation bytes after it (three at
// most), so a UTF-8 character is never cut in two.
std::string QuoteForMessage(std::string_view text);

// Removes characters of code 32 or less from both ends.
std::string_view TrimControl(std::string_view s);

// The text of a model file as cleaned lines: a UTF-16 text (by its byte-order mark) is turned into
// UTF-8 and a UTF-8 byte-order mark dropped; lines end at CR, LF or CR LF (a line break at the very
// end starts no further line); every tab becomes a blank and each line loses the characters of code
// 32 or less at both ends. The views point into text, which is changed in place.
std::vector<std::string_view> CleanTextLines(std::string& text);
// The same lines cut into pieces, in order: each piece holds the lines of about piece_bytes of text
// (cut just after an LF), so that a reader can work piece by piece on the pool threads without
// first joining them. At least one piece; only an empty text gives one without lines.
std::vector<std::vector<std::string_view>> CleanTextLinePieces(std::string& text,
                                                               std::size_t piece_bytes);

// Value read as a decimal number with "." as decimal separator (optional sign, optional exponent);
// 0 when it is not such a number, the empty text included.
double StrtoDblDef(std::string_view Value);

// True when s begins with prefix (case-sensitive).
inline bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Normalize(N0 + N1 + N2) . Normalize(Normalize(P1 - P0) x Normalize(P2 - P0)): how far the summed
// corner normals agree with the normal of the corner order.
double NormalsAgainstCornerOrder(const T3Dbl3D& Normals, const T3Dbl3D& Positions);
