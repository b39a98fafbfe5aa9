/*
 * Splits console text into words, scanning it anew on each call and keeping no state. findWord
 * locates a word inside the caller's text, and the getters copy that word before converting it.
 * The vector readers count the words first, so a vector cut short gives zeros throughout instead
 * of a mix of read and missing components. vectorReturnText goes the other way, from a point to
 * text.
 */
#include "scene/words.h"

#include "console/console.h"

#include <cstdio>
#include <cstdlib>

namespace
{
   bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

   /// The start and length of word index; false when the text has no such word.
   bool findWord(const char* text, U32 index, const char*& start, U32& length)
   {
      if (!text)
         return false;
      const char* p = text;
      for (U32 word = 0;; ++word)
      {
         while (*p && isSeparator(*p))
            ++p;
         // Ends the otherwise endless loop when index lies past the last word; start and length
         // are then left alone.
         if (!*p)
            return false;
         const char* begin = p;
         while (*p && !isSeparator(*p))
            ++p;
         if (word == index)
         {
            start = begin;
            length = U32(p - begin);
            return true;
         }
      }
   }

   F32 wordNumber(const char* text, U32 index)
   {
      const char* start = nullptr;
      U32 length = 0;
      if (!findWord(text, index, start, length))
         return 0.0f;
      // The word is copied so that the number cannot run on into the next word.
      const std::string word(start, length);
      return std::strtof(word.c_str(), nullptr);
   }
}

U32 getWordElementCount(const char* text)
{
   if (!text)
      return 0;
   U32 count = 0;
   const char* p = text;
   while (*p)
   {
      while (*p && isSeparator(*p))
         ++p;
      if (!*p)
         break;
      ++count;
      while (*p && !isSeparator(*p))
         ++p;
   }
   return count;
}

std::string getWordElement(const char* text, U32 index)
{
   const char* start = nullptr;
   U32 length = 0;
   if (!findWord(text, index, start, length))
      return " ";
   return std::string(start, length);
}

F32 getWordElementF32(const char* text, U32 index) { return F32(std::atof(getWordElement(text, index).c_str())); }

Point2F getWordElementPoint2F(const char* text, U32 index)
{
   // For "1 2 3", index 1 gives (2, 3), while index 2 fails the test, as 3 <= 3, and gives (0, 0).
   if (getWordElementCount(text) <= index + 1)
      return Point2F(0.0f, 0.0f);
   return Point2F(wordNumber(text, index), wordNumber(text, index + 1));
}

Point3F getWordElementPoint3F(const char* text, U32 index)
{
   if (getWordElementCount(text) <= index + 2)
      return Point3F(0.0f, 0.0f, 0.0f);
   return Point3F(wordNumber(text, index), wordNumber(text, index + 1), wordNumber(text, index + 2));
}

const char* vectorReturnText(const Point2F& point)
{
   // 96 bytes hold two floats of any size at 47 characters each, the blank and the end mark.
   char* buffer = Con::allocReturnBuffer(96);
   std::snprintf(buffer, 96, "%f %f", point.x, point.y);
   return buffer;
}
