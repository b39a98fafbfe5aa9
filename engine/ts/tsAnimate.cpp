// Turning threads into the pose: node transforms, object visibility and frames, decal and
// image-file-list frames, each only when its dirty bit says so; thread order, transitions and
// trigger bits.

#include "ts/tsMesh.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include "ts/tsTransform.h"

#include <algorithm>
#include <cmath>

namespace
{
   /// The pose being built, per node; shared by every instance and used inside one call only.
   struct NodeWork
   {
      // Entries are indexed by node number over the whole shape, so each sub-shape fills just its
      // own range and one instance's ranges sit side by side.
      std::vector<QuatF> rotations;
      std::vector<Point3F> translations;
      std::vector<F32> uniformScales;
      std::vector<Point3F> scaleFactors;
      std::vector<QuatF> scaleRotations;
      // The thread that claimed the node's rotation, translation or scale, or null while it is at
      // rest; a set entry shuts out later threads in the list.
      std::vector<TSThread*> rotationThread, translationThread, scaleThread;

      void resize(size_t n)
      {
         rotations.resize(n);
         translations.resize(n);
         uniformScales.resize(n);
         scaleFactors.resize(n);
         scaleRotations.resize(n);
         rotationThread.resize(n);
         translationThread.resize(n);
         scaleThread.resize(n);
      }
   } gWork;

   Point3F lerp(const Point3F& a, const Point3F& b, F32 t) { return a + (b - a) * t; }

   /// The scale kind of the shape: what every sequence's scale is converted to.
   U32 shapeScaleKind(const TSShape& shape)
   {
      // A shape whose flags hold several kinds gets the most general one, and a shape with no
      // scale flag gets UniformScale.
      const U32 flags = shape.flags & TSShape::AnyScale;
      if (flags & TSShape::ArbitraryScale)
         return TSShape::ArbitraryScale;
      if (flags & TSShape::AlignedScale)
         return TSShape::AlignedScale;
      return TSShape::UniformScale;
   }

   /// A sequence's scale of member r at the thread's key frames, as factors and a rotation.
   void threadScale(const TSShape& shape, const TSThread& thread, S32 r, Point3F* factors, QuatF* rotation)
   {
      const TSShape::Sequence& seq = *thread.sequence;
      // Keys are stored member after member, numKeyframes to each: with baseScale 10, 5 keyframes,
      // r 2 and keyNum1 3, the index is 10 + 2 * 5 + 3 = 23.
      const S32 k1 = seq.baseScale + r * seq.numKeyframes + thread.keyNum1;
      const S32 k2 = seq.baseScale + r * seq.numKeyframes + thread.keyNum2;
      *rotation = QuatF();
      if (seq.animatesArbitraryScale())
      {
         *rotation = quatInterpolate(shape.nodeArbitraryScaleRots[size_t(k1)].getQuatF(),
                                     shape.nodeArbitraryScaleRots[size_t(k2)].getQuatF(), thread.keyPos);
         *factors = lerp(shape.nodeArbitraryScaleFactors[size_t(k1)], shape.nodeArbitraryScaleFactors[size_t(k2)],
                         thread.keyPos);
      }
      else if (seq.animatesAlignedScale())
         *factors = lerp(shape.nodeAlignedScales[size_t(k1)], shape.nodeAlignedScales[size_t(k2)], thread.keyPos);
      else if (seq.animatesUniformScale())
      {
         const F32 s = shape.nodeUniformScales[size_t(k1)] +
                       (shape.nodeUniformScales[size_t(k2)] - shape.nodeUniformScales[size_t(k1)]) * thread.keyPos;
         *factors = Point3F(s, s, s);
      }
      else
         *factors = Point3F(1, 1, 1);
   }

   /// R x diag(factors) x R inverted.
   MatrixF scaleMatrix(const Point3F& factors, const QuatF& rotation)
   {
      MatrixF r;
      rotation.toMatrix(&r);
      MatrixF scaled = r;
      scaled.scale(factors);
      MatrixF inverse = r;
      // The inverse of a rotation matrix is its transpose.
      inverse.transpose();
      MatrixF result;
      result.mul(scaled, inverse);
      return result;
   }
}

// ---- threads -------------------------------------------------------------------------------------

TSThread* TSShapeInstance::addThread()
{
   // A shape without sequences gets no thread, because the animate methods dereference a listed
   // thread's sequence unchecked.
   if (!mShape || mShape->sequences.empty())
      return nullptr;
   TSThread* thread = new TSThread(this);
   mThreadList.push_back(thread);
   thread->setSequence(0, 0.0f);
   setDirty(AllDirtyMask);
   checkScaleCurrentlyAnimated();
   return thread;
}

void TSShapeInstance::destroyThread(TSThread* thread)
{
   if (!thread)
      return;
   // The pointer is looked up before it is dereferenced, so a thread that is not in this
   // instance's list is ignored.
   auto found = std::find(mThreadList.begin(), mThreadList.end(), thread);
   if (found == mThreadList.end())
      return;
   // Must run while the thread is alive: it takes the pointer out of mTransitionThreads, where it
   // would otherwise dangle, and rebuilds the node sets without it.
   clearTransition(thread);
   mThreadList.erase(found);
   delete thread;
   setDirty(AllDirtyMask);
   checkScaleCurrentlyAnimated();
}

void TSShapeInstance::setSequence(TSThread* thread, S32 sequence, F32 pos)
{
   if (!thread)
      return;
   // Running transitions restart at the end of this method from whatever gWork holds. Other
   // instances write to gWork too, so this pose is rebuilt there first, while the thread still
   // plays its old sequence.
   if (!mTransitionThreads.empty())
      animateNodeSubtrees(true);
   thread->setSequence(sequence, pos);
   setDirty(AllDirtyMask);
   checkScaleCurrentlyAnimated();
   updateTransitionNodeTransforms();
}

void TSShapeInstance::transitionToSequence(TSThread* thread, S32 sequence, F32 pos, F32 duration, bool continuePlay)
{
   if (!thread)
      return;
   // A transition of no length is a switch.
   if (!(duration > 0.0f) || !std::isfinite(duration))
   {
      // Zero, negative, NaN and infinite durations come here; the negated comparison is what
      // catches NaN.
      setSequence(thread, sequence, pos);
      return;
   }
   // Puts the pose before the switch into gWork, which updateTransitionNodeTransforms then saves
   // as the start of the blend. Once the thread has changed sequence, that pose can no longer be
   // computed.
   animateNodeSubtrees(true);
   thread->transitionToSequence(sequence, pos, duration, continuePlay);
   setDirty(AllDirtyMask);
   checkScaleCurrentlyAnimated();
   // Nodes of the old sequence count as well as those of the new one, so a node that only the old
   // one moved eases to its rest pose, or to another thread's, instead of jumping.
   mTransitionRotationNodes.overlap(thread->transitionData.oldRotationNodes);
   mTransitionRotationNodes.overlap(thread->sequence->rotationMatters);
   mTransitionTranslationNodes.overlap(thread->transitionData.oldTranslationNodes);
   mTransitionTranslationNodes.overlap(thread->sequence->translationMatters);
   mTransitionScaleNodes.overlap(thread->transitionData.oldScaleNodes);
   mTransitionScaleNodes.overlap(thread->sequence->scaleMatters);
   if (std::find(mTransitionThreads.begin(), mTransitionThreads.end(), thread) == mTransitionThreads.end())
      mTransitionThreads.push_back(thread);
   updateTransitionNodeTransforms();
}

void TSShapeInstance::setTimeScale(TSThread* thread, F32 scale)
{
   if (thread && std::isfinite(scale))
      thread->timeScale = scale;
}

void TSShapeInstance::advanceTime(F32 delta, TSThread* thread)
{
   if (thread)
      thread->advanceTime(delta);
}

void TSShapeInstance::clearTransition(TSThread* thread)
{
   if (!thread || !thread->transitionData.inTransition)
      return;
   // The other transitions are about to restart from gWork, so it must hold this instance's pose
   // with this thread still blended in. When this is the only transition, nothing restarts and the
   // work is skipped.
   if (mTransitionThreads.size() > 1)
      animateNodeSubtrees(true);
   thread->transitionData.inTransition = false;
   mTransitionThreads.erase(std::remove(mTransitionThreads.begin(), mTransitionThreads.end(), thread),
                            mTransitionThreads.end());
   // The sets are unions, and a node of this thread may belong to another transition too, so they
   // are rebuilt from the remaining threads instead of having its nodes taken out.
   mTransitionRotationNodes.clearAll();
   mTransitionTranslationNodes.clearAll();
   mTransitionScaleNodes.clearAll();
   for (TSThread* other : mTransitionThreads)
   {
      mTransitionRotationNodes.overlap(other->transitionData.oldRotationNodes);
      mTransitionRotationNodes.overlap(other->sequence->rotationMatters);
      mTransitionTranslationNodes.overlap(other->transitionData.oldTranslationNodes);
      mTransitionTranslationNodes.overlap(other->sequence->translationMatters);
      mTransitionScaleNodes.overlap(other->transitionData.oldScaleNodes);
      mTransitionScaleNodes.overlap(other->sequence->scaleMatters);
   }
   setDirty(ThreadDirty);
   updateTransitionNodeTransforms();
}

// Saves the pose in gWork as the point the transitions blend from. Callers run
// animateNodeSubtrees(true) first when transitions will remain, so that gWork holds this
// instance's pose. Blend sequences are absent from it because they go straight into
// mNodeTransforms.
void TSShapeInstance::updateTransitionNodeTransforms()
{
   if (mTransitionThreads.empty())
      return;
   const size_t count = size_t(mShape->nodes.count);
   mNodeReferenceRotations.resize(count);
   mNodeReferenceTranslations.resize(count);
   mNodeReferenceUniformScales.resize(count, 1.0f);
   mNodeReferenceScaleFactors.resize(count, Point3F(1, 1, 1));
   mNodeReferenceArbitraryScaleRots.resize(count);
   if (gWork.rotations.size() >= count)
      for (size_t i = 0; i < count; i++)
      {
         if (mTransitionRotationNodes.test(U32(i)))
            mNodeReferenceRotations[i].set(gWork.rotations[i]);
         if (mTransitionTranslationNodes.test(U32(i)))
            mNodeReferenceTranslations[i] = gWork.translations[i];
         if (mScaleCurrentlyAnimated && mTransitionScaleNodes.test(U32(i)))
         {
            mNodeReferenceUniformScales[i] = gWork.uniformScales[i];
            mNodeReferenceScaleFactors[i] = gWork.scaleFactors[i];
            mNodeReferenceArbitraryScaleRots[i].set(gWork.scaleRotations[i]);
         }
      }
   // Every running transition starts again from the pose just saved.
   for (TSThread* thread : mTransitionThreads)
   {
      // Only the unplayed part of the time is left: a transition of 2 seconds at pos 0.25 goes on
      // for 1.5 seconds from pos 0.
      thread->transitionData.duration *= 1.0f - thread->transitionData.pos;
      thread->transitionData.pos = 0.0f;
   }
}

// Blend threads count too. While the result is false, animateNodes leaves scale out of the pose,
// the transitions and the node matrices.
void TSShapeInstance::checkScaleCurrentlyAnimated()
{
   mScaleCurrentlyAnimated = false;
   for (TSThread* thread : mThreadList)
      if (thread->sequence && thread->sequence->animatesScale())
         mScaleCurrentlyAnimated = true;
}

// Marks all sub-shapes, because a thread may drive nodes and objects in more than one; each is
// cleaned separately when it is animated.
void TSShapeInstance::setDirty(U32 mask)
{
   for (U32& dirty : mDirtyFlags)
      dirty |= mask;
}

// List order is claim order: a node or object goes to the first thread that animates it. Ordinary
// sequences come before blends, then higher priority before lower, and the stable sort keeps
// threads of equal rank in the order they had.
void TSShapeInstance::sortThreads()
{
   auto before = [](const TSThread* a, const TSThread* b) {
      const bool blendA = a->sequence->isBlend(), blendB = b->sequence->isBlend();
      if (blendA != blendB)
         return !blendA;
      return a->priority > b->priority;
   };
   std::stable_sort(mThreadList.begin(), mThreadList.end(), before);
   std::stable_sort(mTransitionThreads.begin(), mTransitionThreads.end(), before);
}

// Takes a bit mask, not a number as getTriggerState does: trigger 3 is mask 4 here.
void TSShapeInstance::setTriggerStateBit(U32 mask, bool on)
{
   if (on)
      mTriggerStates |= mask;
   else
      mTriggerStates &= ~mask;
}

// Triggers are numbered from 1, so number 3 reads bit 1 << 2. With clear set the bit is consumed,
// and a second call returns false until it is set again. Numbers outside 1 to 32 return false,
// which also keeps the shift within the width of the word.
bool TSShapeInstance::getTriggerState(U32 number, bool clear)
{
   if (number < 1 || number > 32)
      return false;
   const U32 bit = 1u << (number - 1);
   const bool state = (mTriggerStates & bit) != 0;
   if (clear)
      mTriggerStates &= ~bit;
   return state;
}

// ---- animating ---------------------------------------------------------------------------------

void TSShapeInstance::animate(S32 detail)
{
   if (!mShape || detail < 0 || detail >= mShape->details.count)
      return;
   const S32 subShape = mShape->details[detail].subShapeNum;
   if (subShape < 0)
      return;
   const U32 dirty = mDirtyFlags[size_t(subShape)];
   // Sorting comes first because the steps below let the first thread in the list win.
   if (dirty & ThreadDirty)
      sortThreads();
   if (dirty & IflDirty)
      animateIfls();
   if (dirty & TransformDirty)
      animateNodes(subShape);
   if (dirty & VisDirty)
      animateVisibility(subShape);
   if (dirty & FrameDirty)
      animateFrame(subShape);
   if (dirty & MatFrameDirty)
      animateMatFrame(subShape);
   if (dirty & DecalDirty)
      animateDecals(subShape);
   mDirtyFlags[size_t(subShape)] = 0;
}

// Poses nodes only and leaves the other dirty bits for animate. With force, all sub-shapes are
// rebuilt, which leaves the whole instance's pose in gWork for updateTransitionNodeTransforms.
void TSShapeInstance::animateNodeSubtrees(bool force)
{
   if (force)
      setDirty(TransformDirty);
   for (size_t s = 0; s < mDirtyFlags.size(); s++)
      if (mDirtyFlags[s] & TransformDirty)
      {
         animateNodes(S32(s));
         mDirtyFlags[s] &= ~U32(TransformDirty);
      }
}

void TSShapeInstance::animateSubtrees(bool force)
{
   if (force)
      setDirty(AllDirtyMask);
   for (S32 d = 0; d < mShape->details.count; d++)
   {
      const S32 subShape = mShape->details[d].subShapeNum;
      // Details that share a sub-shape are animated once, since animate clears its flags the first
      // time.
      if (subShape >= 0 && mDirtyFlags[size_t(subShape)])
         animate(d);
   }
}

// Builds the pose in gWork, blends in the transitions, turns it into matrices, adds the blend
// sequences and finally chains children to parents. mNodeTransforms holds matrices relative to the
// parent until that last loop, so blends have to be applied before it.
void TSShapeInstance::animateNodes(S32 subShape)
{
   const TSShape& shape = *mShape;
   const S32 first = shape.subShapeFirstNode[subShape];
   const S32 end = first + shape.subShapeNumNodes[subShape];
   if (first >= end)
      return;
   if (gWork.rotations.size() < size_t(shape.nodes.count))
      gWork.resize(size_t(shape.nodes.count));
   const U32 scaleKind = shapeScaleKind(shape);

   // Everything starts at rest; threads in priority order then claim what they animate.
   for (S32 i = first; i < end; i++)
   {
      gWork.rotations[size_t(i)] = shape.defaultRotations[i].getQuatF();
      gWork.translations[size_t(i)] = shape.defaultTranslations[i];
      gWork.uniformScales[size_t(i)] = 1.0f;
      gWork.scaleFactors[size_t(i)] = Point3F(1, 1, 1);
      gWork.scaleRotations[size_t(i)] = QuatF();
      gWork.rotationThread[size_t(i)] = gWork.translationThread[size_t(i)] = gWork.scaleThread[size_t(i)] = nullptr;
   }

   for (TSThread* thread : mThreadList)
   {
      const TSShape::Sequence& seq = *thread->sequence;
      if (seq.isBlend())
         continue;
      const S32 keys = seq.numKeyframes;
      // r is the node's place in the sequence's set, not its number. It advances in the loop
      // header, so nodes skipped by continue still count and later key indexes stay right.
      S32 r = 0;
      for (U32 i = seq.rotationMatters.start(); i < TSIntegerSet::MaxSize; seq.rotationMatters.next(i), r++)
      {
         if (S32(i) < first)
            continue;
         // Members come in ascending order, so none after this one can lie in the range.
         if (S32(i) >= end)
            break;
         if (gWork.rotationThread[i])
            continue;
         const S32 base = seq.baseRotation + r * keys;
         gWork.rotations[i] = quatInterpolate(shape.nodeRotations[size_t(base + thread->keyNum1)].getQuatF(),
                                              shape.nodeRotations[size_t(base + thread->keyNum2)].getQuatF(),
                                              thread->keyPos);
         gWork.rotationThread[i] = thread;
      }
      // Rotation, translation and scale are claimed separately, so a node may take its rotation
      // from one thread and its translation from another.
      r = 0;
      for (U32 i = seq.translationMatters.start(); i < TSIntegerSet::MaxSize; seq.translationMatters.next(i), r++)
      {
         if (S32(i) < first)
            continue;
         if (S32(i) >= end)
            break;
         if (gWork.translationThread[i])
            continue;
         const S32 base = seq.baseTranslation + r * keys;
         gWork.translations[i] = lerp(shape.nodeTranslations[size_t(base + thread->keyNum1)],
                                      shape.nodeTranslations[size_t(base + thread->keyNum2)], thread->keyPos);
         gWork.translationThread[i] = thread;
      }
      if (mScaleCurrentlyAnimated && seq.animatesScale())
      {
         r = 0;
         for (U32 i = seq.scaleMatters.start(); i < TSIntegerSet::MaxSize; seq.scaleMatters.next(i), r++)
         {
            if (S32(i) < first)
               continue;
            if (S32(i) >= end)
               break;
            if (gWork.scaleThread[i])
               continue;
            threadScale(shape, *thread, r, &gWork.scaleFactors[i], &gWork.scaleRotations[i]);
            gWork.uniformScales[i] = gWork.scaleFactors[i].x;
            gWork.scaleThread[i] = thread;
         }
      }
   }

   // Transitions blend from the saved pose toward the new one.
   if (!mTransitionThreads.empty() && mNodeReferenceRotations.size() >= size_t(shape.nodes.count))
   {
      // Picks the thread whose progress weights the blend: the one that set the node if it is in
      // transition, otherwise the first transition thread whose old or new sequence touches the
      // node. The second case covers nodes that the new sequence leaves at rest. The sets are
      // passed as member pointers so that one lambda serves rotation, translation and scale.
      auto transitionFor = [&](TSThread* setter, U32 node, auto oldSet, auto newSet) -> TSThread* {
         if (setter && setter->transitionData.inTransition)
            return setter;
         for (TSThread* thread : mTransitionThreads)
            if ((thread->transitionData.*oldSet).test(node) || (thread->sequence->*newSet).test(node))
               return thread;
         return nullptr;
      };
      for (S32 i = first; i < end; i++)
      {
         const U32 node = U32(i);
         if (mTransitionRotationNodes.test(node))
            if (TSThread* t = transitionFor(gWork.rotationThread[node], node, &TSThread::Transition::oldRotationNodes,
                                            &TSShape::Sequence::rotationMatters))
               gWork.rotations[node] = quatInterpolate(mNodeReferenceRotations[node].getQuatF(), gWork.rotations[node],
                                                       t->transitionData.pos);
         // The weight runs from the saved pose at pos 0 to the new one at pos 1: going from x 4 to
         // x 8, a node stands at 5 when pos is 0.25.
         if (mTransitionTranslationNodes.test(node))
            if (TSThread* t = transitionFor(gWork.translationThread[node], node,
                                            &TSThread::Transition::oldTranslationNodes,
                                            &TSShape::Sequence::translationMatters))
               gWork.translations[node] =
                  lerp(mNodeReferenceTranslations[node], gWork.translations[node], t->transitionData.pos);
         if (mScaleCurrentlyAnimated && mTransitionScaleNodes.test(node))
            if (TSThread* t = transitionFor(gWork.scaleThread[node], node, &TSThread::Transition::oldScaleNodes,
                                            &TSShape::Sequence::scaleMatters))
            {
               gWork.scaleFactors[node] =
                  lerp(mNodeReferenceScaleFactors[node], gWork.scaleFactors[node], t->transitionData.pos);
               gWork.uniformScales[node] = gWork.scaleFactors[node].x;
               gWork.scaleRotations[node] = quatInterpolate(mNodeReferenceArbitraryScaleRots[node].getQuatF(),
                                                            gWork.scaleRotations[node], t->transitionData.pos);
            }
      }
   }

   for (S32 i = first; i < end; i++)
   {
      // Scale is multiplied on the right of the rotation, so it acts first, along the node's own
      // axes.
      MatrixF& transform = mNodeTransforms[size_t(i)];
      gWork.rotations[size_t(i)].toMatrix(&transform);
      transform.setPosition(gWork.translations[size_t(i)]);
      if (mScaleCurrentlyAnimated)
      {
         // Only an arbitrary scale carries a rotation for its axes; for the other kinds the
         // factors are enough.
         if (scaleKind == TSShape::ArbitraryScale)
            transform.mul(transform, scaleMatrix(gWork.scaleFactors[size_t(i)], gWork.scaleRotations[size_t(i)]));
         else
            transform.scale(gWork.scaleFactors[size_t(i)]);
      }
   }

   // Blend sequences multiply their motion on top, on the right.
   for (TSThread* thread : mThreadList)
   {
      const TSShape::Sequence& seq = *thread->sequence;
      if (!seq.isBlend() || thread->blendDisabled)
         continue;
      // Walking the union visits each node once, so its rotation, translation and scale go into a
      // single delta.
      TSIntegerSet members = seq.rotationMatters;
      members.overlap(seq.translationMatters);
      members.overlap(seq.scaleMatters);
      const S32 keys = seq.numKeyframes;
      // Three separate places, since the three sets may differ. With rotation on nodes 1 and 4 and
      // translation on 4 alone, node 4 is reached with r 1 and t 0.
      S32 r = 0, t = 0, s = 0;
      for (U32 i = members.start(); i < TSIntegerSet::MaxSize; members.next(i))
      {
         const bool rotates = seq.rotationMatters.test(i), moves = seq.translationMatters.test(i),
                    scales = seq.scaleMatters.test(i);
         if (S32(i) >= first && S32(i) < end)
         {
            MatrixF delta(true);
            if (rotates)
            {
               const S32 base = seq.baseRotation + r * keys;
               quatInterpolate(shape.nodeRotations[size_t(base + thread->keyNum1)].getQuatF(),
                               shape.nodeRotations[size_t(base + thread->keyNum2)].getQuatF(), thread->keyPos)
                  .toMatrix(&delta);
            }
            if (moves)
            {
               const S32 base = seq.baseTranslation + t * keys;
               delta.setPosition(lerp(shape.nodeTranslations[size_t(base + thread->keyNum1)],
                                      shape.nodeTranslations[size_t(base + thread->keyNum2)], thread->keyPos));
            }
            if (scales && seq.animatesScale())
            {
               Point3F factors;
               QuatF rotation;
               threadScale(shape, *thread, s, &factors, &rotation);
               if (seq.animatesArbitraryScale())
                  delta.mul(delta, scaleMatrix(factors, rotation));
               else
                  delta.scale(factors);
            }
            mNodeTransforms[i].mul(mNodeTransforms[i], delta);
         }
         // Each bool adds 0 or 1. This runs for nodes outside the sub-shape too, which keeps the
         // places in step with the stored keys.
         r += rotates;
         t += moves;
         s += scales;
      }
   }

   // Parents come before their children.
   for (S32 i = first; i < end; i++)
   {
      // A parent's matrix is already final when its child is reached, so one pass in index order
      // is enough. A negative parentIndex marks a root, whose matrix stays as it is.
      const S32 parent = shape.nodes[i].parentIndex;
      if (parent >= 0)
         mNodeTransforms[size_t(i)].mul(mNodeTransforms[size_t(parent)], mNodeTransforms[size_t(i)]);
   }
}

namespace
{
   /// Walks the objects a thread's sequence animates in one respect, within [first, end): calls
   /// apply(object, r) for each member of the set not yet claimed, r being the member's place in
   /// the union of the sequence's object sets.
   template <typename Apply>
   void forObjectStates(const TSShape::Sequence& seq, const TSIntegerSet& set, S32 first, S32 end,
                        std::vector<bool>& claimed, Apply apply)
   {
      // Object states are stored for the union of the three sets, so the place is counted there:
      // with visibility on object 2 alone and frames on 1 and 2, object 2 has r 1 for visibility
      // as well.
      TSIntegerSet all = seq.visMatters;
      all.overlap(seq.frameMatters);
      all.overlap(seq.matFrameMatters);
      S32 r = 0;
      for (U32 i = all.start(); i < TSIntegerSet::MaxSize; all.next(i), r++)
      {
         if (S32(i) < first || S32(i) >= end || !set.test(i) || claimed[size_t(S32(i) - first)])
            continue;
         claimed[size_t(S32(i) - first)] = true;
         apply(S32(i), r);
      }
   }
}

void TSShapeInstance::animateVisibility(S32 subShape)
{
   const TSShape& shape = *mShape;
   const S32 first = shape.subShapeFirstObject[subShape];
   const S32 end = first + shape.subShapeNumObjects[subShape];
   std::vector<bool> claimed(size_t(std::max(end - first, 0)), false);
   // Blend sequences are not skipped here; sorted last, they set only objects that no ordinary
   // sequence has claimed.
   for (TSThread* thread : mThreadList)
   {
      const TSShape::Sequence& seq = *thread->sequence;
      forObjectStates(seq, seq.visMatters, first, end, claimed, [&](S32 object, S32 r) {
         const S32 base = seq.baseObjectState + r * seq.numKeyframes;
         const F32 p = shape.objectStates[base + thread->keyNum1].vis;
         const F32 q = shape.objectStates[base + thread->keyNum2].vis;
         F32 vis;
         // A jump between fully shown and hidden switches halfway instead of fading. From 1 to 0
         // the square is 1, so keyPos 0.4 still gives 1; from 1 to 0.5 it is 0.25, and the same
         // keyPos gives 0.8.
         if ((p - q) * (p - q) > 0.99f)
            vis = thread->keyPos < 0.5f ? p : q;
         else
            vis = p * (1.0f - thread->keyPos) + q * thread->keyPos;
         mMeshObjects[size_t(object)].visible = vis;
      });
   }
   // The defaults are the entries of objectStates indexed directly by object number.
   for (S32 i = first; i < end; i++)
      if (!claimed[size_t(i - first)])
         mMeshObjects[size_t(i)].visible = shape.objectStates[i].vis;
}

namespace
{
   /// Mesh frames or material frames: the key frame nearer the thread's position, else the
   /// object's default.
   template <typename Objects>
   void animateObjectFrames(const TSShape& shape, const std::vector<TSThread*>& threads, S32 subShape,
                            TSIntegerSet TSShape::Sequence::*set, S32 TSShape::ObjectState::*state,
                            S32 TSShapeInstance::MeshObjectInstance::*frame, Objects& objects)
   {
      const S32 first = shape.subShapeFirstObject[subShape];
      const S32 end = first + shape.subShapeNumObjects[subShape];
      std::vector<bool> claimed(size_t(std::max(end - first, 0)), false);
      for (TSThread* thread : threads)
      {
         const TSShape::Sequence& seq = *thread->sequence;
         forObjectStates(seq, seq.*set, first, end, claimed, [&](S32 object, S32 r) {
            // Frame numbers are indexes, so one is picked rather than interpolated; a keyPos of
            // exactly 0.5 takes keyNum2.
            const S32 key = thread->keyPos < 0.5f ? thread->keyNum1 : thread->keyNum2;
            objects[size_t(object)].*frame = shape.objectStates[seq.baseObjectState + r * seq.numKeyframes + key].*state;
         });
      }
      for (S32 i = first; i < end; i++)
         if (!claimed[size_t(i - first)])
            objects[size_t(i)].*frame = shape.objectStates[i].*state;
   }
}

void TSShapeInstance::animateFrame(S32 subShape)
{
   animateObjectFrames(*mShape, mThreadList, subShape, &TSShape::Sequence::frameMatters,
                       &TSShape::ObjectState::frameIndex, &MeshObjectInstance::frame, mMeshObjects);
}

void TSShapeInstance::animateMatFrame(S32 subShape)
{
   animateObjectFrames(*mShape, mThreadList, subShape, &TSShape::Sequence::matFrameMatters,
                       &TSShape::ObjectState::matFrameIndex, &MeshObjectInstance::matFrame, mMeshObjects);
}

void TSShapeInstance::animateDecals(S32 subShape)
{
   const TSShape& shape = *mShape;
   const S32 first = shape.subShapeFirstDecal[subShape];
   const S32 end = first + shape.subShapeNumDecals[subShape];
   std::vector<bool> claimed(size_t(std::max(end - first, 0)), false);
   for (TSThread* thread : mThreadList)
   {
      const TSShape::Sequence& seq = *thread->sequence;
      S32 r = 0;
      // Decal keys are stored for decalMatters alone, so r counts within that set and no union is
      // needed.
      for (U32 i = seq.decalMatters.start(); i < TSIntegerSet::MaxSize; seq.decalMatters.next(i), r++)
      {
         if (S32(i) < first || S32(i) >= end || claimed[size_t(S32(i) - first)])
            continue;
         claimed[size_t(S32(i) - first)] = true;
         const S32 key = thread->keyPos < 0.5f ? thread->keyNum1 : thread->keyNum2;
         mDecalObjects[i].frame = shape.decalStates[seq.baseDecalState + r * seq.numKeyframes + key];
      }
   }
   for (S32 i = first; i < end; i++)
      if (!claimed[size_t(i - first)])
         mDecalObjects[size_t(i)].frame = shape.decalStates[i];
}

// Picks a frame for each image-file-list material from the first thread whose sequence drives it;
// a material without one shows frame 0. The result belongs to the instance and not to a sub-shape,
// which is why the dirty bit is cleared for all of them at the end.
void TSShapeInstance::animateIfls()
{
   const TSShape& shape = *mShape;
   for (size_t m = 0; m < mIflMaterialInstances.size(); m++)
   {
      IflMaterialInstance& instance = mIflMaterialInstances[m];
      const TSShape::IflMaterial& ifl = *instance.iflMaterial;
      instance.frame = 0;
      for (TSThread* thread : mThreadList)
      {
         if (!thread->sequence->iflMatters.test(U32(m)))
            continue;
         F32 t = thread->sequence->duration * thread->pos + thread->sequence->toolBegin;
         const bool hasFrames = ifl.numFrames > 0 && size_t(ifl.firstFrameOffTimeIndex + ifl.numFrames) <=
                                                        shape.iflFrameOffTimes.size();
         // The last frame's off time serves as the length of the loop. It is 0 when the frames run
         // past the table, which turns off the wrap below.
         const F32 last = hasFrames ? shape.iflFrameOffTimes[size_t(ifl.firstFrameOffTimeIndex + ifl.numFrames - 1)] : 0.0f;
         // With a loop length of 2, a time of 5 wraps to 5 - 2 * 2 = 1.
         if (last > 0.0f && last < t)
            t -= last * std::floor(t / last);
         S32 frame = 0;
         // Stops at the first frame whose off time is not before t: with off times 0.5, 1 and 2, a
         // time of 1 gives frame 1. The last frame needs no test, so the index stays in range.
         if (hasFrames)
            while (frame < ifl.numFrames - 1 && shape.iflFrameOffTimes[size_t(ifl.firstFrameOffTimeIndex + frame)] < t)
               frame++;
         instance.frame = frame;
         break;
      }
   }
   for (U32& dirty : mDirtyFlags)
      dirty &= ~U32(IflDirty);
}
