/*
 * Builds new strings from raw bytes, message text or an exception; nothing is shared or kept
 * between calls.
 */
#include "engine/message_text.h"

#include <new>

std::string PrintableBytes(std::string_view Bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string Out;
  Out.reserve(Bytes.size());
  for (const char C : Bytes) {
    // Char may be signed; as unsigned, byte 0xE9 indexes kHex with 14 and 9 and gives \xE9.
    const auto B = static_cast<unsigned char>(C);
    if (B >= 0x20 && B <= 0x7E) {
      Out += C;
    } else if (B == '\r') {
      Out += "\\r";
    } else if (B == '\n') {
      Out += "\\n";
    } else if (B == '\t') {
      Out += "\\t";
    } else {
      Out += "\\x";
      Out += kHex[B >> 4];
      Out += kHex[B & 0x0F];
    }
  }
  return Out;
}

std::string DisplayLineBreaks(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '\r') {
      Out += Text[i];
    } else if (i + 1 >= Text.size() || Text[i + 1] != '\n') {
      // A CR before an LF is dropped, as the LF is copied next.
      Out += '\n';
    }
  }
  return Out;
}

std::string ExceptionText(const std::exception& E) {
  if (dynamic_cast<const std::bad_alloc*>(&E) != nullptr) return "Not enough memory.";
  return E.what();
}
