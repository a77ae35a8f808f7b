#pragma once

// The number rules of the calculator edit: typed text may be a small arithmetic expression, and
// the value read from it is limited by the edit's bounds the way the edit always did.

#include <string_view>

// Evaluates numbers with "." and an optional exponent, unary signs, + - * / and parentheses,
// blanks anywhere between tokens. False for anything else, for an empty text and for a result
// that is not finite (a division by zero among them).
bool TryEvaluateCalcText(std::string_view Text, long double& Value);

// Limits a value by the edit's bounds: to [Min, Max] when Max > Min; equal bounds leave it
// unlimited; for Max < Min only from below when Max is 0, only from above when Min is 0, and not
// at all otherwise.
long double CalcEditLimit(long double Value, long double Min, long double Max);

// The value the edit yields for a text: unreadable text gives Min, then the bounds apply.
long double CalcEditReadValue(std::string_view Text, long double Min, long double Max);
