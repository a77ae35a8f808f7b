#pragma once

// Tokens of the script language, read on demand with {$I name} includes (internal).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_values.h"

namespace vxscript {

enum class TTok : uint8_t {
  End,
  Ident,
  IntLit,
  FloatLit,
  StrLit,
  Symbol,   // Text holds the operator or punctuation
  Keyword,  // Text holds the keyword in lower case
};

struct TToken {
  TTok Kind = TTok::End;
  TPos Pos;
  std::string Text;   // identifiers as written; keywords and symbols lower case
  std::string Lower;  // identifiers in lower case
  int64_t Int = 0;
  double Float = 0;
};

// A compile error; the compiler collects it into its messages.
struct TCompileError {
  std::string Message;
  TPos Pos;
  // The compiler cannot go on after it (the lexer's own errors, the limits).
  bool Fatal = false;
};

class TLexer {
 public:
  TLexer(std::string_view Text, TScriptIncludes* Includes, const TScriptLimits& Limits,
         std::vector<std::string>& FileNames);
  // The next token; throws TCompileError.
  TToken Next();

 private:
  struct TSource {
    std::string Text;
    size_t At = 0;
    uint32_t Line = 1;
    uint32_t LineStart = 0;
    uint16_t File = 0;
  };
  std::vector<TSource> FStack;
  TScriptIncludes* FIncludes;
  const TScriptLimits& FLimits;
  std::vector<std::string>& FFileNames;
  int64_t FTotal = 0;

  TPos Here() const;
  [[noreturn]] void Error(const std::string& Message, const TPos& Pos) const;
  void SkipBlanksAndComments();
  void Directive(const std::string& Body, const TPos& Pos);
};

bool IsKeyword(std::string_view Lower);

}  // namespace vxscript
