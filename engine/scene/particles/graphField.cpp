/*
 * Keeps a curve as time-sorted keys, edits them under bounds, samples them by linear interpolation
 * and streams them. setBounds comes first: it fixes the range and leaves one key at time 0, after
 * which addDataKey fills the curve. getGraphValue turns a time into a scaled value, and the two
 * sample functions combine several graphs with one random draw. Loading rebuilds a scratch graph
 * through the same setBounds and addDataKey calls and then assigns it whole.
 */
#include "scene/particles/graphField.h"

#include "console/console.h"
#include "math/mRandom.h"

#include <algorithm>
#include <cmath>

void z2dGraphField::copyTo(z2dGraphField* other) const
{
   other->mTimeRepeat = mTimeRepeat;
   other->mValueScale = mValueScale;
   // The range has to be in place before the keys are added, since addDataKey tests each time
   // against the other graph's mMaxTime. The stream key is not copied, so the other graph keeps
   // its own save state.
   other->mMaxTime = mMaxTime;
   other->mMinValue = mMinValue;
   other->mMaxValue = mMaxValue;
   other->mDefaultValue = mDefaultValue;
   for (const DataKey& key : mDataKeys)
      other->addDataKey(key.time, key.value);
}

void z2dGraphField::setBounds(F32 maxTime, F32 minValue, F32 maxValue, F32 defaultValue)
{
   // Written as a negated comparison so that NaN is caught along with zero and negative times.
   if (!(maxTime > 0.0f))
   {
      Con::warn("z2dGraphField::setBounds() - Max Time is not valid! (maxTime:%f", maxTime);
      maxTime = 1.0f;
   }
   if (maxValue < minValue)
   {
      Con::warn("z2dGraphField::setBounds() - Value Range is not normalised! (minValue:%f / maxValue:%f)",
                minValue, maxValue);
      std::swap(minValue, maxValue);
   }
   else if (maxValue == minValue)
   {
      Con::warn("z2dGraphField::setBounds() - Value Range has no scale! (minValue:%f / maxValue:%f)",
                minValue, maxValue);
      maxValue = minValue + 0.001f;
   }
   // Tested after the range is repaired. For example, setBounds(10, 5, 2, 8) swaps the range to
   // 2..5, finds 8 outside it and falls back to 2, leaving the single key (0, 2).
   if (defaultValue < minValue || defaultValue > maxValue)
   {
      Con::warn("z2dGraphField::setBounds() - Default Value is out of range! (minValue:%f / maxValue:%f / defaultValue:%f)",
                minValue, maxValue, defaultValue);
      defaultValue = minValue;
   }
   mMaxTime = maxTime;
   mMinValue = minValue;
   mMaxValue = maxValue;
   mDefaultValue = defaultValue;
   // Must follow the assignments, because the new first key takes its value from mDefaultValue and
   // is checked against mMaxTime. Keys made under the old range are dropped.
   clearDataKeys();
}

void z2dGraphField::clearDataKeys()
{
   mDataKeys.clear();
   addDataKey(0.0f, mDefaultValue);
}

S32 z2dGraphField::addDataKey(F32 time, F32 value)
{
   // Only the time is checked here; a value outside mMinValue..mMaxValue is stored as it is, and
   // the range is applied when sampling.
   if (time > mMaxTime)
   {
      Con::warn("z2dGraphField::addDataKey() - Time is out of bounds! (time:%f)", time);
      return -1;
   }
   // The keys are kept in rising time, so the place is found by halving: adding keys one by one,
   // the usual way of filling a graph, then costs n log n rather than n squared. A time that is
   // not a number compares with nothing and goes last, where a scan of the keys would put it.
   auto place = mDataKeys.end();
   if (!std::isnan(time))
      place = std::lower_bound(mDataKeys.begin(), mDataKeys.end(), time,
                               [](const DataKey& key, F32 t) { return key.time < t; });
   // Taken before the insertion, which invalidates the iterator. With keys at 0, 0.5 and 1, a new
   // time of 0.7 gets index 2 and the key at 1 moves to index 3, so indices held by callers can go
   // stale.
   const U32 index = U32(place - mDataKeys.begin());
   // An equal time revalues the existing key, so no two keys share a time and interpolation never
   // divides by zero.
   if (place != mDataKeys.end() && place->time == time)
   {
      place->value = value;
      return S32(index);
   }
   mDataKeys.insert(place, DataKey{time, value});
   return S32(index);
}

bool z2dGraphField::removeDataKey(U32 index)
{
   if (index == 0)
   {
      Con::warn("removeDataKey() - Cannot remove first Data-Key!");
      return false;
   }
   if (index >= mDataKeys.size())
   {
      Con::warn("removeDataKey() - Index out of range! (%d of %d)", S32(index), S32(mDataKeys.size()) - 1);
      return false;
   }
   // Later keys move down by one index.
   mDataKeys.erase(mDataKeys.begin() + index);
   return true;
}

bool z2dGraphField::setDataKeyValue(U32 index, F32 value)
{
   if (index >= mDataKeys.size())
   {
      Con::warn("setDataKeyValue() - Index out of range! (%d of %d)", S32(index), S32(mDataKeys.size()) - 1);
      return false;
   }
   // The time stays fixed, so the order of the keys holds; this is also how the first key is
   // changed.
   mDataKeys[index].value = value;
   return true;
}

F32 z2dGraphField::getDataKeyValue(U32 index) const
{
   if (index >= mDataKeys.size())
   {
      // The second number in the message is the last valid index, not the key count.
      Con::warn("getDataKeyValue() - Index out of range! (%d of %d)", S32(index), S32(mDataKeys.size()) - 1);
      return 0.0f;
   }
   return mDataKeys[index].value;
}

F32 z2dGraphField::getDataKeyTime(U32 index) const
{
   if (index >= mDataKeys.size())
   {
      Con::warn("getDataKeyTime() - Index out of range! (%d of %d)", S32(index), S32(mDataKeys.size()) - 1);
      return 0.0f;
   }
   return mDataKeys[index].time;
}

F32 z2dGraphField::getGraphValue(F32 time) const
{
   // An unbounded graph has no key yet; it answers 0 rather than reading past its storage.
   if (mDataKeys.empty())
      return 0.0f;
   F32 result;
   // Times close to zero, or a graph with a single key, need no search.
   if (std::fabs(time) < 0.0001f || mDataKeys.size() < 2)
      result = mDataKeys[0].value;
   else
   {
      F32 t = std::min(std::max(0.0f, time), mMaxTime);
      // The small addition keeps the end of the range from wrapping to the start: with a factor of
      // 1, time 10 of 10 stays 10 and reads the last key. With a factor of 2, time 7 becomes 14
      // and wraps to about 4, inside the second play.
      t = std::fmod(t * mTimeRepeat, mMaxTime + 0.0001f);
      // Beyond the last key the curve stays flat at that key's value.
      if (mDataKeys.back().time <= t)
         result = mDataKeys.back().value;
      else
      {
         // The first key at or after t; the last key lies beyond t, so there is one.
         const U32 index = U32(std::lower_bound(mDataKeys.begin(), mDataKeys.end(), t,
                                                [](const DataKey& key, F32 time) { return key.time < time; }) -
                               mDataKeys.begin());
         const DataKey& next = mDataKeys[index];
         // The index test also guards the look-up of the previous key below.
         if (std::fabs(next.time - t) < 0.0001f || index == 0)
            result = next.value;
         else
         {
            const DataKey& previous = mDataKeys[index - 1];
            // Between keys (2, 10) and (6, 30), t = 3 gives f = 0.25 and a result of 0.75 * 10 +
            // 0.25 * 30 = 15.
            const F32 f = (t - previous.time) / (next.time - previous.time);
            result = (1.0f - f) * previous.value + f * next.value;
         }
      }
   }
   // The scale comes last and is not clamped here, so the answer can leave the graph's value
   // range.
   return result * mValueScale;
}

bool z2dGraphField::setTimeRepeat(F32 repeat)
{
   if (repeat < 0.0f)
   {
      Con::warn("z2dGraphField::setTimeRepeat() - Invalid Time Repeat! (%f)", repeat);
      return false;
   }
   // A repeat of 0 stores 1, a single play; 2 stores 3. Stored factors below 1 are refused when a
   // stream is read.
   mTimeRepeat = repeat + 1.0f;
   return true;
}

bool z2dGraphField::setValueScale(F32 scale)
{
   if (scale < 0.0f)
   {
      Con::warn("z2dGraphField::setValueScale() - Invalid Value Scale! (%f)", scale);
      return false;
   }
   mValueScale = scale;
   return true;
}

F32 z2dGraphField::sampleBaseAndVariation(const z2dGraphField& base, const z2dGraphField& variation, F32 time,
                                          bool wrap, F32 modulo)
{
   const F32 b = base.getGraphValue(time);
   // The variation is a full width centred on the base: base 10 with variation 4 draws from 8 to
   // 12.
   const F32 h = variation.getGraphValue(time) * 0.5f;
   const F32 v = getRandomF(-h, h) + b;
   // The modulo must be non-zero here, as fmod by 0 gives NaN. The result keeps the sign of v, so
   // -30 modulo 360 stays -30. The base's range is not applied on this path.
   if (wrap)
      return std::fmod(v, modulo);
   return std::clamp(v, base.mMinValue, base.mMaxValue);
}

F32 z2dGraphField::sampleBaseVariationAndScale(const z2dGraphField& base, const z2dGraphField& variation,
                                               const z2dGraphField& scale, F32 time, bool wrap, F32 modulo)
{
   const F32 b = base.getGraphValue(time);
   const F32 h = variation.getGraphValue(time) * 0.5f;
   const F32 s = scale.getGraphValue(time);
   // The scale acts on base and variation together: base 10, variation 4 and scale 0.5 draw from 4
   // to 6.
   const F32 v = s * (getRandomF(-h, h) + b);
   if (wrap)
      return std::fmod(v, modulo);
   return std::clamp(v, base.mMinValue, base.mMaxValue);
}

// ---- stream --------------------------------------------------------------------------------------

struct z2dGraphFieldStream
{
   // The order of the reads is the stream format and must match writeVersion2. Version 1 bodies
   // hold no value scale, so it stays 1.
   static bool read(z2dGraphField& graph, z2dStreamReader& in, bool hasValueScale)
   {
      F32 timeRepeat = 1.0f;
      F32 valueScale = 1.0f;
      F32 maxTime = 0.0f;
      F32 minValue = 0.0f;
      F32 maxValue = 0.0f;
      F32 defaultValue = 0.0f;
      in.read(timeRepeat);
      if (hasValueScale)
         in.read(valueScale);
      in.read(maxTime).read(minValue).read(maxValue).read(defaultValue);
      U32 keyCount = 0;
      // One test covers all the values above, since an earlier failure is remembered.
      if (!in.read(keyCount).ok())
         return false;
      // A repeat or scale no setter accepts would make every later sample meaningless; a key
      // count the stream cannot hold is not believed.
      if (timeRepeat < 1.0f || valueScale < 0.0f || U64(keyCount) * 8 > in.bytesLeft())
         return false;

      // The keys land in a scratch graph first, so a stream that fails half-way changes nothing.
      z2dGraphField loaded;
      loaded.setBounds(maxTime, minValue, maxValue, defaultValue);
      loaded.mValueScale = valueScale;
      loaded.mTimeRepeat = timeRepeat;
      for (U32 k = 0; k < keyCount; ++k)
      {
         F32 time = 0.0f;
         F32 value = 0.0f;
         // Compared with the repaired maximum, which setBounds may have changed. A late key fails
         // the whole load instead of being dropped by addDataKey with a warning.
         if (!in.read(time).read(value).ok() || time > loaded.mMaxTime)
            return false;
         // A stored key at time 0 revalues the one setBounds made, so it is not doubled.
         loaded.addDataKey(time, value);
      }
      // The assignment below would otherwise replace the graph's save state with the scratch
      // graph's fresh key.
      loaded.mStreamKey = graph.mStreamKey;
      graph = loaded;
      return true;
   }

   static bool readVersion1(z2dGraphField& graph, z2dStreamReader& in, const z2dStreamContext&)
   {
      return read(graph, in, false);
   }

   static bool readVersion2(z2dGraphField& graph, z2dStreamReader& in, const z2dStreamContext&)
   {
      return read(graph, in, true);
   }

   static bool writeVersion2(z2dGraphField& graph, z2dStreamWriter& out, U32, U32)
   {
      // The stored factor is written, not the script's repeat count. Six floats and the key count
      // take 28 bytes and each key 8, so a graph of two keys has a body of 44.
      out.write(graph.mTimeRepeat).write(graph.mValueScale).write(graph.mMaxTime).write(graph.mMinValue);
      out.write(graph.mMaxValue).write(graph.mDefaultValue).write(U32(graph.mDataKeys.size()));
      for (const z2dGraphField::DataKey& key : graph.mDataKeys)
         out.write(key.time).write(key.value);
      return out.ok();
   }
};

namespace
{
   const z2dStreamClass kGraphStream{"z2dGraphField", z2dGraphField::StreamHeaderId};
   // Saving uses the last row only, so version 1 can be read without having a writer; a row added
   // at the end needs one.
   const z2dStreamVersion<z2dGraphField> kGraphVersions[] = {
      {1, false, z2dGraphFieldStream::readVersion1, nullptr},
      {2, false, z2dGraphFieldStream::readVersion2, z2dGraphFieldStream::writeVersion2},
   };
}

bool z2dGraphField::loadStream(Stream& stream)
{
   // The empty context is enough because both readers ignore it.
   return z2dLoadVersionedStream(*this, kGraphStream, kGraphVersions, stream, {});
}

bool z2dGraphField::saveStream(Stream& stream, U32 serialiseKey)
{
   if (!mStreamKey.claim(serialiseKey))
      return true;
   return z2dSaveVersionedStream(*this, kGraphStream, kGraphVersions, stream, serialiseKey, 0);
}
