#pragma once
// The profiler: where the main thread spends its time.
//
// Code marks blocks with a named site (PROFILE_START(MainLoop) ... PROFILE_END(), or
// PROFILE_SCOPE(name) for a whole scope). Entering a block starts a timer on a node of a call
// tree (one node per site per parent node); leaving it adds the elapsed counter ticks to the node,
// to its parent's sub time and to the site's totals. Switching profiling on or off and dumping
// only happen when the outermost block ends, so blocks are always measured whole.
//
// Only the main thread (the one that built the profiler during static start-up) profiles; calls
// from other threads return at once. Nodes come from the C runtime heap, never from the engine's
// memory manager, which is itself profiled.

#include "platform/types.h"

struct ProfilerData;

/// One named site; a static record at the site, registered on first use.
struct ProfilerRoot
{
   const char* mName;
   U32 mNameHash;
   ProfilerData* mFirstProfilerData = nullptr; ///< nodes of this site, linked by mNextForRoot
   ProfilerRoot* mNextRoot = nullptr;          ///< the global list, newest first
   F64 mTotalTime = 0;
   F64 mSubTime = 0; ///< time spent in child blocks
   U32 mTotalInvokeCount = 0;
   bool mEnabled = true;

   static ProfilerRoot* sRootList;

   explicit ProfilerRoot(const char* name);
};

/// A node of the call tree.
struct ProfilerData
{
   enum
   {
      HashTableSize = 32,
   };
   ProfilerRoot* mRoot;              ///< null for the tree's root node ("ROOT")
   ProfilerData* mNextForRoot;
   ProfilerData* mNextProfilerData;  ///< the list of all allocated nodes
   ProfilerData* mNextHash;          ///< next node in the parent's bucket
   ProfilerData* mParent;
   ProfilerData* mNextSibling;
   ProfilerData* mFirstChild;
   ProfilerData* mChildHash[HashTableSize];
   ProfilerData* mLastSeenProfiler;  ///< one-entry cache of the last child entered
   U32 mHash;
   U32 mSubDepth;                    ///< recursive or disabled entries pending on this node
   U32 mInvokeCount;
   U64 mStartTime;
   F64 mTotalTime;
   F64 mSubTime;
};

class Profiler
{
public:
   Profiler();
   ~Profiler();
   Profiler(const Profiler&) = delete;
   Profiler& operator=(const Profiler&) = delete;

   void startBlock(ProfilerRoot* root);
   void endBlock();

   /// Profiling off; every node freed and every site's totals cleared.
   void reset();
   /// Resets, then enables or disables the site with this name, or every site whose name begins
   /// with it when it ends in '*'. An empty name does nothing.
   void enableMarker(const char* name, bool enable);
   /// Profiling on or off from the end of the next outermost block.
   void enableProfiling(bool enable) { mNextEnable = enable; }
   /// Asks for a dump to the console at the end of the next outermost block.
   void dumpToConsole();
   /// Asks for a dump to a file (name cut to 255 bytes) at the end of the next outermost block.
   void dumpToFile(const char* fileName);

   bool isEnabled() const { return mEnabled; }
   /// True while a block on the given thread would change nothing: that thread does not profile,
   /// or profiling is off with no change of state or dump waiting for the end of an outermost
   /// block. The per-thread heap caches ask this inline before paying for a block per allocation.
   bool blocksAreIdleOn(U32 threadId) const
   {
      return threadId != mMainThreadId || (!mEnabled && !mNextEnable && !mDumpToConsole && !mDumpToFile);
   }
   S32 getStackDepth() const { return mStackDepth; }
   ProfilerData* getRootNode() const { return mRootProfilerData; }
   ProfilerData* getCurrentNode() const { return mCurrentProfilerData; }

   /// The counter blocks are timed with (the host's profile counter unless replaced, for tests).
   using Counter = U64 (*)();
   static void setCounter(Counter counter);
   /// Makes the calling thread the one that profiles (tests).
   void setMainThread();

private:
   bool onMainThread() const;
   ProfilerData* newNode();
   void dump();
   void dumpTree(ProfilerData* node, F64 total, U32 indent, void (*emit)(void*, const char*), void* context);

   ProfilerData* mCurrentProfilerData;
   ProfilerData* mProfileList = nullptr;
   ProfilerData* mRootProfilerData;
   bool mEnabled = false;
   S32 mStackDepth = 0;
   bool mNextEnable = false;
   bool mDumpToConsole = false;
   bool mDumpToFile = false;
   char mDumpFileName[256] = {};
   U32 mMainThreadId;
};

/// The engine's profiler; exists from static start-up until the end of static destruction.
extern Profiler* gProfiler;

namespace ProfilerSites
{
   inline void start(ProfilerRoot* root)
   {
      if (gProfiler)
         gProfiler->startBlock(root);
   }
   inline void end()
   {
      if (gProfiler)
         gProfiler->endBlock();
   }
   /// Ends the block when the scope ends.
   struct ScopedBlock
   {
      explicit ScopedBlock(ProfilerRoot* root) { start(root); }
      ~ScopedBlock() { end(); }
      ScopedBlock(const ScopedBlock&) = delete;
      ScopedBlock& operator=(const ScopedBlock&) = delete;
   };
}

#define PROFILE_START(name)                                                                         \
   static ProfilerRoot profilerRoot_##name(#name);                                                  \
   ProfilerSites::start(&profilerRoot_##name)

#define PROFILE_END() ProfilerSites::end()

#define PROFILE_SCOPE(name)                                                                         \
   static ProfilerRoot profilerRoot_##name(#name);                                                  \
   ProfilerSites::ScopedBlock profilerScope_##name(&profilerRoot_##name)
