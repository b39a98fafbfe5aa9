#pragma once
// A position in one sequence of a shape, advanced in time: the instance turns its threads into
// node transforms, object states and trigger bits. A thread switches sequences abruptly or through
// a timed transition from the pose it had.

#include "platform/types.h"
#include "ts/tsIntegerSet.h"
#include "ts/tsShape.h"

class TSShapeInstance;

class TSThread
{
public:
   explicit TSThread(TSShapeInstance* owner);

   S32 getSequenceIndex() const;
   F32 getPos() const { return pos; }
   bool isInTransition() const { return transitionData.inTransition; }
   F32 getTimeScale() const { return timeScale; }
   /// The current sequence's duration, or the transition's while one runs.
   F32 getDuration() const;

   void setSequence(S32 sequenceIndex, F32 startPos);
   void transitionToSequence(S32 sequenceIndex, F32 startPos, F32 duration, bool continuePlay);
   void advanceTime(F32 delta);
   void advancePos(F32 delta);

   /// The two key frames around a position and the fraction between them.
   static void selectKeyframes(F32 position, const TSShape::Sequence& sequence, S32* key1, S32* key2, F32* keyPos);

   S32 priority = 0;
   TSShapeInstance* owner;
   const TSShape::Sequence* sequence = nullptr;
   F32 pos = 0.0f;
   F32 timeScale = 1.0f;
   S32 keyNum1 = 0;
   S32 keyNum2 = 0;
   F32 keyPos = 0.0f;
   bool blendDisabled = false;

   struct Transition
   {
      bool inTransition = false;
      F32 duration = 0.0f;
      F32 pos = 0.0f;
      F32 direction = 1.0f;
      F32 targetScale = 1.0f;
      TSIntegerSet oldRotationNodes;
      TSIntegerSet oldTranslationNodes;
      TSIntegerSet oldScaleNodes;
      S32 oldSequence = 0;
      F32 oldPos = 0.0f;
   } transitionData;

   F32 lastPos = 0.0f;
   F32 newPos = 0.0f;
   S32 loops = 0;
   bool makePath = false;

private:
   void animateTriggers();
   void processTriggers(F32 from, F32 to);
   void setSequenceKeepTransition(S32 sequenceIndex, F32 startPos);
};
