#pragma once
// The word helpers of the 2D scene's script methods: numbers and vectors arrive as words of text,
// and the argument checks of many methods rest on these word counts. Words are separated by
// blanks, tabs and newlines; a run of separators counts as one, leading ones are skipped.

#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "platform/types.h"

#include <string>

/// The number of words; 0 for null or empty text or text of separators only.
U32 getWordElementCount(const char* text);

/// Word `index` (from 0) as its own copy; " " when there is no such word, so that a missing number
/// reads as 0.
std::string getWordElement(const char* text, U32 index);

/// Word `index` read as a double and narrowed; 0 when there is no such word.
F32 getWordElementF32(const char* text, U32 index);

/// Words index and index + 1 as numbers when the text has more than index + 1 words, else (0, 0).
Point2F getWordElementPoint2F(const char* text, U32 index);

/// Words index to index + 2 as numbers when the text has more than index + 2 words, else (0, 0, 0).
Point3F getWordElementPoint3F(const char* text, U32 index);

/// "x y" in a console return buffer: the text a script method hands a vector back as.
const char* vectorReturnText(const Point2F& point);
