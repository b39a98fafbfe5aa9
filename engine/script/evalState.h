#pragma once
// The evaluation state of a running interpreter: the object whose method runs, the selected
// variable, the global variables and the call frames. The variable tables themselves are the
// console's (console/consoleInternal.h): native code binds and reads globals through them.

#include "console/consoleInternal.h"
#include "sim/checkedObjectPtr.h"
#include "platform/types.h"

#include <cstddef>
#include <cstdlib>

/// The call frames, innermost last. Every script call pushes and pops one, so this is a plain
/// array that only grows. A null entry lies before the first, so the innermost frame after a pop
/// is read without a test.
class FrameStack
{
public:
   FrameStack() = default;
   ~FrameStack() { std::free(mFrames ? mFrames - 1 : nullptr); }
   FrameStack(const FrameStack&) = delete;
   FrameStack& operator=(const FrameStack&) = delete;

   U32 size() const { return mCount; }
   bool empty() const { return mCount == 0; }
   VariableTable* operator[](U32 index) const { return mFrames[index]; }
   VariableTable* last() const { return mFrames[mCount - 1]; }
   VariableTable* const* begin() const { return mFrames; }
   VariableTable* const* end() const { return mFrames + mCount; }
   void push_back(VariableTable* frame)
   {
      if (mCount == mCapacity)
         grow();
      mFrames[mCount++] = frame;
   }
   void pop_back() { mCount--; }
   /// Pops the innermost frame and answers the one now innermost (null when none is left).
   VariableTable* popAndGetLast()
   {
      const U32 count = mCount - 1;
      mCount = count;
      return mFrames[std::ptrdiff_t(count) - 1];
   }

private:
   void grow();
   VariableTable** mFrames = nullptr;
   U32 mCount = 0;
   U32 mCapacity = 0;
};

/// The evaluation state: current object, selected variable, the global variables and the call
/// frames (innermost last).
///
/// Frames are recycled: a popped frame keeps its bucket array and goes to a pool, and variables
/// come from a pool too, so a script call allocates nothing once the pools have grown to the
/// deepest call chain seen.
class EvalState
{
public:
   /// The object whose method runs (null when it is deleted meanwhile). Every method call
   /// switches it and back, so it is checked rather than watched.
   CheckedObjectPtr currentObject;
   Variable* currentVariable = nullptr;
   bool tracing = false;
   VariableTable globals;
   FrameStack stack;

   EvalState();
   ~EvalState();
   EvalState(const EvalState&) = delete;
   EvalState& operator=(const EvalState&) = delete;

   void pushFrame(InternedString functionName, Namespace* nameSpace)
   {
      VariableTable* frame = takeFrame();
      frame->functionName = functionName;
      frame->nameSpace = nameSpace;
      frame->activation = ++activations;
      stack.push_back(frame);
      innermost = frame;
   }
   /// A frame that shares the variables of frame stackIndex (0 = outermost).
   void pushSharedFrame(U32 stackIndex);
   /// Every script call ends here, and a function's frame nearly always holds only its slot
   /// variables: such a frame is emptied inline, any other (named variables filed, or sharing
   /// another frame's) out of line.
   void popFrame()
   {
      VariableTable* const frame = stack.last();
      if (!frame->holdsOnlySlots()) [[unlikely]]
         return popFrameWithBuckets();
      innermost = stack.popAndGetLast();
      // The selected variable may live in the frame that goes.
      if (frame->holdsInSlot(currentVariable))
         currentVariable = nullptr;
      frame->undefineAllSlots();
      frame->clearCallRecord();
      frame->nextInPool = framePool;
      framePool = frame;
   }
   /// The innermost frame, or null at the top level.
   VariableTable* innermostFrame() const { return innermost; }

   void selectVariable(InternedString name);
   void selectOrCreateVariable(InternedString name);
   /// Selects the array element whose whole name is text (length bytes, NUL-terminated), whose
   /// first baseLength bytes are the array's interned name base (null when unknown): created
   /// when missing and create. A global element with a short index is found without interning
   /// its name (see `VariableTable::ElementTable`).
   void selectElement(const char* text, U32 length, InternedString base, U32 baseLength, bool create)
   {
      // The index is 1 to MaxKeptIndexLength bytes, none of them NUL.
      const U32 indexLength = length - baseLength;
      if (base && base[0] == '$' && length > baseLength && indexLength <= Variable::MaxKeptIndexLength) [[likely]]
      {
         const U64 key = ElementKeys::load(text + baseLength, indexLength);
         if (ElementKeys::holdsNoNul(key, indexLength)) [[likely]]
         {
            currentVariable = globals.findElement(base, baseLength, key, text, length, create);
            if (!currentVariable && gWarnUndefinedScriptVariables)
               warnUndefinedElement(text);
            return;
         }
      }
      // A local array, a long index or the array itself (`$a[""]`): by the interned name.
      selectElementByName(text, create);
   }

   // The selected variable's value (the interpreter's variable-register operations).
   S32 getIntVariable() const { return currentVariable ? currentVariable->asInt() : 0; }
   F32 getFloatVariable() const { return currentVariable ? currentVariable->asFloat() : 0.0f; }
   const char* getStringVariable() const { return currentVariable ? currentVariable->asText() : ""; }
   void setIntVariable(S32 value)
   {
      if (currentVariable)
         currentVariable->assignInt(value);
   }
   void setFloatVariable(F32 value)
   {
      if (currentVariable)
         currentVariable->assignFloat(value);
   }
   void setStringVariable(const char* value)
   {
      if (currentVariable)
         currentVariable->assignText(value);
   }

private:
   [[gnu::noinline]] void popFrameWithBuckets();
   [[gnu::noinline]] void selectElementByName(const char* text, bool create);
   [[gnu::noinline]] static void warnUndefinedElement(const char* text);
   /// Popped frames for reuse, linked through `VariableTable::nextInPool`.
   VariableTable* framePool = nullptr;
   /// stack.last(), kept at hand: every local variable access starts from it.
   VariableTable* innermost = nullptr;
   /// Calls so far (the globals are activation 0).
   U64 activations = 0;

   VariableTable* takeFrame()
   {
      VariableTable* frame = framePool;
      if (!frame) [[unlikely]]
         return newFrame();
      framePool = frame->nextInPool;
      return frame;
   }
   VariableTable* newFrame();
   /// Frees the pooled frames and variables.
   void releasePools();
};
