/*
 * Times nested blocks of code on one thread and prints where the time went. Each block start moves
 * down a call tree to the node for that site under the current node, and each end adds the elapsed
 * ticks to that node, its parent and the site's own totals. The stack depth is counted even while
 * profiling is off, because a pending switch or dump is carried out when it returns to 0. Starts
 * and ends must therefore pair up on the profiling thread. A dump prints a flat table of sites,
 * then the tree, and zeroes the figures it printed.
 */
#include "platform/profiler.h"

#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "core/tVector.h"
#include "host/clock.h"
#include "host/thread.h"
#include "platform/consoleHook.h"
#include "platform/platformAssert.h"
#include "platform/platformFile.h"
#include "platform/platformMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

ProfilerRoot* ProfilerRoot::sRootList = nullptr;
Profiler* gProfiler = nullptr;

namespace
{
   Profiler::Counter sCounter = &Host::profileCounter;

   /// Built during static start-up on the thread that runs main; gone at the end of static
   /// destruction (the pointer is cleared first, so later blocks are simply not profiled).
   struct ProfilerInstance
   {
      Profiler profiler;
      ProfilerInstance() { gProfiler = &profiler; }
      ~ProfilerInstance() { gProfiler = nullptr; }
   };
   ProfilerInstance sInstance;

   // Nodes come from raw memory and no constructor runs, so this is their only initialisation; a
   // new field must be valid when all its bytes are zero.
   void clearNode(ProfilerData* node)
   {
      std::memset(static_cast<void*>(node), 0, sizeof(ProfilerData));
   }
}

// Keeps the pointer to the name, not a copy, so the text must live as long as the site.
ProfilerRoot::ProfilerRoot(const char* name) : mName(name), mNameHash(_StringTable::hashString(name))
{
   for (ProfilerRoot* root = sRootList; root; root = root->mNextRoot)
      if (std::strcmp(root->mName, name) == 0)
      {
         // Two sites with one name would share a line in every dump.
         Platform::debugBreak();
         break;
      }
   mNextRoot = sRootList;
   sRootList = this;
}

Profiler::Profiler()
{
   // After clearing, this node has neither site nor parent. endBlock relies on the null parent to
   // stay on it, and the dump prints it as ROOT.
   mRootProfilerData = static_cast<ProfilerData*>(Memory::systemAlloc(sizeof(ProfilerData)));
   clearNode(mRootProfilerData);
   mCurrentProfilerData = mRootProfilerData;
   mMainThreadId = Host::currentThreadId();
}

Profiler::~Profiler()
{
   reset();
   Memory::systemFree(mRootProfilerData);
}

void Profiler::setCounter(Counter counter)
{
   sCounter = counter ? counter : &Host::profileCounter;
}

void Profiler::setMainThread()
{
   mMainThreadId = Host::currentThreadId();
}

bool Profiler::onMainThread() const
{
   // Every allocation asks this, so the thread id is kept per thread here.
   static thread_local U32 tThreadId = 0;
   // 0 stands for an id not fetched yet on this thread.
   if (tThreadId == 0) [[unlikely]]
      tThreadId = Host::currentThreadId();
   return tThreadId == mMainThreadId;
}

ProfilerData* Profiler::newNode()
{
   ProfilerData* node = static_cast<ProfilerData*>(Memory::systemAlloc(sizeof(ProfilerData)));
   clearNode(node);
   node->mNextProfilerData = mProfileList;
   mProfileList = node;
   return node;
}

void Profiler::startBlock(ProfilerRoot* root)
{
   if (!onMainThread())
      return;
   // Counted before the enabled check, so that endBlock can find the end of the outermost block
   // while profiling is off and switch it on there.
   mStackDepth++;
   if (!mEnabled)
      return;
   ProfilerData* current = mCurrentProfilerData;
   // With A open, a second start of A raises mSubDepth to 1; the first end lowers it to 0 and the
   // second closes A. Only direct recursion folds this way: A inside B inside A gets a node of its
   // own.
   if (!root->mEnabled || current->mRoot == root)
   {
      // Disabled or directly recursive: the enclosing node keeps timing.
      current->mSubDepth++;
      return;
   }

   // A loop that enters the same child again and again skips the hash lookup.
   ProfilerData* node = current->mLastSeenProfiler;
   if (!node || node->mRoot != root)
   {
      // The mask works as a modulo only while HashTableSize is a power of two: a hash of 69 goes
      // to bucket 5. Sites sharing a bucket are told apart by their pointer.
      const U32 bucket = root->mNameHash & (ProfilerData::HashTableSize - 1);
      node = current->mChildHash[bucket];
      while (node && node->mRoot != root)
         node = node->mNextHash;
      if (!node)
      {
         node = newNode();
         node->mRoot = root;
         node->mHash = root->mNameHash;
         node->mParent = current;
         node->mNextForRoot = root->mFirstProfilerData;
         root->mFirstProfilerData = node;
         node->mNextHash = current->mChildHash[bucket];
         current->mChildHash[bucket] = node;
         node->mNextSibling = current->mFirstChild;
         current->mFirstChild = node;
      }
   }
   root->mTotalInvokeCount++;
   node->mInvokeCount++;
   // Read after the lookup, so finding or allocating the node counts towards the enclosing block,
   // not this one.
   node->mStartTime = sCounter();
   current->mLastSeenProfiler = node;
   mCurrentProfilerData = node;
}

void Profiler::endBlock()
{
   if (!onMainThread())
      return;
   mStackDepth--;
   if (mEnabled)
   {
      ProfilerData* node = mCurrentProfilerData;
      if (node->mSubDepth > 0)
         node->mSubDepth--;
      else if (node->mParent)
      {
         // The full 64-bit difference: a long block must not wrap.
         const F64 elapsed = F64(sCounter() - node->mStartTime);
         ProfilerData* parent = node->mParent;
         node->mTotalTime += elapsed;
         parent->mSubTime += elapsed;
         node->mRoot->mTotalTime += elapsed;
         if (parent->mRoot)
            parent->mRoot->mSubTime += elapsed;
         mCurrentProfilerData = parent;
      }
   }
   // The block just closed is already in the totals, so a dump made here includes it.
   if (mStackDepth == 0)
   {
      if (mDumpToConsole || mDumpToFile)
      {
         dump();
         mCurrentProfilerData->mStartTime = sCounter();
      }
      // The ROOT node is never entered as a block, so its clock starts here when profiling comes
      // on.
      if (!mEnabled && mNextEnable)
         mCurrentProfilerData->mStartTime = sCounter();
      mEnabled = mNextEnable;
   }
}

// The stack depth and mNextEnable are left alone. Called inside open blocks, it lets their ends
// only count the depth down, and profiling resumes after the outermost one if it is still
// requested.
void Profiler::reset()
{
   mEnabled = false;
   while (mProfileList)
   {
      ProfilerData* next = mProfileList->mNextProfilerData;
      Memory::systemFree(mProfileList);
      mProfileList = next;
   }
   for (ProfilerRoot* root = ProfilerRoot::sRootList; root; root = root->mNextRoot)
   {
      // Sites outlive the nodes, so this link would otherwise point at freed memory.
      root->mFirstProfilerData = nullptr;
      root->mTotalTime = 0;
      root->mSubTime = 0;
      root->mTotalInvokeCount = 0;
   }
   clearNode(mRootProfilerData);
   mCurrentProfilerData = mRootProfilerData;
}

void Profiler::enableMarker(const char* name, bool enable)
{
   // Runs before the name check, so gathered data is dropped even for a null or empty name.
   reset();
   if (!name || !*name)
      return;
   const std::size_t length = std::strlen(name);
   const bool prefix = name[length - 1] == '*';
   for (ProfilerRoot* root = ProfilerRoot::sRootList; root; root = root->mNextRoot)
   {
      // "Mem*" compares three characters, and "*" alone compares none and so matches each
      // registered site. Sites registered later start enabled.
      const bool match = prefix ? std::strncmp(root->mName, name, length - 1) == 0 : std::strcmp(root->mName, name) == 0;
      if (match)
         root->mEnabled = enable;
   }
}

// The two kinds of dump replace each other: the latest request wins.
void Profiler::dumpToConsole()
{
   mDumpToConsole = true;
   mDumpToFile = false;
   mDumpFileName[0] = '\0';
}

void Profiler::dumpToFile(const char* fileName)
{
   mDumpToFile = true;
   mDumpToConsole = false;
   std::snprintf(mDumpFileName, sizeof mDumpFileName, "%s", fileName ? fileName : "");
}

namespace
{
   /// A percentage of the dump's total; 0 when nothing was timed at all.
   F64 percentOf(F64 value, F64 total)
   {
      return total > 0 ? value * 100.0 / total : 0.0;
   }

   struct DumpTarget
   {
      File* file = nullptr;
      void line(const char* text)
      {
         if (file)
         {
            file->write(U32(std::strlen(text)), text);
            file->write(1, "\n");
         }
         else
            ConsoleHook::print("%s", text);
      }
   };

   void emitLine(void* context, const char* text)
   {
      static_cast<DumpTarget*>(context)->line(text);
   }
}

void Profiler::dumpTree(ProfilerData* node, F64 total, U32 indent, void (*emit)(void*, const char*), void* context)
{
   char spaces[128]; // deeper trees than this are cut at the left margin
   const U32 blanks = std::min<U32>(indent, sizeof spaces - 1);
   std::memset(spaces, ' ', blanks);
   spaces[blanks] = '\0';

   char line[255];
   std::snprintf(line, sizeof line, "%7.3f %7.3f %8d %s%s", percentOf(node->mTotalTime, total),
                 percentOf(node->mTotalTime - node->mSubTime, total), int(node->mInvokeCount), spaces,
                 node->mRoot ? node->mRoot->mName : "ROOT");
   // The line is already formatted, so the node can be zeroed for the next dump.
   emit(context, line);
   node->mTotalTime = 0;
   node->mSubTime = 0;
   node->mInvokeCount = 0;

   // Children re-linked by total time, largest first; among equals the later one stands first.
   Vector<ProfilerData*> children;
   for (ProfilerData* child = node->mFirstChild; child; child = child->mNextSibling)
      children.push_back(child);
   std::reverse(children.begin(), children.end());
   std::stable_sort(children.begin(), children.end(),
                    [](const ProfilerData* a, const ProfilerData* b) { return a->mTotalTime > b->mTotalTime; });
   node->mFirstChild = nullptr;
   // Pushing to the front from the smallest up leaves the largest first. Only the sibling links
   // change; the hash buckets stay valid.
   for (U32 i = children.size(); i-- > 0;)
   {
      children[i]->mNextSibling = node->mFirstChild;
      node->mFirstChild = children[i];
   }
   // A child not entered since the last dump has no newly timed descendants either, so its whole
   // branch is skipped.
   for (ProfilerData* child : children)
      if (child->mInvokeCount)
         dumpTree(child, total, indent + 2, emit, context);
}

void Profiler::dump()
{
   // Profiling is suspended while dumping, and the raised depth keeps the dump's own blocks
   // (printing allocates) from ending an outermost block.
   const bool wasEnabled = mEnabled;
   mEnabled = false;
   mStackDepth++;

   Vector<ProfilerRoot*> roots;
   F64 total = 0;
   for (ProfilerRoot* root = ProfilerRoot::sRootList; root; root = root->mNextRoot)
   {
      roots.push_back(root);
      // Own times add up to the time inside outermost blocks. If A takes 100 ticks, holding B for
      // 50, which holds A again for 20, A has 120 - 50 = 70 and B has 50 - 20 = 30, together 100.
      // A's full time then shows as 120%.
      total += root->mTotalTime - root->mSubTime;
   }
   std::stable_sort(roots.begin(), roots.end(), [](const ProfilerRoot* a, const ProfilerRoot* b) {
      return S64(a->mTotalTime - a->mSubTime) > S64(b->mTotalTime - b->mSubTime);
   });

   File* file = nullptr;
   if (mDumpToFile)
   {
      file = new File;
      if (file->open(mDumpFileName, File::Write) != File::Ok)
      {
         ConsoleHook::error("Profiler::dump - could not open \"%s\" for writing", mDumpFileName);
         delete file;
         file = nullptr;
      }
   }
   // If the file could not be opened, nothing is printed and the site totals are kept.
   if (file || mDumpToConsole)
   {
      DumpTarget target;
      target.file = file;
      target.line("Profiler Data Dump:");
      target.line("Ordered by non-sub total time -");
      target.line("%NSTime  % Time  Invoke #  Name");
      char line[255];
      for (ProfilerRoot* root : roots)
      {
         std::snprintf(line, sizeof line, "%7.3f %7.3f %8d %s", percentOf(root->mTotalTime - root->mSubTime, total),
                       percentOf(root->mTotalTime, total), int(root->mTotalInvokeCount), root->mName);
         target.line(line);
         root->mTotalTime = 0;
         root->mSubTime = 0;
         root->mTotalInvokeCount = 0;
      }
      target.line("");
      target.line("Ordered by stack trace total time -");
      target.line("% Time  % NSTime  Invoke #  Name");
      // Covers time between outermost blocks too, so ROOT can exceed 100%: 125 ticks elapsed with
      // 100 in blocks prints 125 and, as its own share, 25.
      mRootProfilerData->mTotalTime = F64(sCounter() - mRootProfilerData->mStartTime);
      dumpTree(mRootProfilerData, total, 0, &emitLine, &target);
   }
   if (file)
   {
      file->close();
      delete file;
   }

   // Cleared before the depth drops, so a block that ends at depth 0 while the local list is being
   // freed cannot start a second dump.
   mDumpToConsole = false;
   mDumpToFile = false;
   mDumpFileName[0] = '\0';
   mStackDepth--;
   mEnabled = wasEnabled;
}
