#pragma once
// z2dGraphField: a small keyed curve. Particle effects and emitters describe every quantity that
// changes over an effect's age or a particle's life (life, quantity, size, speed, spin, forces,
// emission, colour, visibility) as one of these and sample it whenever a particle is made or moved.
//
// A graph is an ordered list of (time, value) keys over the time range 0..maxTime, with a value
// range, a default value, a repeat count and a value scale. Once bounded it always holds a key at
// time 0, which can be revalued but never removed, so sampling never meets an empty graph.
//
// The repeat is stored as the script's repeat count plus one: the time is multiplied by it before
// the curve is read, so a repeat of n plays the curve n + 1 times over the range.
//
// A graph streams itself as "2DGF" inside the effect and emitter streams. Reading is all or
// nothing: keys must be finite with times inside the range, their count is bounded by the bytes
// the stream still holds, and a graph whose stream fails keeps the curve it had.

#include "scene/objectStream.h"
#include "core/stream.h"
#include "platform/types.h"

#include <vector>

class z2dGraphField
{
public:
   struct DataKey
   {
      F32 time;
      F32 value;
   };

   static constexpr U32 StreamHeaderId = z2dStreamId("2DGF");

   z2dGraphField() = default;
   virtual ~z2dGraphField() = default;

   /// The other graph takes the range, repeat and scale as stored, then every key of this one.
   virtual void copyTo(z2dGraphField* other) const;
   /// Reads a "2DGF" stream with its header; false (and the graph unchanged) when it does not read.
   virtual bool loadStream(Stream& stream);
   /// Writes the header and body unless this serialise key was the last one written.
   virtual bool saveStream(Stream& stream, U32 serialiseKey);

   /// Repairs arguments it cannot take (with a warning each), then leaves only the key (0, default).
   void setBounds(F32 maxTime, F32 minValue, F32 maxValue, F32 defaultValue);
   void clearDataKeys();
   /// The index of the new or revalued key, -1 when the time lies beyond maxTime.
   S32 addDataKey(F32 time, F32 value);
   bool removeDataKey(U32 index);
   bool setDataKeyValue(U32 index, F32 value);
   F32 getDataKeyValue(U32 index) const;
   F32 getDataKeyTime(U32 index) const;
   U32 getDataKeyCount() const { return U32(mDataKeys.size()); }

   /// The curve at this time, repeated and scaled.
   F32 getGraphValue(F32 time) const;

   bool setTimeRepeat(F32 repeat);
   /// The repeat count as scripts see it (the stored factor minus one).
   F32 getTimeRepeat() const { return mTimeRepeat - 1.0f; }
   bool setValueScale(F32 scale);
   F32 getValueScale() const { return mValueScale; }

   F32 getMinTime() const { return 0.0f; }
   F32 getMaxTime() const { return mMaxTime; }
   F32 getMinValue() const { return mMinValue; }
   F32 getMaxValue() const { return mMaxValue; }
   F32 getDefaultValue() const { return mDefaultValue; }
   /// The stored repeat factor (repeat count plus one).
   F32 getTimeRepeatFactor() const { return mTimeRepeat; }
   const std::vector<DataKey>& getDataKeys() const { return mDataKeys; }

   /// Base plus a variation drawn from gRandomGenerator (one draw), clamped to the base's range
   /// or, with wrap, taken modulo.
   static F32 sampleBaseAndVariation(const z2dGraphField& base, const z2dGraphField& variation,
                                     F32 time, bool wrap = false, F32 modulo = 0.0f);
   /// The same, multiplied by a scale graph before the clamp.
   static F32 sampleBaseVariationAndScale(const z2dGraphField& base, const z2dGraphField& variation,
                                          const z2dGraphField& scale, F32 time, bool wrap = false,
                                          F32 modulo = 0.0f);

private:
   std::vector<DataKey> mDataKeys;
   F32 mValueScale = 1.0f;
   F32 mTimeRepeat = 1.0f;
   F32 mMaxTime = 1.0f;
   F32 mMinValue = 0.0f;
   F32 mMaxValue = 1.0f;
   F32 mDefaultValue = 0.0f;
   // Starts at the scheme's first key, which no save hands out, so a graph's first save writes.
   z2dStreamKey mStreamKey;
   friend struct z2dGraphFieldStream;
};

/// Holds one graph, so an effect's single graphs copy through one call like its pairs do.
class z2dGraphField_B
{
public:
   virtual ~z2dGraphField_B() = default;
   virtual void copyTo(z2dGraphField_B* other) const { graph.copyTo(&other->graph); }
   z2dGraphField graph;
};

/// A graph with a base value and its variation.
struct z2dGraphField_BV
{
   z2dGraphField base;
   z2dGraphField variation;
   void copyTo(z2dGraphField_BV& other) const
   {
      base.copyTo(&other.base);
      variation.copyTo(&other.variation);
   }
};

/// A base, its variation, and the factor over a particle's life.
struct z2dGraphField_BVL
{
   z2dGraphField base;
   z2dGraphField variation;
   z2dGraphField life;
   void copyTo(z2dGraphField_BVL& other) const
   {
      base.copyTo(&other.base);
      variation.copyTo(&other.variation);
      life.copyTo(&other.life);
   }
};

/// A named graph of an effect or an emitter, as the script's graph methods select it.
struct z2dGraphSelection
{
   const char* name;
   z2dGraphField* graph;
};
