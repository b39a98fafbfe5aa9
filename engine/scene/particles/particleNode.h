#pragma once
// z2dParticleNode: one live (or pooled) particle of an emitter. The emitter links the live ones
// oldest to newest through `next`; a pooled one waits on the free list through `next` too.
//
// Positions are world positions, or positions relative to the effect while the emitter attaches
// its particles to it. The quad is rotated and sized by renderMatrix, which is rebuilt only when
// the particle spins, changes size or keeps aligned with its motion.

#include "scene/imagemaps/animationController.h"
#include "core/color.h"
#include "math/mPoint2.h"

struct z2dParticleNode
{
   z2dParticleNode* next = nullptr;
   z2dParticleNode* prev = nullptr;
   /// Hit something in this tick's collision step: the position does not advance in this tick.
   bool collided = false;
   F32 lifetime = 0.0f;
   F32 age = 0.0f;
   Point2F position;
   /// Emission direction times emission force, changed by the forces; moves by velocity x speed.
   Point2F velocity;
   F32 rotation = 0.0f;
   Point2F worldCorners[4];
   /// m00, m01, m10, m11: a local point l maps to (m00 l.x + m01 l.y, m10 l.x + m11 l.y).
   F32 renderMatrix[4] = {1.0f, 0.0f, 0.0f, 1.0f};
   z2dAnimationController animationController;
   Point2F lastSize;
   Point2F size;
   F32 speed = 0.0f;
   F32 spin = 0.0f;
   F32 fixedForce = 0.0f;
   F32 randomMotion = 0.0f;
   F32 baseSizeX = 0.0f;
   F32 baseSizeY = 0.0f;
   F32 baseSpeed = 0.0f;
   F32 baseSpin = 0.0f;
   F32 baseFixedForce = 0.0f;
   F32 baseRandomMotion = 0.0f;
   ColorF colour;
   Point2F previousTickPosition;
   Point2F currentTickPosition;
   Point2F renderPosition;

   /// The quad matrix of a rotation in degrees and a size. A positive rotation turns the quad the
   /// other way from a scene object's positive rotation, as particle files expect.
   void setRenderMatrix(F32 rotationDegrees, const Point2F& quadSize);
   /// worldCorners = renderMatrix x quad corner + origin, corners 0 to 3.
   void placeCorners(const Point2F quadCorners[4], const Point2F& origin);
};

/// The pool's unit: nodes are allocated sixteen at a time and never one by one.
struct z2dParticleBlock
{
   static constexpr U32 Size = 16;
   z2dParticleNode nodes[Size];
};
