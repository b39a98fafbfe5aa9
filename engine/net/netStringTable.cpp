#include "net/netStringTable.h"

#include "console/console.h"
#include "net/remoteCommand.h"
#include "core/stringTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
NetStringTable* gNetStringTable = nullptr;
}

NetStringTable::NetStringTable() : mEntries(InitialSize), mFreeHead(1)
{
   for (U32& bucket : mBuckets)
      bucket = NoEntry;
   // Entry 0 is never used: index 0 means "no string".
   for (U32 i = 1; i < InitialSize; i++)
      mEntries[i].next = i + 1 < InitialSize ? i + 1 : NoEntry;
}

NetStringTable::~NetStringTable()
{
   for (Entry& entry : mEntries)
      delete[] entry.text;
}

void NetStringTable::create()
{
   if (!gNetStringTable)
      gNetStringTable = new NetStringTable;
}

void NetStringTable::destroy()
{
   delete gNetStringTable;
   gNetStringTable = nullptr;
}

NetStringTable* NetStringTable::get()
{
   create();
   return gNetStringTable;
}

U32 NetStringTable::bucketOf(const char* text)
{
   return _StringTable::hashString(text) % HashTableSize;
}

void NetStringTable::grow()
{
   const U32 oldSize = U32(mEntries.size());
   mEntries.resize(size_t(oldSize) * 2);
   for (U32 i = oldSize; i < mEntries.size(); i++)
      mEntries[i].next = i + 1 < mEntries.size() ? i + 1 : NoEntry;
   mFreeHead = oldSize;
}

U32 NetStringTable::addString(const char* text)
{
   if (!text)
      text = "";
   const U32 bucket = bucketOf(text);
   for (U32 walk = mBuckets[bucket]; walk != NoEntry; walk = mEntries[walk].next)
   {
      if (std::strcmp(mEntries[walk].text, text) == 0)
      {
         mEntries[walk].engineCount++;
         return walk;
      }
   }
   if (mFreeHead == NoEntry)
      grow();
   const U32 index = mFreeHead;
   Entry& entry = mEntries[index];
   mFreeHead = entry.next;

   const size_t length = std::strlen(text) + 1;
   // Each text is its own allocation so that releasing the entry gives the memory back: texts
   // come from network peers, and a shared pool would grow with every distinct string ever seen.
   char* copy = new char[length];
   std::memcpy(copy, text, length);
   entry.text = copy;
   mTextBytes += length;
   entry.engineCount = 1;
   entry.scriptCount = 0;
   entry.next = mBuckets[bucket];
   mBuckets[bucket] = index;
   entry.older = mInUseHead;
   entry.newer = NoEntry;
   if (mInUseHead != NoEntry)
      mEntries[mInUseHead].newer = index;
   mInUseHead = index;
   return index;
}

void NetStringTable::addScriptReference(U32 index)
{
   if (index > 0 && index < mEntries.size() && mEntries[index].text)
      mEntries[index].scriptCount++;
}

void NetStringTable::removeString(U32 index, bool script)
{
   // Indices come from script texts and from the network: anything outside the table is ignored.
   if (index == 0 || index >= mEntries.size() || !mEntries[index].text)
      return;
   Entry& entry = mEntries[index];
   if (script)
   {
      if (entry.scriptCount == 0)
      {
         if (entry.engineCount != 0)
            Con::error("removeTaggedString failed!  Ref count is already 0 for string: %s", entry.text);
         return;
      }
      entry.scriptCount--;
   }
   else
   {
      if (entry.engineCount == 0)
         return;
      entry.engineCount--;
   }
   if (entry.engineCount == 0 && entry.scriptCount == 0)
      release(index);
}

void NetStringTable::release(U32 index)
{
   Entry& entry = mEntries[index];
   // Out of the in-use list.
   if (entry.newer != NoEntry)
      mEntries[entry.newer].older = entry.older;
   else
      mInUseHead = entry.older;
   if (entry.older != NoEntry)
      mEntries[entry.older].newer = entry.newer;
   // Out of its hash chain.
   for (U32* walk = &mBuckets[bucketOf(entry.text)]; *walk != NoEntry; walk = &mEntries[*walk].next)
   {
      if (*walk == index)
      {
         *walk = entry.next;
         break;
      }
   }
   // The text is freed; the slot joins the free list.
   mTextBytes -= std::strlen(entry.text) + 1;
   delete[] entry.text;
   entry.text = nullptr;
   entry.newer = entry.older = NoEntry;
   entry.next = mFreeHead;
   mFreeHead = index;
}

const char* NetStringTable::lookupString(U32 index) const
{
   if (index == 0 || index >= mEntries.size())
      return nullptr;
   const Entry& entry = mEntries[index];
   return (entry.engineCount || entry.scriptCount) ? entry.text : nullptr;
}

U32 NetStringTable::getEngineCount(U32 index) const
{
   return index < mEntries.size() ? mEntries[index].engineCount : 0;
}

U32 NetStringTable::getScriptCount(U32 index) const
{
   return index < mEntries.size() ? mEntries[index].scriptCount : 0;
}

U32 NetStringTable::tagString(const char* text)
{
   return get()->addString(text);
}

void NetStringTable::expandString(const NetStringHandle& string, char* buffer, U32 bufferSize, U32 argc,
                                  const char** argv)
{
   if (bufferSize == 0)
      return;
   U32 length = 0;
   auto append = [&](const char* text, U32 count) {
      if (length + count > bufferSize - 1)
         count = bufferSize - 1 - length;
      std::memcpy(buffer + length, text, count);
      length += count;
   };

   char head[16];
   const int headLength = std::snprintf(head, sizeof(head), "\x01%u ", string.getIndex());
   append(head, U32(headLength));
   const char* text = string.getString();
   if (!text)
      append("<NULL>", 6);
   for (const char* walk = text; walk && *walk && length < bufferSize - 1; walk++)
   {
      if (walk[0] == '%' && walk[1] >= '1' && walk[1] <= '9')
      {
         const U32 argument = U32(walk[1] - '1');
         walk++;
         if (argument >= argc)
            continue;
         const char* value = argv[argument];
         if (value[0] == 1)
         {
            const char* blank = std::strchr(value, ' ');
            value = blank ? blank + 1 : "";
         }
         append(value, U32(std::strlen(value)));
      }
      else
         append(walk, 1);
   }
   buffer[length] = 0;
}

//------------------------------------------------------------------------------------------------

NetStringHandle::NetStringHandle(const char* text) : mIndex(NetStringTable::get()->addString(text)) {}

NetStringHandle::NetStringHandle(U32 index)
{
   if (NetStringTable::get()->lookupString(index))
   {
      mIndex = index;
      NetStringTable::get()->addString(NetStringTable::get()->lookupString(index));
   }
}

NetStringHandle::NetStringHandle(const NetStringHandle& other) : NetStringHandle(other.mIndex) {}

NetStringHandle::~NetStringHandle()
{
   if (mIndex && gNetStringTable)
      gNetStringTable->removeString(mIndex);
}

NetStringHandle& NetStringHandle::operator=(const NetStringHandle& other)
{
   if (this != &other && mIndex != other.mIndex)
   {
      NetStringHandle copy(other);
      if (mIndex && gNetStringTable)
         gNetStringTable->removeString(mIndex);
      mIndex = copy.mIndex;
      copy.mIndex = 0;
   }
   return *this;
}

const char* NetStringHandle::getString() const
{
   return mIndex ? NetStringTable::get()->lookupString(mIndex) : nullptr;
}

//------------------------------------------------------------------------------------------------
// Script functions

namespace
{
/// The index of a tag text; the leading tag byte is optional.
U32 tagIndex(const char* text)
{
   if (text[0] == 1)
      text++;
   return U32(std::strtoul(text, nullptr, 10));
}
} // namespace

CONSOLE_FUNCTION_GROUP_BEGIN(Net, "Functions for use with the network; tagged strings and remote commands.");

CONSOLE_FUNCTION(addTaggedString, const char*, 2, 2, "( string )")
{
   NetStringTable* table = NetStringTable::get();
   const U32 index = table->addString(argv[1]);
   // The reference belongs to script, not to the engine.
   table->addScriptReference(index);
   table->removeString(index, false);
   char* result = Con::allocReturnBuffer(16);
   std::snprintf(result, 16, "\x01%u", index);
   return result;
}

CONSOLE_FUNCTION(removeTaggedString, void, 2, 2, "( tag )")
{
   NetStringTable::get()->removeString(U32(std::strtoul(argv[1][0] ? argv[1] + 1 : argv[1], nullptr, 10)), true);
}

CONSOLE_FUNCTION(getTaggedString, const char*, 2, 2, "( tag )")
{
   const char* text = NetStringTable::get()->lookupString(tagIndex(argv[1]));
   return text ? text : "";
}

CONSOLE_FUNCTION(buildTaggedString, const char*, 2, 11, "( format , <arg1, ...arg9> )")
{
   const char* format = NetStringTable::get()->lookupString(tagIndex(argv[1]));
   if (!format)
      return "";
   constexpr U32 MaxLength = 511;
   char* result = Con::allocReturnBuffer(MaxLength + 1);
   U32 length = 0;
   for (const char* walk = format; *walk && length < MaxLength; walk++)
   {
      if (walk[0] == '%' && walk[1] >= '1' && walk[1] <= '9')
      {
         const S32 argument = walk[1] - '1' + 2;
         if (argument >= argc)
            break;
         const U32 argumentLength = U32(std::strlen(argv[argument]));
         if (length + argumentLength > MaxLength)
            break;
         std::memcpy(result + length, argv[argument], argumentLength);
         length += argumentLength;
         walk++;
      }
      else
         result[length++] = *walk;
   }
   result[length] = 0;
   return result;
}

// The remote commands belong to the same group; they live with their event (remoteCommand.cpp).
CONSOLE_FUNCTION(commandToServer, void, 2, 21, "( func [ , arg1, ... , argn ] )")
{
   RemoteCommandEvent::commandToServer(argc, argv);
}

CONSOLE_FUNCTION(commandToClient, void, 3, 22, "( client, func [ , arg1, ... , argn ] )")
{
   RemoteCommandEvent::commandToClient(argc, argv);
}

CONSOLE_FUNCTION_GROUP_END(Net);
