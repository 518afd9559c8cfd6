/*
 * Takes apart and rebuilds "/"-separated path texts by searching from their end, without touching
 * the file system.
 */
#include "platform/path_text.h"

std::string ExtractFileExt(const std::string& FileName) {
  // Searching for the last dot or slash at once keeps a folder's dot out: for "a.b/c" the search
  // stops at the "/" at index 3, so there is no extension.
  const auto dot = FileName.find_last_of("./");
  return dot == std::string::npos || FileName[dot] != '.' ? std::string() : FileName.substr(dot);
}

std::string ChangeFileExt(const std::string& FileName, const std::string& Ext) {
  return FileName.substr(0, FileName.size() - ExtractFileExt(FileName).size()) + Ext;
}

std::string ExtractFileName(const std::string& FileName) {
  const auto slash = FileName.rfind('/');
  return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

std::string ExtractFileDir(const std::string& FileName) {
  const auto slash = FileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : FileName.substr(0, slash);
}

std::string LowerCaseAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}
