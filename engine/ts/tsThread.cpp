/*
 * Moves a position through one keyframed sequence of the owner's shape and derives the two keys to
 * blend. Time enters through advanceTime, which turns it into a fraction of the current duration
 * for advancePos. That steps a running transition first, then the position, then the triggers
 * passed, and picks the keys last. Dirty flags and trigger bits go to the owner, which must
 * outlive the thread.
 */
#include "ts/tsThread.h"

#include "ts/tsShapeInstance.h"

#include <cmath>

TSThread::TSThread(TSShapeInstance* threadOwner) : owner(threadOwner)
{
}

S32 TSThread::getSequenceIndex() const
{
   // The index is the offset from the start of the shape's array, so the pointer must point into
   // that same array.
   const TSShape* shape = owner->getShape();
   return sequence ? S32(sequence - shape->sequences.data()) : -1;
}

F32 TSThread::getDuration() const
{
   if (transitionData.inTransition)
      return transitionData.duration;
   return sequence ? sequence->duration : 0.0f;
}

void TSThread::selectKeyframes(F32 position, const TSShape::Sequence& seq, S32* key1, S32* key2, F32* kpos)
{
   const S32 n = seq.numKeyframes;
   if (n <= 1)
   {
      // One key (or none): nothing lies beyond it to blend toward.
      *key1 = *key2 = 0;
      *kpos = 0.0f;
      return;
   }
   if (seq.isCyclic())
   {
      // The last key blends back into the first, so n keys span n intervals: with 4 keys, position
      // 0.9 gives 3.6, hence keys 3 and 0 at 0.6.
      const F32 x = position * F32(n);
      S32 k = S32(x);
      if (k >= n)
         k = n - 1;
      if (k < 0)
         k = 0;
      *key1 = k;
      *key2 = k + 1 == n ? 0 : k + 1;
      *kpos = x - F32(k);
   }
   else if (position >= 1.0f)
   {
      *key1 = *key2 = n - 1;
      *kpos = 0.0f;
   }
   else
   {
      // Without wrapping, n keys span n - 1 intervals: with 5 keys, position 0.6 gives 2.4, hence
      // keys 2 and 3 at 0.4.
      const F32 x = position * F32(n - 1);
      S32 k = S32(x);
      if (k < 0)
         k = 0;
      *key1 = k;
      *key2 = k + 1;
      *kpos = x - F32(k);
   }
}

void TSThread::setSequenceKeepTransition(S32 sequenceIndex, F32 startPos)
{
   const TSShape* shape = owner->getShape();
   // Only the low 24 bits count, so -1 becomes 16777215 and is left to the range check.
   const S32 index = sequenceIndex & 0xFFFFFF;
   if (index < 0 || index >= S32(shape->sequences.size()))
      return;
   sequence = &shape->sequences[size_t(index)];
   // A NaN fails both comparisons of the clamp below and would pass through it.
   if (!std::isfinite(startPos))
      startPos = 0.0f;
   startPos = startPos < 0.0f ? 0.0f : (startPos > 1.0f ? 1.0f : startPos);
   priority = sequence->priority;
   makePath = sequence->testFlags(TSShape::Sequence::MakePath);
   // From exactly 1, the next step would count a full turn even with a delta of zero.
   if (sequence->isCyclic() && startPos > 0.9999f)
      startPos = 0.9999f;
   pos = startPos;
   selectKeyframes(pos, *sequence, &keyNum1, &keyNum2, &keyPos);
}

void TSThread::setSequence(S32 sequenceIndex, F32 startPos)
{
   owner->clearTransition(this);
   setSequenceKeepTransition(sequenceIndex, startPos);
}

void TSThread::transitionToSequence(S32 sequenceIndex, F32 startPos, F32 duration, bool continuePlay)
{
   if (!sequence)
      return;
   // A transition that interrupts another keeps the node sets gathered so far.
   if (!transitionData.inTransition)
   {
      transitionData.oldRotationNodes.clearAll();
      transitionData.oldTranslationNodes.clearAll();
      transitionData.oldScaleNodes.clearAll();
   }
   transitionData.oldRotationNodes.overlap(sequence->rotationMatters);
   transitionData.oldTranslationNodes.overlap(sequence->translationMatters);
   transitionData.oldScaleNodes.overlap(sequence->scaleMatters);
   // The old sequence and position must be saved before the switch at the end overwrites them.
   transitionData.oldSequence = getSequenceIndex();
   transitionData.oldPos = pos;
   transitionData.duration = duration;
   transitionData.pos = 0.0f;
   // Matches the sign of the time scale, so playing in reverse still moves the transition from 0
   // toward 1.
   transitionData.direction = timeScale > 0.0f ? 1.0f : -1.0f;
   transitionData.targetScale = continuePlay ? 1.0f : 0.0f;
   transitionData.inTransition = true;
   setSequenceKeepTransition(sequenceIndex, startPos);
}

void TSThread::advanceTime(F32 delta)
{
   const F32 duration = getDuration();
   // A sequence (or transition) of no length has nowhere to go.
   if (!(duration > 0.0f) || !std::isfinite(delta))
      return;
   // With time scale 2, a delta of 0.1 and a duration of 4, the position moves by 0.05.
   advancePos(timeScale * delta / duration);
}

void TSThread::advancePos(F32 delta)
{
   if (!sequence || !std::isfinite(delta))
      return;
   if (std::fabs(delta) > 0.00001f)
      owner->setDirty(sequence->dirtyFlags | (transitionData.inTransition ? U32(TSShapeInstance::TransformDirty) : 0u));

   if (transitionData.inTransition)
   {
      transitionData.pos += delta * transitionData.direction;
      // Read before the transition is cleared, because delta is still a fraction of this duration.
      const F32 transitionDuration = transitionData.duration;
      if (transitionData.pos < 0.0f || transitionData.pos >= 1.0f)
      {
         // Below 0, time ran back past the transition's start, so the thread returns to the
         // sequence it left.
         const bool backward = transitionData.pos < 0.0f;
         owner->clearTransition(this);
         if (backward)
            owner->setSequence(this, transitionData.oldSequence, transitionData.oldPos);
      }
      // Converts a fraction of the transition into one of the sequence: 0.5 of a 0.2 transition is
      // 0.05 of a sequence lasting 2. A target scale of 0 holds the sequence still.
      delta = sequence->duration > 0.0f
                 ? delta * transitionData.targetScale * transitionDuration / sequence->duration
                 : 0.0f;
   }

   const F32 before = pos;
   S32 turns = 0;
   F32 after = pos + delta;
   if (sequence->isCyclic())
   {
      // Rounding down also covers reverse play: from 0.1, a delta of -0.3 gives -0.2, which is
      // turn -1 and position 0.8.
      const F32 whole = std::floor(after);
      // A sequence whose duration (read from a file) is next to nothing turns more times in one
      // step than a count holds, or infinitely often: the count saturates and the position
      // starts over.
      if (!std::isfinite(whole))
      {
         turns = 0;
         after = 0.0f;
      }
      else
      {
         turns = whole >= 2147483648.0f ? S32_MAX : (whole < -2147483648.0f ? S32_MIN : S32(whole));
         after -= whole;
         // Subtracting -1 from a tiny negative value can round to exactly 1, which belongs to the
         // next turn.
         if (!(after >= 0.0f && after < 1.0f))
            after = 0.0f;
      }
   }
   else
      after = after > 0.0f ? (after > 1.0f ? 1.0f : after) : 0.0f;
   pos = after;
   if (makePath)
   {
      lastPos = before;
      newPos = after;
      loops = turns;
      animateTriggers();
   }
   selectKeyframes(pos, *sequence, &keyNum1, &keyNum2, &keyPos);
}

void TSThread::animateTriggers()
{
   if (!sequence->numTriggers)
      return;
   switch (loops)
   {
      case 0:
         processTriggers(lastPos, newPos);
         break;
      case -1:
         processTriggers(lastPos, 0.0f);
         processTriggers(1.0f, newPos);
         break;
      case 1:
         processTriggers(lastPos, 1.0f);
         processTriggers(0.0f, newPos);
         break;
      // After several turns only the last full cycle up to newPos is replayed: 3 turns ending at
      // 0.25 run 0.25 to 1, then 0 to 0.25.
      default:
         if (loops < -1)
         {
            processTriggers(newPos, 0.0f);
            processTriggers(1.0f, newPos);
         }
         else
         {
            processTriggers(newPos, 1.0f);
            processTriggers(0.0f, newPos);
         }
         break;
   }
}

void TSThread::processTriggers(F32 from, F32 to)
{
   const TSShape* shape = owner->getShape();
   const S32 first = sequence->firstTrigger;
   const S32 count = sequence->numTriggers;
   const TSShape::Trigger* triggers = shape->triggers.data() + first;
   // Both counts rely on triggers sorted by position. For triggers at 0.2, 0.5 and 0.8, going from
   // 0.3 to 0.8 gives j = 1 and k = 2: only 0.5 fires, and 0.8 waits for the next step.
   S32 j = 0, k = 0;
   while (j < count && triggers[j].pos < from)
      j++;
   while (k < count && triggers[k].pos < to)
      k++;
   if (k < j)
   {
      // Passed backward: a trigger may set the opposite state.
      for (S32 i = j - 1; i >= k; i--)
      {
         const U32 state = triggers[i].state;
         const bool on = ((state & TSShape::Trigger::StateOn) != 0) != ((state & TSShape::Trigger::InvertOnReverse) != 0);
         owner->setTriggerStateBit(state & TSShape::Trigger::StateMask, on);
      }
   }
   else
      for (S32 i = j; i < k; i++)
      {
         const U32 state = triggers[i].state;
         owner->setTriggerStateBit(state & TSShape::Trigger::StateMask, (state & TSShape::Trigger::StateOn) != 0);
      }
}
