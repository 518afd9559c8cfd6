#pragma once
// The words a person reads for an error. Every message that shows an exception's text takes it
// from here, so that running out of memory reads as plain words wherever it happens, never as the
// name of a C++ type ("std::bad_alloc").
#include <exception>
#include <span>
#include <string>

// The message for e: its what(), except for memory that could not be had, which says what needed
// it and how much, when known: "Not enough memory for the depth map (452,837,388 bytes)." (the
// number grouped as the user's locale groups digits; "this operation" when nothing was named).
std::string ErrorText(const std::exception& e);
// The same for an error held (not null), such as one that ended a worker thread.
std::string ErrorText(const std::exception_ptr& e);
// The message for an error about the file path: ErrorText, led by the path in quotes when the text
// does not name it already (running out of memory, for one).
std::string FileErrorText(const std::exception& e, const std::string& path);
std::string FileErrorText(const std::exception_ptr& e, const std::string& path);

// ErrorText of a held error (not null) in text, cut to its size, made without taking memory: for
// when not even the message's memory can be had. Empty text: nothing.
void ErrorTextInto(const std::exception_ptr& e, std::span<char> text) noexcept;
// Looks up now what the texts take from the user's locale, so that a text made when memory has
// run out still has it. Start-up calls it.
void PrepareErrorTexts() noexcept;
