// The emitter's "2DPE" stream: its graphs by name, the selected graph, its settings, what its
// particles show, and its live particles. Versions 1 (deprecated; no blending, no collision
// status) and 2 (no collision status) are read; version 3 is written.
//
// A load reads everything into scratch storage and applies it only once the whole stream has
// read: an emitter never keeps half a file.

#include "Z2D/z2dAnimationStream.h"
#include "Z2D/z2dBlending.h"
#include "Z2D/z2dParticleEmitter.h"
#include "Z2D/z2dStreamLimits.h"
#include "console/console.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
   /// The settings of the body, in stream order.
   struct EmitterBody
   {
      InternedString selectedGraph = nullptr;
      // A length is one byte, so 255 characters and the terminator are the most readWholeString
      // puts here; the other name buffers are sized alike.
      char emitterName[256] = "";
      Point2F quadCorners[4];
      F32 emissionAccumulator = 0.0f;
      bool emissionPaused = false;
      bool fixedAspect = true;
      Point2F fixedForceDirection;
      F32 fixedForceAngle = 0.0f;
      S32 orientation = 0;
      F32 alignAngleOffset = 0.0f;
      bool alignKeepAligned = false;
      F32 randomAngleOffset = 0.0f;
      F32 randomArc = 0.0f;
      F32 fixedAngleOffset = 0.0f;
      S32 emitterType = 0;
      Point2F pivotPoint;
      bool flags[7] = {};
      bool blendingEnabled = true;
      S32 srcBlendFactor = 0;
      S32 dstBlendFactor = 0;
      bool collisionStatus = true;
      bool usingAnimation = false;
      z2dAnimationStream::State animation;
      char animationName[256] = "";
      char imageMapName[256] = "";
      S32 imageMapFrame = 0;
   };

   bool readPoint(Stream& stream, Point2F& point) { return stream.read(&point.x) && stream.read(&point.y); }
   bool writePoint(Stream& stream, const Point2F& point) { return stream.write(point.x) && stream.write(point.y); }

   // False as soon as one value is NaN or infinite, either of which would carry on through later
   // arithmetic; an empty list passes.
   bool finite(std::initializer_list<F32> values)
   {
      for (F32 value : values)
         if (!std::isfinite(value))
            return false;
      return true;
   }
}

// Reads header, graphs, body and particle count in the order saveStream writes them, then checks,
// then applies. A false return leaves the emitter's settings and graphs as they were, while the
// stream stays wherever reading stopped, so the caller cannot carry on reading from it.
bool z2dParticleEmitter::loadStream(Stream& stream)
{
   S32 id = 0;
   S32 version = 0;
   if (!stream.read(&id) || !stream.read(&version))
      return false;
   if (id != StreamId)
   {
      Con::warn("z2dParticleEmitter::loadStream() - Invalid Stream Header ID!");
      return false;
   }
   // Version 0 and CurrentVersion + 1 both end here: the body's layout depends on the version, so
   // an unknown one cannot be read even in part.
   if (version < 1 || version > CurrentVersion)
   {
      Con::warn("z2dParticleEmitter::loadStream() - Could not find handler for Version %d!", version);
      return false;
   }
   if (version == 1 && Con::getBoolVariable("$pref::Z2D::warnFileDeprecated"))
      Con::warn("z2dParticleEmitter::loadStream() - Loading Deprecated Version %d! (Save as higher version!)", version);

   // The graphs: each named one of this emitter's and read whole into a scratch copy. A graph
   // entry takes at least its name's length byte and a graph header.
   U32 graphCount = 0;
   // Checked before any entry is read: with 90 bytes left, 10 graphs of 9 bytes pass and 11 fail.
   // A stream that cannot tell its position passes here and fails later, at its first missing
   // entry.
   if (!stream.read(&graphCount) || !z2dStreamLimits::countFits(stream, graphCount, 1 + 8))
      return false;
   // Pairs each live graph with its scratch copy, in stream order. The pointers stay good until
   // the copies are applied because nothing in between adds or removes a graph.
   std::vector<std::pair<z2dGraphField*, z2dGraphField>> graphs;
   for (U32 i = 0; i < graphCount; ++i)
   {
      char name[256];
      if (!z2dStreamLimits::readWholeString(stream, name))
         return false;
      z2dGraphField* target = mGraphs.find(name);
      if (!target)
         return false;
      // Starting from the live graph rather than an empty one lets anything its loadStream does
      // not set come back unchanged when the copy is applied.
      z2dGraphField graph = *target;
      if (!graph.loadStream(stream))
         return false;
      graphs.emplace_back(target, graph);
   }

   EmitterBody body;
   bool selected = false;
   char selectedName[256] = "";
   // The name follows just when the flag is true, as saveStream writes it; reading one regardless
   // would take the emitter's name for the graph's.
   if (!stream.read(&selected) || (selected && !z2dStreamLimits::readWholeString(stream, selectedName)))
      return false;
   if (!z2dStreamLimits::readWholeString(stream, body.emitterName))
      return false;
   // After the first failed read, ok stays false and && skips the remaining reads, so one test
   // further down covers them all.
   bool ok = true;
   for (Point2F& corner : body.quadCorners)
      ok = ok && readPoint(stream, corner);
   // These values carry no tags: the sequence and each field's width must match the write chain in
   // saveStream, or the values after a mismatch shift.
   ok = ok && stream.read(&body.emissionAccumulator) && stream.read(&body.emissionPaused) &&
        stream.read(&body.fixedAspect) && readPoint(stream, body.fixedForceDirection) &&
        stream.read(&body.fixedForceAngle) && stream.read(&body.orientation) && stream.read(&body.alignAngleOffset) &&
        stream.read(&body.alignKeepAligned) && stream.read(&body.randomAngleOffset) && stream.read(&body.randomArc) &&
        stream.read(&body.fixedAngleOffset) && stream.read(&body.emitterType) && readPoint(stream, body.pivotPoint);
   for (bool& flag : body.flags)
      ok = ok && stream.read(&flag);
   // The pause state is in the stream twice, before and after the flags; this second copy is the
   // one that ends up in the emitter.
   bool pausedAgain = false;
   ok = ok && stream.read(&pausedAgain);
   // Fields an older version lacks keep the emitter's present values: version 1 leaves these four
   // as they are, version 2 replaces the first three, version 3 all four. They are set before the
   // reads so that the checks and the apply step below need not know the version.
   body.blendingEnabled = mBlendingEnabled;
   body.srcBlendFactor = mSrcBlendFactor;
   body.dstBlendFactor = mDstBlendFactor;
   body.collisionStatus = mEmitterCollisionStatus;
   if (version >= 2)
      ok = ok && stream.read(&body.blendingEnabled) && stream.read(&body.srcBlendFactor) && stream.read(&body.dstBlendFactor);
   if (version >= 3)
      ok = ok && stream.read(&body.collisionStatus);
   ok = ok && stream.read(&body.usingAnimation);
   // The next step branches on usingAnimation, so a failed read has to stop here; the default of
   // false would otherwise send the reads down the image map path.
   if (!ok)
      return false;
   if (body.usingAnimation)
      ok = z2dAnimationStream::read(stream, body.animation) && z2dStreamLimits::readWholeString(stream, body.animationName);
   else
      ok = z2dStreamLimits::readWholeString(stream, body.imageMapName) && stream.read(&body.imageMapFrame);
   U32 particleCount = 0;
   ok = ok && stream.read(&particleCount);
   if (!ok)
      return false;

   // Values no setter can store would reach the particle code unchecked: unknown types and
   // orientations have no placement, blend factors outside the tables no meaning to OpenGL.
   if (!isEmitterType(body.emitterType) || !isOrientation(body.orientation) ||
       !z2dBlendFactors::isSource(body.srcBlendFactor) || !z2dBlendFactors::isDestination(body.dstBlendFactor))
      return false;
   if (!finite({body.emissionAccumulator, body.fixedForceDirection.x, body.fixedForceDirection.y, body.fixedForceAngle,
                body.alignAngleOffset, body.randomAngleOffset, body.randomArc, body.fixedAngleOffset, body.pivotPoint.x,
                body.pivotPoint.y}))
      return false;
   for (const Point2F& corner : body.quadCorners)
      if (!finite({corner.x, corner.y}))
         return false;
   // Live particles are not restored by this emitter: a stream that holds some is refused whole.
   if (particleCount != 0)
      return false;

   // Everything read: apply it.
   clearParticles();
   for (auto& [target, graph] : graphs)
      *target = graph;
   // Without the else branch, a graph selected before the load would stay selected though the
   // stream names none.
   if (selected)
      mGraphs.select(selectedName);
   else
      mGraphs.clearSelection();
   mEmitterName = StringTable->insert(body.emitterName);
   for (int i = 0; i < 4; ++i)
      mQuadCorners[i] = body.quadCorners[i];
   mEmissionAccumulator = body.emissionAccumulator;
   mEmissionPaused = body.emissionPaused;
   mFixedAspect = body.fixedAspect;
   mFixedForceDirection = body.fixedForceDirection;
   mFixedForceAngle = body.fixedForceAngle;
   mParticleOrientationMode = body.orientation;
   mAlignAngleOffset = body.alignAngleOffset;
   mAlignKeepAligned = body.alignKeepAligned;
   mRandomAngleOffset = body.randomAngleOffset;
   mRandomArc = body.randomArc;
   mFixedAngleOffset = body.fixedAngleOffset;
   mEmitterType = body.emitterType;
   mPivotPoint = body.pivotPoint;
   mUseEffectEmission = body.flags[0];
   mLinkEmissionRotation = body.flags[1];
   mIntenseParticles = body.flags[2];
   mSingleParticle = body.flags[3];
   mAttachPositionToEmitter = body.flags[4];
   mAttachRotationToEmitter = body.flags[5];
   mFirstInFrontOrder = body.flags[6];
   mEmissionPaused = pausedAgain;
   mBlendingEnabled = body.blendingEnabled;
   mSrcBlendFactor = body.srcBlendFactor;
   mDstBlendFactor = body.dstBlendFactor;
   mEmitterCollisionStatus = body.collisionStatus;
   mUsingAnimation = body.usingAnimation;
   if (body.usingAnimation)
   {
      z2dAnimationStream::apply(body.animation, mAnimationController);
      mAnimationName = StringTable->insert(body.animationName);
   }
   else
   {
      // A missing image map warns and leaves the emitter without an image.
      if (!setImageMap(body.imageMapName, U32(body.imageMapFrame)))
      {
         // Cleared together, so a later save writes an empty name with frame 0 and no reference to
         // an earlier image map stays behind; the load still succeeds.
         mImageMap.release();
         mImageMapName = "";
         mImageMapFrame = 0;
      }
   }
   return true;
}

// Writes the emitter once per serialiseKey: a second call with the same key writes nothing and
// returns true. A new save therefore needs a key different from the last one.
bool z2dParticleEmitter::saveStream(Stream& stream, S32 serialiseKey, U32 serialNumber)
{
   if (serialiseKey == mLastSerialiseKey)
      return true;
   mLastSerialiseKey = serialiseKey;
   if (!stream.write(StreamId) || !stream.write(CurrentVersion))
   {
      Con::warn("z2dParticleEmitter::saveStream() - Couldn't Save Stream Header/Version!");
      return false;
   }
   const std::vector<z2dGraphSelection>& graphs = mGraphs.list();
   bool ok = stream.write(U32(graphs.size()));
   for (const z2dGraphSelection& entry : graphs)
   {
      // Each graph writes whole with every save, under this save's key.
      ok = ok && z2dStreamLimits::writeWholeString(stream, entry.name) && entry.graph->saveStream(stream, serialiseKey);
   }
   const bool selected = mGraphs.selected() != nullptr;
   ok = ok && stream.write(selected) && (!selected || z2dStreamLimits::writeWholeString(stream, mGraphs.selectedName()));
   ok = ok && z2dStreamLimits::writeWholeString(stream, mEmitterName);
   for (const Point2F& corner : mQuadCorners)
      ok = ok && writePoint(stream, corner);
   ok = ok && stream.write(mEmissionAccumulator) && stream.write(mEmissionPaused) && stream.write(mFixedAspect) &&
        writePoint(stream, mFixedForceDirection) && stream.write(mFixedForceAngle) &&
        stream.write(mParticleOrientationMode) && stream.write(mAlignAngleOffset) && stream.write(mAlignKeepAligned) &&
        stream.write(mRandomAngleOffset) && stream.write(mRandomArc) && stream.write(mFixedAngleOffset) &&
        stream.write(mEmitterType) && writePoint(stream, mPivotPoint);
   // Same sequence as flags[0] to flags[6] in loadStream; a new flag has to go in at the same
   // place in both.
   for (bool flag : {mUseEffectEmission, mLinkEmissionRotation, mIntenseParticles, mSingleParticle,
                     mAttachPositionToEmitter, mAttachRotationToEmitter, mFirstInFrontOrder})
      ok = ok && stream.write(flag);
   ok = ok && stream.write(mEmissionPaused) && stream.write(mBlendingEnabled) && stream.write(mSrcBlendFactor) &&
        stream.write(mDstBlendFactor) && stream.write(mEmitterCollisionStatus) && stream.write(mUsingAnimation);
   // The branch must follow the flag just written, since loadStream picks what to read from it;
   // the frame is cast to S32, the type it is read as.
   if (mUsingAnimation)
      ok = ok && z2dAnimationStream::write(stream, mAnimationController) &&
           z2dStreamLimits::writeWholeString(stream, mAnimationName);
   else
      ok = ok && z2dStreamLimits::writeWholeString(stream, mImageMapName) && stream.write(S32(mImageMapFrame));
   // Particles are not written: the count stays 0.
   return ok && stream.write(U32(0));
}
