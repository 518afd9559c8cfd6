/*
 * Turns a model file's text into cleaned lines and fields and supplies the small text and geometry
 * helpers the readers share. CleanTextLinePieces first converts a UTF-16 text to UTF-8 or drops a
 * UTF-8 mark, then cuts the text after LFs into pieces that ParallelFor cleans at once. Each task
 * writes only its own byte range and its own line vector, so the tasks never touch shared data.
 * The returned views point into the caller's string, which must outlive them unchanged. TextFields
 * gives quoted fields a buffer of their own.
 */
#include "model/reader_common.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/number_text.h"
#include "platform/thread_pool.h"

namespace {

// The cast makes UTF-8 bytes (0x80 and above) ordinary characters rather than blanks.
bool IsControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Encodes one code point in one to four bytes, e.g. U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// UTF-16 after its byte-order mark into UTF-8; unpaired surrogates become U+FFFD, an odd last
// byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> std::uint32_t {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (std::uint32_t(b0) << 8 | b1) : (std::uint32_t(b1) << 8 | b0);
  };
  // Rounds the length down to even, which drops an odd last byte.
  const std::size_t n = bytes.size() & ~std::size_t(1);
  for (std::size_t i = 0; i < n; i += 2) {
    std::uint32_t cp = unit(i);
    // A high surrogate followed by a low one makes one code point, e.g. D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600. A high surrogate in the last unit fails the i + 2 < n test
    // and becomes U+FFFD below.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 2 < n) {
      const std::uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        // Only the high surrogate is replaced; i is not advanced, so the next unit is decoded on
        // its own.
        cp = 0xFFFD;
      }
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace

void TextFields::Split(std::string_view text, char delimiter) {
  fields_.clear();
  unquoted_.clear();
  unquoted_.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && IsControl(text[i])) ++i;
  while (i < n) {
    // Quoted text is copied, because doubled quotes shrink. It never outgrows the reserved size,
    // so earlier views into unquoted_ stay valid.
    if (text[i] == '"') {
      const std::size_t start = unquoted_.size();
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            unquoted_ += '"';
            i += 2;
          } else {
            ++i;
            break;
          }
        } else {
          unquoted_ += text[i++];
        }
      }
      fields_.emplace_back(unquoted_.data() + start, unquoted_.size() - start);
    } else {
      const std::size_t start = i;
      while (i < n && !IsControl(text[i]) && text[i] != delimiter) ++i;
      fields_.push_back(text.substr(start, i - start));
    }
    while (i < n && IsControl(text[i])) ++i;
    // Exactly one delimiter is eaten per field, so "a,,b" yields a, an empty field and b. A
    // delimiter at the very end adds the empty field here, because the loop ends before it could
    // be made.
    if (i < n && text[i] == delimiter) {
      if (i + 1 == n) fields_.emplace_back();
      do {
        ++i;
      } while (i < n && IsControl(text[i]));
    }
  }
}

std::string QuoteForMessage(std::string_view text) {
  std::size_t end = 0;  // bytes of the characters counted so far
  // Each step counts one lead byte plus up to three continuation bytes. With 201 ASCII characters,
  // the first 200 are kept and an ellipsis is added; with exactly 200, the loop ends first and the
  // text is returned whole.
  for (std::size_t chars = 0; end < text.size(); ++chars) {
    if (chars == kMessageQuoteLength) return std::string(text.substr(0, end)) + "\xE2\x80\xA6";
    std::size_t next = end + 1;
    while (next < text.size() && next - end < 4 && IsUtf8Continuation(text[next])) ++next;
    end = next;
  }
  return std::string(text);
}

std::string_view TrimControl(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && IsControl(s[b])) ++b;
  while (e > b && IsControl(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::vector<std::vector<std::string_view>> CleanTextLinePieces(std::string& text,
                                                               std::size_t piece_bytes) {
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
      static_cast<unsigned char>(text[1]) == 0xFE) {
    text = Utf16ToUtf8(std::string_view(text).substr(2), false);
  } else if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFE &&
             static_cast<unsigned char>(text[1]) == 0xFF) {
    text = Utf16ToUtf8(std::string_view(text).substr(2), true);
  } else if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text.erase(0, 3);
  }
  // Taken after the conversion, because the assignment may have replaced the buffer.
  char* const begin = text.data();
  char* const end = begin + text.size();
  // Each piece ends just after an LF (which always ends a line, alone or after a CR), so the
  // pieces are cleaned on the pool threads and their lines follow each other in order.
  piece_bytes = std::max<std::size_t>(piece_bytes, 1);
  std::vector<char*> cuts{begin};
  // Searches for an LF starting piece_bytes after the last cut. It stops when none is found or the
  // LF is the final byte, so no piece is empty. A 2.5 MiB text with 1 MiB pieces gives three
  // pieces.
  while (std::size_t(end - cuts.back()) > piece_bytes) {
    char* lf = static_cast<char*>(std::memchr(cuts.back() + piece_bytes, '\n', std::size_t(end - cuts.back()) - piece_bytes));
    if (!lf || lf + 1 == end) break;
    cuts.push_back(lf + 1);
  }
  cuts.push_back(end);
  std::vector<std::vector<std::string_view>> pieces(cuts.size() - 1);
  ParallelFor(pieces.size(), [&](std::size_t k) {
    char* const from = cuts[k];
    char* const to = cuts[k + 1];
    for (char* p = from; (p = static_cast<char*>(std::memchr(p, '\t', std::size_t(to - p)))); ++p) *p = ' ';
    std::vector<std::string_view>& lines = pieces[k];
    // At most one line per LF and one more; CR alone is rare and only makes the vector grow.
    lines.reserve(std::size_t(std::count(static_cast<const char*>(from), static_cast<const char*>(to), '\n')) + 1);
    const char* p = from;
    while (p < to) {
      // The line ends at the first LF or CR; CR alone is rare, so look for LF first.
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(to - p)));
      if (!lf) lf = to;
      // A CR is searched for only before the LF, so the line ends at whichever comes first.
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(lf - p)));
      const char* e = cr ? cr : lf;
      lines.push_back(TrimControl(std::string_view(p, std::size_t(e - p))));
      // CR LF counts as one break. Cuts lie after an LF, so such a pair is never split between
      // pieces.
      if (e < to && *e == '\r' && e + 1 < to && e[1] == '\n') ++e;
      // When e reached to, p passes it and the loop ends, so a break at the very end opens no
      // extra line.
      p = e + 1;
    }
  });
  return pieces;
}

std::vector<std::string_view> CleanTextLines(std::string& text) {
  std::vector<std::vector<std::string_view>> pieces = CleanTextLinePieces(text, std::size_t(1) << 20);
  // A single piece is moved out without copying.
  if (pieces.size() == 1) return std::move(pieces[0]);
  std::size_t count = 0;
  for (const auto& piece : pieces) count += piece.size();
  std::vector<std::string_view> lines;
  lines.reserve(count);
  for (const auto& piece : pieces) lines.insert(lines.end(), piece.begin(), piece.end());
  return lines;
}

double StrtoDblDef(std::string_view Value) { return StrToFloatDef(Value, 0, DotFormatSettings); }

// Gives a value in about [-1, 1]. With P0 = (0,0,0), P1 = (1,0,0) and P2 = (0,1,0), g is (0,0,1),
// so three normals (0,0,-1) give -1 and the order disagrees.
double NormalsAgainstCornerOrder(const T3Dbl3D& Normals, const T3Dbl3D& Positions) {
  TDbl3D a, e1, e2, g;
  Dbl3DAdd(Normals[0], Normals[1], a);
  Dbl3DAdd2(a, Normals[2]);
  Dbl3DNormalize(a, a);
  Dbl3DSub(Positions[1], Positions[0], e1);
  Dbl3DNormalize(e1, e1);
  Dbl3DSub(Positions[2], Positions[0], e2);
  Dbl3DNormalize(e2, e2);
  Dbl3DCross(e1, e2, g);
  Dbl3DNormalize(g, g);
  return Dbl3DDot(a, g);
}
