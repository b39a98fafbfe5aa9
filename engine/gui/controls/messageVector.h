#pragma once
// MessageVector: an ordered list of tagged text lines kept by scripts (a chat or a message log).
// Views register as spectators and hear of every line inserted and deleted, so any number of them
// show one vector and stay current without asking it again.

#include "sim/simBase.h"

#include <string>
#include <vector>

class MessageVector : public SimObject
{
   typedef SimObject Parent;

public:
   enum SpectatorMessage
   {
      LineInserted = 0,
      LineDeleted = 1,
      VectorDeletion = 2,
   };
   typedef void (*SpectatorCallback)(void* spectatorKey, SpectatorMessage message, U32 index);

   struct Line
   {
      std::string text;
      S32 tag = 0;
   };

   MessageVector() = default;
   DECLARE_CONOBJECT(MessageVector);

   void onRemove() override;

   /// Stores a copy of the text at the index (not beyond the count), then tells every spectator.
   virtual void insertLine(U32 index, const char* text, S32 tag);
   /// Removes the line at the index (below the count), then tells every spectator.
   virtual void deleteLine(U32 index);

   void clear();
   U32 getNumLines() const { return U32(mLines.size()); }
   const Line& getLine(U32 index) const { return mLines[index]; }

   /// Adds the spectator (once per key) and replays every line to it alone as an insertion.
   void registerSpectator(SpectatorCallback callback, void* spectatorKey);
   /// Replays every line to the spectator alone as a deletion, last first, then forgets it.
   void unregisterSpectator(void* spectatorKey);

   /// Writes the header (when given), the count and one "tag text" line per entry, escaped as
   /// script strings are, to the per-user data folder. False when the file could not be opened.
   bool dump(const char* fileName, const char* header = nullptr);

private:
   struct Spectator
   {
      SpectatorCallback callback;
      void* key;
   };

   void notify(SpectatorMessage message, U32 index);

   std::vector<Line> mLines;
   std::vector<Spectator> mSpectators;
};
