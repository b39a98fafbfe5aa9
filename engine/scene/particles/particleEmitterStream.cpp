// The emitter's "2DPE" stream: its graphs by name, the selected graph, its settings, what its
// particles show, and its live particles. Versions 1 (deprecated; no blending, no collision
// status) and 2 (no collision status) are read; version 3 is written.
//
// Live particles are written oldest first as 33 floats, four colour bytes and, while the emitter
// shows an animation, the particle's own controller stream. The count is bounded by the bytes the
// stream still holds before a single node is taken from the pool.
//
// A load reads everything into scratch storage and applies it only once the whole stream has
// read: an emitter never keeps half a file. Values no setter can store are refused with the
// stream: an emitter type or orientation outside its table has no particle placement, and a
// blend factor outside its table no meaning to OpenGL.

#include "scene/imagemaps/animationController.h"
#include "scene/blending.h"
#include "scene/particles/particleEmitter.h"

#include <cmath>
#include <utility>
#include <vector>

// Turns an emitter into its versioned stream and back. Loading fills a Body from the stream,
// checks it, and only then lets apply change the emitter, so each refusal comes while the emitter
// is untouched. Saving walks the emitter's members directly, in the order the reader expects. The
// two sides share eachValue for particle fields, but the rest of the order is spelled out in both,
// so a change to one must be matched in the other. The version table at the end ties these
// functions to loadStream and saveStream.
struct z2dParticleEmitterStream
{
   /// The stored values of one live particle.
   struct Particle
   {
      // Filled in eachValue's order: 7 values up to the rotation, 8 for the corners, 4 for
      // renderMatrix and 14 from lastSize on, 33 in all. A new field changes this size,
      // MinParticleBytes and the stream format together.
      F32 values[33] = {};
      ColorI colour;
      // Filled only when the body's usingAnimation is set; otherwise the record has no such part.
      z2dAnimationController::StreamState animation;
   };
   /// The smallest record a stream can hold: 33 floats and four colour bytes.
   static constexpr U32 MinParticleBytes = 33 * 4 + 4;

   /// The body, in stream order.
   struct Body
   {
      // Each pair holds a graph inside the emitter and the loaded copy meant for it. The pointers
      // are borrowed, so the emitter's set of graphs must not change between read and apply.
      std::vector<std::pair<z2dGraphField*, z2dGraphField>> graphs;
      bool selected = false;
      // A string is stored behind a single length byte, so 255 characters and the terminator fit
      // in 256.
      char selectedName[256] = "";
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
      // Stored by position. The indexes used in apply and the list in writeVersion3 must keep the
      // same order, or settings swap places without any read failing.
      bool flags[7] = {};
      bool blendingEnabled = true;
      S32 srcBlendFactor = 0;
      S32 dstBlendFactor = 0;
      bool collisionStatus = true;
      bool usingAnimation = false;
      z2dAnimationController::StreamState animation;
      char animationName[256] = "";
      char imageMapName[256] = "";
      S32 imageMapFrame = 0;
      std::vector<Particle> particles;
   };

   /// The node's fields in record order.
   template <class Node, class Visit>
   static void eachValue(Node& node, Visit visit)
   {
      // This sequence is the file format: the writer emits the fields in this order and apply
      // fills them back by position. Moving a line would make existing files load values into the
      // wrong fields.
      visit(node.lifetime);
      visit(node.age);
      visit(node.position.x);
      visit(node.position.y);
      visit(node.velocity.x);
      visit(node.velocity.y);
      visit(node.rotation);
      for (auto& corner : node.worldCorners)
      {
         visit(corner.x);
         visit(corner.y);
      }
      for (auto& m : node.renderMatrix)
         visit(m);
      visit(node.lastSize.x);
      visit(node.lastSize.y);
      visit(node.size.x);
      visit(node.size.y);
      visit(node.speed);
      visit(node.spin);
      visit(node.fixedForce);
      visit(node.randomMotion);
      visit(node.baseSizeX);
      visit(node.baseSizeY);
      visit(node.baseSpeed);
      visit(node.baseSpin);
      visit(node.baseFixedForce);
      visit(node.baseRandomMotion);
   }

   // Relies on the reader staying failed once a read has failed: long runs of reads go unchecked,
   // and ok() is tested only where a value is about to steer a branch, a loop or an allocation.
   static bool read(z2dParticleEmitter& emitter, z2dStreamReader& in, S32 version)
   {
      Body body;
      // Each graph entry takes at least its name's length byte and a graph header.
      U32 graphCount = 0;
      // Nine bytes is one for the name length plus eight of graph header, so 90 bytes left admit
      // at most 10 graphs. The product is taken in 64 bits because in 32 bits a count of 477218589
      // would wrap to 5 and pass.
      if (!in.read(graphCount).ok() || U64(graphCount) * 9 > in.bytesLeft())
         return false;
      for (U32 i = 0; i < graphCount; ++i)
      {
         char name[256];
         if (!in.readString(name).ok())
            return false;
         // Graphs are matched by name, not position. A name this emitter does not have refuses the
         // whole stream.
         z2dGraphField* target = emitter.mGraphs.find(name);
         if (!target)
            return false;
         // Loading goes into a copy, so the emitter's own graph is intact if this or a later part
         // of the stream fails.
         z2dGraphField graph = *target;
         if (!graph.loadStream(in.stream()))
            return false;
         // If a name occurs twice, both entries point at the same graph and the later one wins in
         // apply.
         body.graphs.emplace_back(target, graph);
      }
      // The name follows only when the flag is true, as writeVersion3 writes it; reading it
      // regardless would shift everything after it.
      if (in.read(body.selected).ok() && body.selected)
         in.readString(body.selectedName);
      in.readString(body.emitterName);
      for (Point2F& corner : body.quadCorners)
         in.read(corner);
      in.read(body.emissionAccumulator).read(body.emissionPaused).read(body.fixedAspect);
      in.read(body.fixedForceDirection).read(body.fixedForceAngle).read(body.orientation);
      in.read(body.alignAngleOffset).read(body.alignKeepAligned).read(body.randomAngleOffset);
      in.read(body.randomArc).read(body.fixedAngleOffset).read(body.emitterType).read(body.pivotPoint);
      for (bool& flag : body.flags)
         in.read(flag);
      // The paused flag is in the stream twice, here and after the accumulator. Both must be
      // consumed to stay in step, and this later one is the value kept.
      in.read(body.emissionPaused);
      // Older versions keep the blending and collision status the emitter has.
      body.blendingEnabled = emitter.mBlendingEnabled;
      body.srcBlendFactor = emitter.mSrcBlendFactor;
      body.dstBlendFactor = emitter.mDstBlendFactor;
      body.collisionStatus = emitter.mEmitterCollisionStatus;
      // Version 1 goes straight on to the animation flag, version 2 has these three blending
      // values first, and version 3 adds the collision status after them.
      if (version >= 2)
         in.read(body.blendingEnabled).read(body.srcBlendFactor).read(body.dstBlendFactor);
      if (version >= 3)
         in.read(body.collisionStatus);
      // Covers the unchecked reads since the graphs as well, before the flag chooses which layout
      // follows.
      if (!in.read(body.usingAnimation).ok())
         return false;
      if (body.usingAnimation)
      {
         // Reads into a plain state; the emitter's controller changes only in apply.
         if (!z2dAnimationController::readStream(in.stream(), body.animation, {}))
            return false;
         in.readString(body.animationName);
      }
      else
         in.readString(body.imageMapName).read(body.imageMapFrame);
      U32 particleCount = 0;
      // A record takes at least 136 bytes, so with 300 left a count of 2 passes (272) and 3 does
      // not (408). The second limit matches createParticle, which gives no node beyond
      // MaxLiveParticles. Both come before the resize, so a false count cannot force a large
      // allocation.
      if (!in.read(particleCount).ok() || U64(particleCount) * MinParticleBytes > in.bytesLeft() ||
          particleCount > z2dParticleEmitter::MaxLiveParticles)
         return false;
      body.particles.resize(particleCount);
      for (Particle& particle : body.particles)
      {
         for (F32& value : particle.values)
            in.read(value);
         in.read(particle.colour.red).read(particle.colour.green).read(particle.colour.blue).read(particle.colour.alpha);
         // Checked for each particle, so a short stream stops before its animation part is tried.
         // With no particles, the check on the count has already covered every earlier read.
         if (!in.ok())
            return false;
         if (body.usingAnimation && !z2dAnimationController::readStream(in.stream(), particle.animation, {}))
            return false;
      }
      // An accumulator no tick could have left (negative or not finite) is read as empty.
      if (!std::isfinite(body.emissionAccumulator) || body.emissionAccumulator < 0.0f)
         body.emissionAccumulator = 0.0f;

      // The last point of refusal: apply stores these numbers straight into the members, past any
      // setter. For version 1 the factors tested are the emitter's own, copied above.
      if (!z2dParticleEmitter::isEmitterType(body.emitterType) || !z2dParticleEmitter::isOrientation(body.orientation) ||
          !z2dBlendFactors::isSource(body.srcBlendFactor) || !z2dBlendFactors::isDestination(body.dstBlendFactor))
         return false;
      apply(emitter, body);
      return true;
   }

   // Has no failure result, so whatever can refuse a stream belongs in read. Settings go in before
   // particles, because createParticle configures each new node from the emitter.
   static void apply(z2dParticleEmitter& emitter, const Body& body)
   {
      // Returns the old particles to the free list, where the loaded ones can pick their nodes up
      // again.
      emitter.clearParticles();
      for (const auto& [target, graph] : body.graphs)
         *target = graph;
      // The else branch matters: without it a graph selected before the load would stay selected.
      if (body.selected)
         emitter.mGraphs.select(body.selectedName);
      else
         emitter.mGraphs.clearSelection();
      // The body's buffers end with read, so the member must point at the string table's copy. The
      // animation name below needs the same.
      emitter.mEmitterName = StringTable->insert(body.emitterName);
      for (int i = 0; i < 4; ++i)
         emitter.mQuadCorners[i] = body.quadCorners[i];
      emitter.mEmissionAccumulator = body.emissionAccumulator;
      emitter.mEmissionPaused = body.emissionPaused;
      emitter.mFixedAspect = body.fixedAspect;
      emitter.mFixedForceDirection = body.fixedForceDirection;
      emitter.mFixedForceAngle = body.fixedForceAngle;
      emitter.mParticleOrientationMode = body.orientation;
      emitter.mAlignAngleOffset = body.alignAngleOffset;
      emitter.mAlignKeepAligned = body.alignKeepAligned;
      emitter.mRandomAngleOffset = body.randomAngleOffset;
      emitter.mRandomArc = body.randomArc;
      emitter.mFixedAngleOffset = body.fixedAngleOffset;
      emitter.mEmitterType = body.emitterType;
      emitter.mPivotPoint = body.pivotPoint;
      emitter.mUseEffectEmission = body.flags[0];
      emitter.mLinkEmissionRotation = body.flags[1];
      emitter.mIntenseParticles = body.flags[2];
      emitter.mSingleParticle = body.flags[3];
      emitter.mAttachPositionToEmitter = body.flags[4];
      emitter.mAttachRotationToEmitter = body.flags[5];
      emitter.mFirstInFrontOrder = body.flags[6];
      emitter.mBlendingEnabled = body.blendingEnabled;
      emitter.mSrcBlendFactor = body.srcBlendFactor;
      emitter.mDstBlendFactor = body.dstBlendFactor;
      emitter.mEmitterCollisionStatus = body.collisionStatus;
      emitter.mUsingAnimation = body.usingAnimation;
      if (body.usingAnimation)
      {
         // The emitter's own controller is separate from the particles' controllers, which take
         // their states one by one below.
         emitter.mAnimationController.applyStream(body.animation);
         emitter.mAnimationName = StringTable->insert(body.animationName);
      }
      else if (!emitter.setImageMap(body.imageMapName, U32(body.imageMapFrame)))
      {
         // A missing image map has warned; the emitter shows no image.
         emitter.mImageMap.release();
         emitter.mImageMapName = "";
         emitter.mImageMapFrame = 0;
      }
      // Each particle is emitted as usual, then takes its stored values.
      for (const Particle& particle : body.particles)
      {
         // Null means the emitter has no effect or is full. Later calls would fail the same way,
         // so the loop ends and the nodes already made stay. Records run oldest first and
         // createParticle appends at the newest end, so the order survives.
         z2dParticleNode* node = emitter.createParticle();
         if (!node)
            break;
         const F32* value = particle.values;
         // Each visited field takes the next stored float, overwriting what createParticle gave
         // it. The pointer has no bound of its own; it stays inside the array because eachValue
         // visits 33 fields.
         eachValue(*node, [&](F32& field) { field = *value++; });
         node->colour = particle.colour.toColorF();
         if (body.usingAnimation)
            node->animationController.applyStream(particle.animation);
         // These three positions are not in the record. Left alone they would keep what
         // createParticle gave them and disagree with the loaded position.
         node->renderPosition = node->currentTickPosition = node->previousTickPosition = node->position;
      }
   }

   static bool readVersion1(z2dParticleEmitter& emitter, z2dStreamReader& in, const z2dStreamContext&)
   {
      // The version is fixed by the table row that names this function, and the context goes
      // unused. The next two differ only in the number.
      return read(emitter, in, 1);
   }
   static bool readVersion2(z2dParticleEmitter& emitter, z2dStreamReader& in, const z2dStreamContext&)
   {
      return read(emitter, in, 2);
   }
   static bool readVersion3(z2dParticleEmitter& emitter, z2dStreamReader& in, const z2dStreamContext&)
   {
      return read(emitter, in, 3);
   }

   // Must produce exactly what read consumes for version 3. The unnamed last parameter is the
   // serial number, which this body does not use.
   static bool writeVersion3(z2dParticleEmitter& emitter, z2dStreamWriter& out, U32 key, U32)
   {
      const std::vector<z2dGraphSelection>& graphs = emitter.mGraphs.list();
      out.write(U32(graphs.size()));
      // The name is written before the argument of require is evaluated, so a graph is saved only
      // if its name went out, and a graph that fails to save marks the writer as failed.
      for (const z2dGraphSelection& entry : graphs)
         out.writeString(entry.name).require(out.ok() && entry.graph->saveStream(out.stream(), key));
      const bool selected = emitter.mGraphs.selected() != nullptr;
      out.write(selected);
      if (selected)
         out.writeString(emitter.mGraphs.selectedName());
      out.writeString(emitter.mEmitterName);
      for (const Point2F& corner : emitter.mQuadCorners)
         out.write(corner);
      out.write(emitter.mEmissionAccumulator).write(emitter.mEmissionPaused).write(emitter.mFixedAspect);
      out.write(emitter.mFixedForceDirection).write(emitter.mFixedForceAngle).write(emitter.mParticleOrientationMode);
      out.write(emitter.mAlignAngleOffset).write(emitter.mAlignKeepAligned).write(emitter.mRandomAngleOffset);
      out.write(emitter.mRandomArc).write(emitter.mFixedAngleOffset).write(emitter.mEmitterType).write(emitter.mPivotPoint);
      // Same order as the flag indexes in apply: effect emission is 0, first-in-front is 6.
      for (bool flag : {emitter.mUseEffectEmission, emitter.mLinkEmissionRotation, emitter.mIntenseParticles,
                        emitter.mSingleParticle, emitter.mAttachPositionToEmitter, emitter.mAttachRotationToEmitter,
                        emitter.mFirstInFrontOrder})
         out.write(flag);
      // The second copy of the paused flag, which read keeps.
      out.write(emitter.mEmissionPaused).write(emitter.mBlendingEnabled).write(emitter.mSrcBlendFactor);
      out.write(emitter.mDstBlendFactor).write(emitter.mEmitterCollisionStatus).write(emitter.mUsingAnimation);
      if (emitter.mUsingAnimation)
      {
         out.require(out.ok() && emitter.mAnimationController.writeStream(out.stream()));
         out.writeString(emitter.mAnimationName);
      }
      else
         out.writeString(emitter.mImageMapName).write(S32(emitter.mImageMapFrame));
      // Must equal the number of nodes walked below, since the reader takes exactly this many
      // records. createParticle and freeParticle change the count and the list together.
      out.write(emitter.getActiveCount());
      for (z2dParticleNode* node = emitter.getOldestParticle(); node; node = node->next)
      {
         eachValue(*node, [&](F32& field) { out.write(field); });
         // Colours are floats on the node but bytes in the stream, so a channel comes back to the
         // nearest steps of 1/255: 0.5 returns as about 0.498 or 0.502.
         const ColorI colour = node->colour.toColorI();
         out.write(colour.red).write(colour.green).write(colour.blue).write(colour.alpha);
         if (emitter.mUsingAnimation)
            out.require(out.ok() && node->animationController.writeStream(out.stream()));
      }
      return out.ok();
   }
};

namespace
{
   const z2dStreamClass kEmitterStream{"z2dParticleEmitter", z2dParticleEmitter::StreamHeaderId};
   // Each row gives the version, whether it is deprecated, its reader and its writer. Only version
   // 3 has a writer; a newer format needs its own row and reader, with the old readers kept for
   // existing files.
   const z2dStreamVersion<z2dParticleEmitter> kEmitterVersions[] = {
      {1, true, z2dParticleEmitterStream::readVersion1, nullptr},
      {2, false, z2dParticleEmitterStream::readVersion2, nullptr},
      {3, false, z2dParticleEmitterStream::readVersion3, z2dParticleEmitterStream::writeVersion3},
   };
}

bool z2dParticleEmitter::loadStream(Stream& stream)
{
   // The empty braces are the stream context, which all three readers ignore.
   return z2dLoadVersionedStream(*this, kEmitterStream, kEmitterVersions, stream, {});
}

bool z2dParticleEmitter::saveStream(Stream& stream, U32 serialiseKey, U32 serialNumber)
{
   // A refused key writes nothing and still counts as success, so a caller that wants output needs
   // a key not yet claimed; saveEmitter takes a new one from the scene for each save.
   if (!mStreamKey.claim(serialiseKey))
      return true;
   return z2dSaveVersionedStream(*this, kEmitterStream, kEmitterVersions, stream, serialiseKey, serialNumber);
}
