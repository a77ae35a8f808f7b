#pragma once

// Text of messages that quote bytes of a file (a token, a name, a chunk tag). A file may hold
// anything there: NUL bytes, UTF-16 text, control characters. Quoted bytes are made printable
// before they enter a message, so the message survives every way it is shown (C strings, the
// terminal, a message box) whole and tells exactly which bytes were found.

#include <exception>
#include <string>
#include <string_view>

// Printable ASCII as it is; a carriage return, line feed and tab as \r, \n and \t; every other
// byte (NUL, control characters, bytes above 0x7E) as \x followed by two upper-case hex digits.
// Never cut at a NUL byte.
std::string PrintableBytes(std::string_view Bytes);

// A message as it is shown on one screen or terminal: a carriage return alone, or followed by a
// line feed, becomes one line feed. Messages keep their own line ends; only what shows them
// calls this.
std::string DisplayLineBreaks(std::string_view Text);

// The text a user is shown for an exception that ends a command, an open or a save: its own
// message, or "Not enough memory." when memory ran out (the library's "std::bad_alloc" tells a
// user nothing). Every place that shows an exception's text takes it from here.
std::string ExceptionText(const std::exception& E);
