/*
 * Stores a value that changes over time as keys sorted by time, and samples it by linear
 * interpolation. setBounds comes first, since it fixes the time limit that addDataKey enforces and
 * resets the graph to one key. Sampling applies the time repeat before the lookup and the value
 * scale after it, and the static functions combine several graphs with a random spread. Streams
 * carry the settings and the keys, and loading goes through the same setBounds and addDataKey.
 */
#include "Z2D/z2dGraphField.h"

#include "Z2D/z2dStreamLimits.h"
#include "console/console.h"
#include "math/mRandom.h"

#include <algorithm>
#include <cmath>

void z2dGraphField::copyTo(z2dGraphField* other) const
{
   other->mTimeRepeat = mTimeRepeat;
   other->mValueScale = mValueScale;
   // Has to be set before the keys are copied, because addDataKey refuses times beyond it.
   other->mMaxTime = mMaxTime;
   other->mMinValue = mMinValue;
   other->mMaxValue = mMaxValue;
   other->mDefaultValue = mDefaultValue;
   for (const DataKey& key : mDataKeys)
      other->addDataKey(key.time, key.value);
}

// Bad arguments are repaired with a warning, not refused, and the existing keys are discarded in
// every case.
void z2dGraphField::setBounds(F32 maxTime, F32 minValue, F32 maxValue, F32 defaultValue)
{
   // Written as a negation so that NaN is caught along with zero and negative times.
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
   // Tested after the range has been put right, so the default is judged against the corrected
   // limits.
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
   // Must follow the assignments, since the new first key takes its value from mDefaultValue and
   // its time is checked against mMaxTime.
   clearDataKeys();
}

void z2dGraphField::clearDataKeys()
{
   mDataKeys.clear();
   addDataKey(0.0f, mDefaultValue);
}

// Keeps times ascending and unique, and returns the key's index or -1. With keys at 0, 2 and 5,
// adding time 3 inserts at index 2 and moves the key at 5 to index 3, while adding time 2 just
// replaces the value at index 1.
S32 z2dGraphField::addDataKey(F32 time, F32 value)
{
   if (time > mMaxTime)
   {
      Con::warn("z2dGraphField::addDataKey() - Time is out of bounds! (time:%f)", time);
      return -1;
   }
   U32 index = 0;
   for (; index < mDataKeys.size(); ++index)
   {
      if (mDataKeys[index].time == time)
      {
         mDataKeys[index].value = value;
         return S32(index);
      }
      if (mDataKeys[index].time > time)
         break;
   }
   mDataKeys.insert(mDataKeys.begin() + index, DataKey{time, value});
   return S32(index);
}

// Refusing index 0 means removal can never empty the graph. Keys after the removed one move down
// by one index.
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
   mDataKeys[index].value = value;
   return true;
}

F32 z2dGraphField::getDataKeyValue(U32 index) const
{
   // The 0 returned for a bad index looks the same as a stored 0; the warning is the only
   // difference.
   if (index >= mDataKeys.size())
   {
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
   // A time near zero, or a graph with a single key, needs no search.
   if (std::fabs(time) < 0.0001f || mDataKeys.size() < 2)
      result = mDataKeys[0].value;
   else
   {
      F32 t = std::min(std::max(0.0f, time), mMaxTime);
      // With a limit of 1 and a repeat factor of 2, time 0.75 becomes 1.5 and wraps to about 0.5.
      // The small addition to the divisor keeps a time equal to the limit at the end of the graph
      // instead of wrapping it to 0.
      t = std::fmod(t * mTimeRepeat, mMaxTime + 0.0001f);
      if (mDataKeys.back().time <= t)
         result = mDataKeys.back().value;
      else
      {
         // Cannot run off the end, because the last key is known to lie after t.
         U32 index = 0;
         while (t > mDataKeys[index].time)
            ++index;
         const DataKey& next = mDataKeys[index];
         // The index test also protects the lookup of the previous key below, which would
         // underflow at 0.
         if (std::fabs(next.time - t) < 0.0001f || index == 0)
            result = next.value;
         else
         {
            const DataKey& previous = mDataKeys[index - 1];
            // Between keys (0, 10) and (2, 20), t = 0.5 gives f = 0.25 and a result of 12.5.
            const F32 f = (t - previous.time) / (next.time - previous.time);
            result = (1.0f - f) * previous.value + f * next.value;
         }
      }
   }
   // The scale comes last and nothing clamps afterwards, so the result may exceed mMaxValue.
   return result * mValueScale;
}

bool z2dGraphField::setTimeRepeat(F32 repeat)
{
   if (repeat < 0.0f)
   {
      Con::warn("z2dGraphField::setTimeRepeat() - Invalid Time Repeat! (%f)", repeat);
      return false;
   }
   // Stored as a multiplier: 0 extra repeats becomes 1, one pass over the graph, and 1 becomes 2.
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

// The variation is a full width centred on the base: base 10 with variation 4 draws from 8 to 12.
// Wrapping uses fmod, which keeps the sign, so -30 with modulo 360 stays -30; otherwise the base
// graph's limits clamp the result.
F32 z2dGraphField::sampleBaseAndVariation(const z2dGraphField& base, const z2dGraphField& variation, F32 time,
                                          bool wrap, F32 modulo)
{
   const F32 b = base.getGraphValue(time);
   const F32 h = variation.getGraphValue(time) * 0.5f;
   const F32 v = getRandomF(-h, h) + b;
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
   // The scale multiplies the spread as well as the base: base 10, variation 4 and scale 0.5 give
   // 4 to 6, before any wrap or clamp.
   const F32 v = s * (getRandomF(-h, h) + b);
   if (wrap)
      return std::fmod(v, modulo);
   return std::clamp(v, base.mMinValue, base.mMaxValue);
}

// ---- stream --------------------------------------------------------------------------------------

bool z2dGraphField::loadStream(Stream& stream)
{
   S32 id = 0;
   S32 version = 0;
   if (!stream.read(&id) || !stream.read(&version))
      return false;
   if (id != StreamId)
   {
      Con::warn("z2dGraphField::loadStream() - Invalid Stream Header ID!");
      return false;
   }
   if (version != 1 && version != 2)
   {
      Con::warn("z2dGraphField::loadStream() - Could not find handler for Version %d!", version);
      return false;
   }

   // Version 1 streams hold no value scale, so the 1 set here stands for them.
   F32 timeRepeat = 1.0f;
   F32 valueScale = 1.0f;
   F32 maxTime = 0.0f;
   F32 minValue = 0.0f;
   F32 maxValue = 0.0f;
   F32 defaultValue = 0.0f;
   if (!stream.read(&timeRepeat) || (version >= 2 && !stream.read(&valueScale)) || !stream.read(&maxTime) ||
       !stream.read(&minValue) || !stream.read(&maxValue) || !stream.read(&defaultValue))
      return false;
   // Values a script could never have set would make every later sample meaningless.
   for (F32 value : {timeRepeat, valueScale, maxTime, minValue, maxValue, defaultValue})
      if (!std::isfinite(value))
         return false;
   // The stored repeat already includes the one added by setTimeRepeat, hence the minimum of 1.
   if (timeRepeat < 1.0f || valueScale < 0.0f)
      return false;

   U32 keyCount = 0;
   // The count is checked against the stream at 8 bytes a key, so a corrupt one is refused before
   // the loop starts.
   if (!stream.read(&keyCount) || !z2dStreamLimits::countFits(stream, keyCount, 2 * sizeof(F32)))
      return false;

   // The keys land in a scratch graph first, so a stream that fails half-way changes nothing.
   z2dGraphField loaded;
   // Also leaves a default key at time 0, which a stored key at time 0 overwrites and which
   // remains if the stream has no keys.
   loaded.setBounds(maxTime, minValue, maxValue, defaultValue);
   loaded.mValueScale = valueScale;
   loaded.mTimeRepeat = timeRepeat;
   for (U32 k = 0; k < keyCount; ++k)
   {
      F32 time = 0.0f;
      F32 value = 0.0f;
      if (!stream.read(&time) || !stream.read(&value))
         return false;
      if (!std::isfinite(time) || !std::isfinite(value) || time > loaded.mMaxTime)
         return false;
      loaded.addDataKey(time, value);
   }
   // Without this, the assignment below would replace this graph's own record of its last save.
   loaded.mLastSerialiseKey = mLastSerialiseKey;
   *this = loaded;
   return true;
}

// A second call with the same key writes nothing and reports success, so each separate save needs
// a new key.
bool z2dGraphField::saveStream(Stream& stream, S32 serialiseKey)
{
   if (serialiseKey == mLastSerialiseKey)
      return true;
   mLastSerialiseKey = serialiseKey;
   if (!stream.write(StreamId) || !stream.write(CurrentVersion))
   {
      Con::warn("z2dGraphField::saveStream() - Couldn't Save Stream Header/Version!");
      return false;
   }
   bool ok = stream.write(mTimeRepeat) && stream.write(mValueScale) && stream.write(mMaxTime) &&
             stream.write(mMinValue) && stream.write(mMaxValue) && stream.write(mDefaultValue) &&
             stream.write(U32(mDataKeys.size()));
   for (U32 k = 0; ok && k < mDataKeys.size(); ++k)
      ok = stream.write(mDataKeys[k].time) && stream.write(mDataKeys[k].value);
   return ok;
}
