/*
 * Keeps a list of tagged lines and passes insertions and deletions on to the registered spectators
 * by line index. insertLine and deleteLine change the list first and notify afterwards, so a
 * spectator reads the list as it stands after the change. Joining, leaving and removal of the
 * vector replay the lines to bring a spectator into step, with deletions running from the last
 * index down so that the remaining indices still hold. The script methods check index or count
 * where a result or an error depends on it, then go through the same calls.
 */
#include "gui/controls/messageVector.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "console/stringEscapes.h"
#include "sim/fileObject.h"

#include <algorithm>
#include <climits>

IMPLEMENT_CONOBJECT(MessageVector);

void MessageVector::notify(SpectatorMessage message, U32 index)
{
   // A spectator may detach itself while it is told (a view put to sleep by a callback): the
   // list is walked by index and re-read each time.
   for (size_t i = 0; i < mSpectators.size(); ++i)
   {
      // The entry is copied because the callback may add or erase spectators, which can move or
      // destroy the element while its call is still running.
      const Spectator spectator = mSpectators[i];
      spectator.callback(spectator.key, message, index);
   }
}

void MessageVector::onRemove()
{
   // The views forget the lines first, then the vector itself, so none keeps a pointer to it.
   std::vector<Spectator> spectators;
   // After the swap the member list is empty, so a callback that registers or unregisters does not
   // touch the local list being walked.
   spectators.swap(mSpectators);
   for (const Spectator& spectator : spectators)
   {
      // The test comes before the decrement, so three lines give 2, 1, 0 and an empty vector gives
      // no call. The lines stay in mLines during this replay.
      for (U32 i = U32(mLines.size()); i-- > 0;)
         spectator.callback(spectator.key, LineDeleted, i);
      spectator.callback(spectator.key, VectorDeletion, 0);
   }
   Parent::onRemove();
}

void MessageVector::insertLine(U32 index, const char* text, S32 tag)
{
   // An index equal to the count is allowed and appends. Anything beyond is dropped without a
   // message, so a caller that must report it tests the index first.
   if (index > mLines.size())
      return;
   Line line;
   line.text = text ? text : "";
   line.tag = tag;
   mLines.insert(mLines.begin() + index, std::move(line));
   notify(LineInserted, index);
}

void MessageVector::deleteLine(U32 index)
{
   if (index >= mLines.size())
      return;
   mLines.erase(mLines.begin() + index);
   // The line is already gone here: the index says where it was, and getLine(index) now gives the
   // line that followed it, or is out of range if it was the last.
   notify(LineDeleted, index);
}

void MessageVector::clear()
{
   while (!mLines.empty())
      deleteLine(U32(mLines.size() - 1));
}

void MessageVector::registerSpectator(SpectatorCallback callback, void* spectatorKey)
{
   // The key alone identifies a spectator, so a second registration with the same key is ignored
   // even with a different callback, and gets no replay.
   for (const Spectator& spectator : mSpectators)
      if (spectator.key == spectatorKey)
         return;
   mSpectators.push_back({callback, spectatorKey});
   for (U32 i = 0; i < mLines.size(); ++i)
      callback(spectatorKey, LineInserted, i);
}

void MessageVector::unregisterSpectator(void* spectatorKey)
{
   for (size_t i = 0; i < mSpectators.size(); ++i)
   {
      if (mSpectators[i].key != spectatorKey)
         continue;
      const Spectator spectator = mSpectators[i];
      for (U32 line = U32(mLines.size()); line-- > 0;)
         spectator.callback(spectator.key, LineDeleted, line);
      mSpectators.erase(mSpectators.begin() + ptrdiff_t(i));
      return;
   }
   Con::error("MessageVector::unregisterSpectator: tried to unregister a spectator that isn't subscribed!");
}

bool MessageVector::dump(const char* fileName, const char* header)
{
   Con::print("Dumping message vector %s to %s...", getName() ? getName() : "", fileName);
   FileObject file;
   if (!file.openForWrite(fileName))
      return false;
   if (header)
      file.writeLine(header);
   char count[16];
   Str::format(count, sizeof(count), "%d", S32(mLines.size()));
   file.writeLine(count);
   std::string out;
   std::string escaped;
   for (const Line& line : mLines)
   {
      // The escaping writes at most four bytes for each byte of the text.
      escaped.assign(line.text.size() * 4 + 1, '\0');
      Con::escapeString(escaped.data(), line.text.c_str());
      char tag[16];
      Str::format(tag, sizeof(tag), "%d ", line.tag);
      out = tag;
      // Going through c_str() stops at the terminator and leaves out the unused rest of the
      // buffer. A line "hi" with tag 3 is written as "3 hi".
      out += escaped.c_str();
      file.writeLine(out.c_str());
   }
   file.close();
   return true;
}

// ---- script methods -----------------------------------------------------------------------------

namespace
{
/// A script's index: decimal, anything else reads as 0.
S32 indexArgument(const char* text)
{
   return Str::toInt(text);
}
} // namespace

CONSOLE_METHOD(MessageVector, clear, void, 2, 2, "() Deletes every line, the last first.")
{
   object->clear();
}

CONSOLE_METHOD(MessageVector, pushBackLine, void, 3, 4, "(string msg, int tag=0) Adds a line at the end.")
{
   // argc counts the method name and the object too, so the text is argv[2] and a tag was passed
   // only when argc is above 3.
   object->insertLine(object->getNumLines(), argv[2], argc > 3 ? Str::toInt(argv[3]) : 0);
}

CONSOLE_METHOD(MessageVector, popBackLine, bool, 2, 2, "() Deletes the last line; false when there is none.")
{
   if (object->getNumLines() == 0)
   {
      Con::error("MessageVector::popBackLine(): underflow");
      return false;
   }
   object->deleteLine(object->getNumLines() - 1);
   return true;
}

CONSOLE_METHOD(MessageVector, pushFrontLine, void, 3, 4, "(string msg, int tag=0) Adds a line at the start.")
{
   object->insertLine(0, argv[2], argc > 3 ? Str::toInt(argv[3]) : 0);
}

CONSOLE_METHOD(MessageVector, popFrontLine, bool, 2, 2, "() Deletes the first line; false when there is none.")
{
   if (object->getNumLines() == 0)
   {
      Con::error("MessageVector::popFrontLine(): underflow");
      return false;
   }
   object->deleteLine(0);
   return true;
}

CONSOLE_METHOD(MessageVector, insertLine, bool, 4, 5,
               "(int pos, string msg, int tag=0) Inserts a line before pos; false when pos is beyond the count.")
{
   const S32 position = indexArgument(argv[2]);
   if (position < 0 || U32(position) > object->getNumLines())
      return false;
   object->insertLine(U32(position), argv[3], argc > 4 ? Str::toInt(argv[4]) : 0);
   return true;
}

CONSOLE_METHOD(MessageVector, deleteLine, bool, 3, 3, "(int line) Deletes the line; false when there is none.")
{
   const S32 line = indexArgument(argv[2]);
   if (line < 0 || U32(line) >= object->getNumLines())
      return false;
   object->deleteLine(U32(line));
   return true;
}

CONSOLE_METHOD(MessageVector, dump, void, 3, 4,
               "(string filename, string header=none) Writes the lines to a file in the per-user folder.")
{
   object->dump(argv[2], argc > 3 ? argv[3] : nullptr);
}

CONSOLE_METHOD(MessageVector, getNumLines, S32, 2, 2, "() The line count.")
{
   return S32(std::min<U32>(object->getNumLines(), INT_MAX));
}

// The result points into the stored line's own string, so it must not be kept across a change to
// the list.
CONSOLE_METHOD(MessageVector, getLineTextByTag, const char*, 3, 3,
               "(int tag) The text of the first line with the tag, or \"\".")
{
   const S32 tag = Str::toInt(argv[2]);
   for (U32 i = 0; i < object->getNumLines(); ++i)
      if (object->getLine(i).tag == tag)
         return object->getLine(i).text.c_str();
   return "";
}

CONSOLE_METHOD(MessageVector, getLineIndexByTag, S32, 3, 3, "(int tag) The index of the first line with the tag, or -1.")
{
   const S32 tag = Str::toInt(argv[2]);
   // The INT_MAX bound keeps the index within the S32 result, where -1 stands for no match.
   for (U32 i = 0; i < object->getNumLines() && i < U32(INT_MAX); ++i)
      if (object->getLine(i).tag == tag)
         return S32(i);
   return -1;
}

CONSOLE_METHOD(MessageVector, getLineText, const char*, 3, 3, "(int index) The line's text.")
{
   const S32 line = indexArgument(argv[2]);
   if (line < 0 || U32(line) >= object->getNumLines())
   {
      Con::error("MessageVector::getLineText(con): out of bounds line");
      return "";
   }
   return object->getLine(U32(line)).text.c_str();
}

CONSOLE_METHOD(MessageVector, getLineTag, S32, 3, 3, "(int line) The line's tag.")
{
   const S32 line = indexArgument(argv[2]);
   if (line < 0 || U32(line) >= object->getNumLines())
   {
      Con::error("MessageVector::getLineTag(con): out of bounds line");
      // 0 is also the tag of a line pushed without one, so the result alone does not tell a
      // missing line from an untagged one.
      return 0;
   }
   return object->getLine(U32(line)).tag;
}
