#include "platform/path_text.h"

std::string ExtractFileExt(const std::string& FileName) {
  const auto dot = FileName.find_last_of("./");
  return dot == std::string::npos || FileName[dot] != '.' ? std::string() : FileName.substr(dot);
}

std::string LowerCaseAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}
