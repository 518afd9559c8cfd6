#pragma once
// File-name texts: the pieces of a path the program cares about.
#include <string>

// The extension from the last dot of the file name, the dot included; empty when there is no dot
// or the last dot lies in a folder name.
std::string ExtractFileExt(const std::string& FileName);
// FileName with its extension (as ExtractFileExt finds it) replaced by Ext, which is added when
// there is none; an empty Ext removes the extension.
std::string ChangeFileExt(const std::string& FileName, const std::string& Ext);
// The file name without its folder: what follows the last "/" (all of it when there is none).
std::string ExtractFileName(const std::string& FileName);
// The folder of the file, without a closing "/": "/" for a file at the root, "." when there is no
// folder in it.
std::string ExtractFileDir(const std::string& FileName);

// ASCII letters lower-cased; other bytes (UTF-8 included) are kept.
std::string LowerCaseAscii(std::string text);
