#pragma once
// The server's list of banned players by their unique id, for a time or for good. One list per
// process; scripts reach it through BanList::add and the other functions of that namespace, and
// keep it across runs by exporting it as a script that rebuilds it.

#include "platform/types.h"
#include "sim/simObject.h"

#include <string>
#include <vector>

class BanList : public SimObject
{
   typedef SimObject Parent;

public:
   struct Entry
   {
      S32 id;
      /// The address as given; an "IP:" address with its port replaced by "*".
      std::string address;
      /// Calendar seconds until which the ban holds; 0 for good.
      S32 bannedUntil;
   };

   DECLARE_CONOBJECT(BanList);

   /// Bans id until time (calendar seconds; 0 for good). A time already past adds nothing; an id
   /// banned already gets the new time.
   static void addAbsolute(S32 id, const char* address, S32 time);
   /// Bans id for length seconds from now; -1 for good.
   static void add(S32 id, const char* address, S32 length);
   /// Removes the first entry of id.
   static void removeBan(S32 id);
   /// Whether id is banned; expired entries are dropped on the way.
   static bool isBanned(S32 id);
   /// Writes the list as script lines that rebuild it; false when the file cannot be written.
   static bool exportToFile(const char* fileName);

   static const std::vector<Entry>& getEntries();
   static void clear();

   /// "IP:host:port" (prefix in any case) becomes "IP:host:*"; other texts are kept as they are.
   static std::string addressForAnyPort(const char* address);
};
