/*
 * Keeps a process-wide list of bans, each with an id, an address and an end time, where 0 means
 * for good. Script calls pass through the static methods: add turns a length into an end time and
 * hands over to addAbsolute, which alone inserts entries. Lookup and removal go by id; the address
 * is stored and exported only. An export is a script of addAbsolute calls, so running it rebuilds
 * the list.
 */
#include "net/banList.h"

#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "core/stringFunctions.h"
#include "platform/platformTime.h"
#include "console/stringEscapes.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

IMPLEMENT_CONOBJECT(BanList);

namespace
{
   S64 now()
   {
      return S64(Platform::getTime());
   }

   /// Numbers from script as the C conversion reads decimal text (non-numbers give 0).
   S32 toNumber(const char* text)
   {
      return S32(std::strtol(text, nullptr, 10));
   }
}

namespace
{
   // A function-local static is built on first use, so the list exists even if another static
   // initialiser asks for it.
   std::vector<BanList::Entry>& entries()
   {
      static std::vector<BanList::Entry> list;
      return list;
   }
}

const std::vector<BanList::Entry>& BanList::getEntries()
{
   return entries();
}

void BanList::clear()
{
   entries().clear();
}

std::string BanList::addressForAnyPort(const char* address)
{
   std::string text = address ? address : "";
   if (text.size() >= 3 && Str::compareNoCase(text.substr(0, 3).c_str(), "ip:") == 0)
   {
      // The search starts after the prefix, so it finds the colon before the port: "ip:host:5000"
      // becomes "ip:host:*". Without a second colon the text stays as it is.
      const size_t portColon = text.find(':', 3);
      if (portColon != std::string::npos)
         text = text.substr(0, portColon + 1) + "*";
   }
   return text;
}

void BanList::addAbsolute(S32 id, const char* address, S32 time)
{
   // A time already past is ignored, even for an id that is on the list; a time equal to now is
   // still accepted, matching the test in isBanned.
   if (time != 0 && S64(time) < now())
      return;
   for (Entry& entry : entries())
   {
      // Updating in place keeps at most one entry per id, which is why removeBan may stop at its
      // first match.
      if (entry.id == id)
      {
         entry.bannedUntil = time;
         return;
      }
   }
   entries().push_back({id, addressForAnyPort(address), time});
}

void BanList::add(S32 id, const char* address, S32 length)
{
   if (length == -1)
      return addAbsolute(id, address, 0);
   // Saturates rather than wraps: a long ban ends at the last time there is, and a sum at or
   // below 0 (which would mean "for good") is a time in the past.
   S64 until = now() + S64(length);
   if (until > S64(INT_MAX))
      until = INT_MAX;
   if (until < 1)
      until = 1;
   addAbsolute(id, address, S32(until));
}

void BanList::removeBan(S32 id)
{
   std::vector<Entry>& list = entries();
   for (auto entry = list.begin(); entry != list.end(); ++entry)
   {
      if (entry->id == id)
      {
         list.erase(entry);
         return;
      }
   }
}

bool BanList::isBanned(S32 id)
{
   const S64 current = now();
   for (size_t i = 0; i < entries().size();)
   {
      // Expired entries are removed during the scan, before the id is compared, so a lapsed ban is
      // not reported. The scan ends at a match, leaving later entries for another call.
      if (entries()[i].bannedUntil != 0 && S64(entries()[i].bannedUntil) < current)
      {
         entries().erase(entries().begin() + std::ptrdiff_t(i));
         // The erase moved the next entry into position i, so i must not advance.
         continue;
      }
      if (entries()[i].id == id)
         return true;
      i++;
   }
   return false;
}

bool BanList::exportToFile(const char* fileName)
{
   char expanded[1024];
   if (!Con::expandScriptFilename(expanded, sizeof(expanded), fileName))
      return false;
   WholeFileWriter stream;
   if (!ResourceManager::openFileForSave(stream, expanded))
      return false;
   for (const Entry& entry : entries())
   {
      // The address is text a script passed in: escaped, it stays a string when the file runs.
      std::string escaped(entry.address.size() * 4 + 1, '\0');
      Con::escapeString(escaped.data(), entry.address.c_str());
      // Cuts the string at its terminator, so the unused zero bytes of the oversized buffer do not
      // reach the file.
      escaped.resize(std::strlen(escaped.c_str()));
      const std::string line = "BanList::addAbsolute(" + std::to_string(entry.id) + ", \"" + escaped + "\", " +
                               std::to_string(entry.bannedUntil) + ");\r\n";
      stream.write(U32(line.size()), line.data());
   }
   return stream.commit();
}

// ---- script --------------------------------------------------------------------------------------

CONSOLE_STATIC_METHOD(BanList, addAbsolute, void, 4, 4, "( int ID, TransportAddress TA, int banTime )")
{
   BanList::addAbsolute(toNumber(argv[1]), argv[2], toNumber(argv[3]));
}

CONSOLE_STATIC_METHOD(BanList, add, void, 4, 4, "( int ID, TransportAddress TA, int banLength )")
{
   BanList::add(toNumber(argv[1]), argv[2], toNumber(argv[3]));
}

CONSOLE_STATIC_METHOD(BanList, removeBan, void, 3, 3, "( int ID, TransportAddress TA )")
{
   BanList::removeBan(toNumber(argv[1]));
}

CONSOLE_STATIC_METHOD(BanList, isBanned, bool, 3, 3, "( int ID, TransportAddress TA )")
{
   return BanList::isBanned(toNumber(argv[1]));
}

CONSOLE_STATIC_METHOD(BanList, export, void, 2, 2, "(string filename)")
{
   BanList::exportToFile(argv[1]);
}
