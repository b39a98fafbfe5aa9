/*
 * Holds the settings sounds play with, keeps some of them in range and carries them from server to
 * client. Scripts fill the members bound in registerPersistentFields, onAdd corrects a
 * description's values or refuses a profile, and packData writes a bit stream that unpackData
 * reads on the other side. The stream carries no field names, so each such pair must agree on
 * order, ranges and bit widths, or everything after the first mismatch is misread. AudioProfile
 * ties the rest together: it refers to its description and sample environment by datablock id and
 * can load its sound file ahead of the first play. Many floats are quantised on the way, so the
 * receiver holds close rather than equal values.
 */
#include "audio/audioDataBlock.h"

#include "audio/openALBinding.h"
#include "console/console.h"
#include "sim/simManager.h"
#include "core/bitStream.h"
#include "math/mathTypes.h"
#include "net/missingFileCollection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

IMPLEMENT_CO_DATABLOCK_V1(AudioEnvironment);
IMPLEMENT_CO_DATABLOCK_V1(AudioSampleEnvironment);
IMPLEMENT_CO_DATABLOCK_V1(AudioDescription);
IMPLEMENT_CO_DATABLOCK_V1(AudioProfile);

namespace
{
   // Both ends belong to the range. AudioProfile::onAdd uses this to tell ids that packData can
   // write in its fixed range from ids of other objects.
   bool isDataBlockId(SimObjectId id)
   {
      return id >= SimDataBlock::FirstDataBlockId && id <= SimDataBlock::LastDataBlockId;
   }

   /// A float in a..b quantised to bits bits (the value is clamped first).
   void writeRangedF32(BitStream* stream, F32 value, F32 min, F32 max, S32 bits)
   {
      // Without the clamp, a value outside the range would give a step below zero or one too large
      // for the bits.
      const F32 clamped = std::clamp(value, min, max);
      // Eight bits give steps 0 to 255, so min and max each have a step of their own.
      const U32 steps = (1u << bits) - 1;
      // The fraction is cut, not rounded, so the value read back is about equal or up to one step
      // lower. For a decay time of 10 in 0.1 to 20 with 8 bits, 9.9 / 19.9 * 255 is 126.86, which
      // is sent as 126 and read back as about 9.93.
      stream->writeInt(S32(U32((clamped - min) / (max - min) * F32(steps))), bits);
   }
   // Inverse of writeRangedF32: step 0 gives min and the top step gives max. The caller must pass
   // the same ends and bits as the writer; another range would yield a wrong value without any
   // error.
   F32 readRangedF32(BitStream* stream, F32 min, F32 max, S32 bits)
   {
      const U32 steps = (1u << bits) - 1;
      return min + (F32(U32(stream->readInt(bits))) / F32(steps)) * (max - min);
   }

   // The reverb presets a room can name.
   const FieldEnumTable::Entry gRoomEntries[] = {
      {0, "GENERIC"},          {1, "PADDEDCELL"},    {2, "ROOM"},        {3, "BATHROOM"},
      {4, "LIVINGROOM"},       {5, "STONEROOM"},     {6, "AUDITORIUM"},  {7, "CONCERTHALL"},
      {8, "CAVE"},             {9, "ARENA"},         {10, "HANGAR"},     {11, "CARPETEDHALLWAY"},
      {12, "HALLWAY"},         {13, "STONECORRIDOR"}, {14, "ALLEY"},     {15, "FOREST"},
      {16, "CITY"},            {17, "MOUNTAINS"},    {18, "QUARRY"},     {19, "PLAIN"},
      {20, "PARKINGLOT"},      {21, "SEWERPIPE"},    {22, "UNDERWATER"}, {23, "DRUGGED"},
      {24, "DIZZY"},           {25, "PSYCHOTIC"},
   };
   // The row count comes from the array, so a new preset needs only a new row. Its number is what
   // mRoom stores and what packData sends, so a row above 27 would also need a wider range in
   // packData and unpackData.
   const FieldEnumTable gRoomTable = {S32(sizeof(gRoomEntries) / sizeof(gRoomEntries[0])), gRoomEntries};
}

// ---- console types -------------------------------------------------------------------------------

IMPLEMENT_DATABLOCK_POINTER_TYPE(TypeAudioEnvironmentPtr, AudioEnvironment)
IMPLEMENT_DATABLOCK_POINTER_TYPE(TypeAudioSampleEnvironmentPtr, AudioSampleEnvironment)
IMPLEMENT_DATABLOCK_POINTER_TYPE(TypeAudioDescriptionPtr, AudioDescription)
IMPLEMENT_DATABLOCK_POINTER_TYPE(TypeAudioProfilePtr, AudioProfile)

// ---- look-ups ------------------------------------------------------------------------------------

bool Sim::findAudioProfile(const char* name, AudioProfile*& out) { return findObject(name, out); }
bool Sim::findAudioDescription(const char* name, AudioDescription*& out) { return findObject(name, out); }
bool Sim::findAudioSampleEnvironment(const char* name, AudioSampleEnvironment*& out) { return findObject(name, out); }
bool Sim::findAudioEnvironment(const char* name, AudioEnvironment*& out) { return findObject(name, out); }
// AudioProfile::unpackData turns the ids from the stream back into pointers with this look-up and
// the next.
bool Sim::findAudioDescriptionById(SimObjectId id, AudioDescription*& out) { return findObject(id, out); }
bool Sim::findAudioSampleEnvironmentById(SimObjectId id, AudioSampleEnvironment*& out) { return findObject(id, out); }

// ---- AudioEnvironment ----------------------------------------------------------------------------

void AudioEnvironment::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("useRoom", TypeBool, Offset(mUseRoom, AudioEnvironment));
   // The table lets a script write the preset by name while the member keeps its number: "CAVE" is
   // stored as 8.
   addField("room", TypeEnum, Offset(mRoom, AudioEnvironment), 1, &gRoomTable);
   addField("roomHF", TypeS32, Offset(mRoomHF, AudioEnvironment));
   addField("reflections", TypeS32, Offset(mReflections, AudioEnvironment));
   addField("reverb", TypeS32, Offset(mReverb, AudioEnvironment));
   addField("roomRolloffFactor", TypeF32, Offset(mRoomRolloffFactor, AudioEnvironment));
   addField("decayTime", TypeF32, Offset(mDecayTime, AudioEnvironment));
   addField("decayHFRatio", TypeF32, Offset(mDecayHFRatio, AudioEnvironment));
   addField("reflectionsDelay", TypeF32, Offset(mReflectionsDelay, AudioEnvironment));
   addField("reverbDelay", TypeF32, Offset(mReverbDelay, AudioEnvironment));
   addField("roomVolume", TypeS32, Offset(mRoomVolume, AudioEnvironment));
   addField("effectVolume", TypeF32, Offset(mEffectVolume, AudioEnvironment));
   addField("damping", TypeF32, Offset(mDamping, AudioEnvironment));
   addField("environmentSize", TypeF32, Offset(mEnvironmentSize, AudioEnvironment));
   addField("environmentDiffusion", TypeF32, Offset(mEnvironmentDiffusion, AudioEnvironment));
   addField("airAbsorption", TypeF32, Offset(mAirAbsorption, AudioEnvironment));
   addField("flags", TypeS32, Offset(mFlags, AudioEnvironment));
}

void AudioEnvironment::packData(BitStream* stream)
{
   Parent::packData(stream);
   // writeFlag returns the flag it wrote, so this branch and the one in unpackData take the same
   // side. A named room costs only its number; the detailed settings are sent only when no preset
   // is used.
   if (stream->writeFlag(mUseRoom))
      stream->writeIntInRange(mRoom, 0, 27);
   else
   {
      stream->writeIntInRange(mRoomHF, -10000, 0);
      stream->writeIntInRange(mReflections, -10000, 10000);
      stream->writeIntInRange(mReverb, -10000, 2000);
      writeRangedF32(stream, mRoomRolloffFactor, 0.1f, 10.0f, 8);
      writeRangedF32(stream, mDecayTime, 0.1f, 20.0f, 8);
      writeRangedF32(stream, mDecayHFRatio, 0.1f, 20.0f, 8);
      // The bits set the precision: nine bits over 0 to 0.3 give steps of about 0.0006, while the
      // ten bits for air absorption over -100 to 0 give steps of about 0.1.
      writeRangedF32(stream, mReflectionsDelay, 0.0f, 0.3f, 9);
      writeRangedF32(stream, mReverbDelay, 0.0f, 0.1f, 7);
      stream->writeIntInRange(mRoomVolume, -10000, 0);
      writeRangedF32(stream, mEffectVolume, 0.0f, 1.0f, 8);
      writeRangedF32(stream, mDamping, 0.0f, 2.0f, 9);
      writeRangedF32(stream, mEnvironmentSize, 1.0f, 100.0f, 10);
      writeRangedF32(stream, mEnvironmentDiffusion, 0.0f, 1.0f, 8);
      writeRangedF32(stream, mAirAbsorption, -100.0f, 0.0f, 10);
      // Six bits hold flag values 0 to 63; a flag beyond them needs a wider field here and in
      // unpackData.
      stream->writeInt(mFlags, 6);
   }
}

void AudioEnvironment::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   mUseRoom = stream->readFlag();
   // Only the side that was sent is assigned. With a preset the detailed members keep their
   // earlier values, and without one mRoom keeps its own.
   if (mUseRoom)
      mRoom = stream->readIntInRange(0, 27);
   else
   {
      mRoomHF = stream->readIntInRange(-10000, 0);
      mReflections = stream->readIntInRange(-10000, 10000);
      mReverb = stream->readIntInRange(-10000, 2000);
      mRoomRolloffFactor = readRangedF32(stream, 0.1f, 10.0f, 8);
      mDecayTime = readRangedF32(stream, 0.1f, 20.0f, 8);
      mDecayHFRatio = readRangedF32(stream, 0.1f, 20.0f, 8);
      mReflectionsDelay = readRangedF32(stream, 0.0f, 0.3f, 9);
      mReverbDelay = readRangedF32(stream, 0.0f, 0.1f, 7);
      mRoomVolume = stream->readIntInRange(-10000, 0);
      mEffectVolume = readRangedF32(stream, 0.0f, 1.0f, 8);
      mDamping = readRangedF32(stream, 0.0f, 2.0f, 9);
      mEnvironmentSize = readRangedF32(stream, 1.0f, 100.0f, 10);
      mEnvironmentDiffusion = readRangedF32(stream, 0.0f, 1.0f, 8);
      mAirAbsorption = readRangedF32(stream, -100.0f, 0.0f, 10);
      mFlags = stream->readInt(6);
   }
}

// ---- AudioSampleEnvironment ----------------------------------------------------------------------

void AudioSampleEnvironment::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("direct", TypeS32, Offset(mDirect, AudioSampleEnvironment));
   addField("directHF", TypeS32, Offset(mDirectHF, AudioSampleEnvironment));
   addField("room", TypeS32, Offset(mRoom, AudioSampleEnvironment));
   addField("obstruction", TypeF32, Offset(mObstruction, AudioSampleEnvironment));
   addField("obstructionLFRatio", TypeF32, Offset(mObstructionLFRatio, AudioSampleEnvironment));
   addField("occlusion", TypeF32, Offset(mOcclusion, AudioSampleEnvironment));
   addField("occlusionLFRatio", TypeF32, Offset(mOcclusionLFRatio, AudioSampleEnvironment));
   addField("occlusionRoomRatio", TypeF32, Offset(mOcclusionRoomRatio, AudioSampleEnvironment));
   addField("roomRolloff", TypeF32, Offset(mRoomRolloff, AudioSampleEnvironment));
   addField("airAbsorption", TypeF32, Offset(mAirAbsorption, AudioSampleEnvironment));
   addField("outsideVolumeHF", TypeS32, Offset(mOutsideVolumeHF, AudioSampleEnvironment));
   addField("flags", TypeS32, Offset(mFlags, AudioSampleEnvironment));
}

// Unlike AudioEnvironment, nothing here is conditional: all members are sent every time, in the
// order unpackData reads them.
void AudioSampleEnvironment::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeIntInRange(mDirect, -10000, 1000);
   stream->writeIntInRange(mDirectHF, -10000, 0);
   stream->writeIntInRange(mRoom, -10000, 1000);
   stream->writeIntInRange(mRoomHF, -10000, 0);
   // With nine bits an obstruction of 0.5 becomes step 255 of 511 and arrives as about 0.499. The
   // ratios with eight bits are coarser, with steps of about 0.004.
   writeRangedF32(stream, mObstruction, 0.0f, 1.0f, 9);
   writeRangedF32(stream, mObstructionLFRatio, 0.0f, 1.0f, 8);
   writeRangedF32(stream, mOcclusion, 0.0f, 1.0f, 9);
   writeRangedF32(stream, mOcclusionLFRatio, 0.0f, 1.0f, 8);
   writeRangedF32(stream, mOcclusionRoomRatio, 0.0f, 10.0f, 9);
   writeRangedF32(stream, mRoomRolloff, 0.0f, 10.0f, 9);
   writeRangedF32(stream, mAirAbsorption, 0.0f, 10.0f, 9);
   stream->writeIntInRange(mOutsideVolumeHF, -10000, 0);
   // Three bits hold flag values 0 to 7.
   stream->writeInt(mFlags, 3);
}

// Each read repeats the range and width of its line in packData; changing one side alone also
// shifts every later member.
void AudioSampleEnvironment::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   mDirect = stream->readIntInRange(-10000, 1000);
   mDirectHF = stream->readIntInRange(-10000, 0);
   mRoom = stream->readIntInRange(-10000, 1000);
   mRoomHF = stream->readIntInRange(-10000, 0);
   mObstruction = readRangedF32(stream, 0.0f, 1.0f, 9);
   mObstructionLFRatio = readRangedF32(stream, 0.0f, 1.0f, 8);
   mOcclusion = readRangedF32(stream, 0.0f, 1.0f, 9);
   mOcclusionLFRatio = readRangedF32(stream, 0.0f, 1.0f, 8);
   mOcclusionRoomRatio = readRangedF32(stream, 0.0f, 10.0f, 9);
   mRoomRolloff = readRangedF32(stream, 0.0f, 10.0f, 9);
   mAirAbsorption = readRangedF32(stream, 0.0f, 10.0f, 9);
   mOutsideVolumeHF = stream->readIntInRange(-10000, 0);
   mFlags = stream->readInt(3);
}

// ---- AudioDescription ----------------------------------------------------------------------------

void AudioDescription::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("volume", TypeF32, Offset(mDescription.mVolume, AudioDescription));
   addField("isLooping", TypeBool, Offset(mDescription.mIsLooping, AudioDescription));
   addField("isStreaming", TypeBool, Offset(mDescription.mIsStreaming, AudioDescription));
   addField("is3D", TypeBool, Offset(mDescription.mIs3D, AudioDescription));
   addField("referenceDistance", TypeF32, Offset(mDescription.mReferenceDistance, AudioDescription));
   addField("maxDistance", TypeF32, Offset(mDescription.mMaxDistance, AudioDescription));
   addField("coneInsideAngle", TypeS32, Offset(mDescription.mConeInsideAngle, AudioDescription));
   addField("coneOutsideAngle", TypeS32, Offset(mDescription.mConeOutsideAngle, AudioDescription));
   addField("coneOutsideVolume", TypeF32, Offset(mDescription.mConeOutsideVolume, AudioDescription));
   addField("coneVector", TypePoint3F, Offset(mDescription.mConeVector, AudioDescription));
   addField("environmentLevel", TypeF32, Offset(mDescription.mEnvironmentLevel, AudioDescription));
   addField("loopCount", TypeS32, Offset(mDescription.mLoopCount, AudioDescription));
   addField("minLoopGap", TypeS32, Offset(mDescription.mMinLoopGap, AudioDescription));
   addField("maxLoopGap", TypeS32, Offset(mDescription.mMaxLoopGap, AudioDescription));
   addField("type", TypeS32, Offset(mDescription.mType, AudioDescription));
}

// Values are corrected in place and without a message, so a script that reads a field back may see
// another number than it wrote. Only the parent class can refuse the object. Where one value
// bounds another, the bounding one is corrected first.
bool AudioDescription::onAdd()
{
   if (!Parent::onAdd())
      return false;
   Description& d = mDescription;
   // NaN compares false everywhere; clamp it to the low end like any value below the range.
   d.mVolume = std::isnan(d.mVolume) ? 0.0f : std::clamp(d.mVolume, 0.0f, 1.0f);
   // Anything below -1 becomes -1, the member's default.
   if (d.mLoopCount < -1)
      d.mLoopCount = -1;
   // A largest gap below the smallest is raised to it: gaps of 500 and 200 become 500 and 500.
   d.mMaxLoopGap = std::max(d.mMaxLoopGap, d.mMinLoopGap);
   d.mMinLoopGap = std::min(d.mMinLoopGap, d.mMaxLoopGap);
   if (d.mMinLoopGap <= 0)
      d.mMinLoopGap = 0;
   // The distances, cone and environment level are checked only for 3D sounds, which are also the
   // only ones for which packData sends them.
   if (d.mIs3D)
   {
      if (d.mReferenceDistance < 0.0f)
         d.mReferenceDistance = 0.0f;
      // Written as a negated comparison so that a NaN maximum is replaced too. The maximum must
      // lie beyond the reference distance: 20 and 10 become 20 and 20.01.
      if (!(d.mMaxDistance > d.mReferenceDistance))
         d.mMaxDistance = d.mReferenceDistance + 0.01f;
      if (d.mConeInsideAngle > 360)
         d.mConeInsideAngle = 360;
      if (d.mConeInsideAngle <= 0)
         d.mConeInsideAngle = 0;
      if (d.mConeOutsideAngle > 360)
         d.mConeOutsideAngle = 360;
      // The inside angle is already within 0 to 360, so raising the outside angle to it keeps both
      // in that range. An inside of 90 with an outside of 45 gives 90 and 90.
      if (d.mConeOutsideAngle < d.mConeInsideAngle)
         d.mConeOutsideAngle = d.mConeInsideAngle;
      d.mConeOutsideVolume = std::isnan(d.mConeOutsideVolume) ? 0.0f : std::clamp(d.mConeOutsideVolume, 0.0f, 1.0f);
      // The direction must have length one, since packData sends it as a unit vector. A zero,
      // infinite or NaN length cannot be scaled to one, so such a vector is replaced by the
      // default direction (0, 0, 1).
      const F32 length = d.mConeVector.len();
      if (length > 0.0f && std::isfinite(length))
         d.mConeVector *= 1.0f / length;
      else
         d.mConeVector.set(0.0f, 0.0f, 1.0f);
      d.mEnvironmentLevel = std::isnan(d.mEnvironmentLevel) ? 0.0f : std::clamp(d.mEnvironmentLevel, 0.0f, 1.0f);
   }
   // The channel indexes the 32 channel volumes: anything outside them plays on channel 0.
   if (d.mType < 0 || d.mType >= 32)
      d.mType = 0;
   return true;
}

// Loop settings follow only a set looping flag, and distances and cone only a set 3D flag, so a
// plain sound costs few bits. The receiver relies on the same two flags to know what comes next.
void AudioDescription::packData(BitStream* stream)
{
   Parent::packData(stream);
   const Description& d = mDescription;
   stream->writeFloat(d.mVolume, 6);
   if (stream->writeFlag(d.mIsLooping))
   {
      // The count is sent as an unsigned word: -1 travels as 4294967295, and the cast in
      // unpackData turns it back into -1.
      stream->write(U32(d.mLoopCount));
      stream->write(U32(d.mMinLoopGap));
      stream->write(U32(d.mMaxLoopGap));
   }
   stream->writeFlag(d.mIsStreaming);
   if (stream->writeFlag(d.mIs3D))
   {
      stream->write(d.mReferenceDistance);
      stream->write(d.mMaxDistance);
      // Nine bits hold 0 to 511, enough for the 0 to 360 that onAdd allows for a 3D sound.
      stream->writeInt(d.mConeInsideAngle, 9);
      stream->writeInt(d.mConeOutsideAngle, 9);
      stream->writeFloat(d.mConeOutsideVolume, 6);
      stream->writeUnitVector(d.mConeVector, 8);
      stream->write(d.mEnvironmentLevel);
   }
   stream->writeInt(d.mType, 3);
}

void AudioDescription::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   Description& d = mDescription;
   d.mVolume = stream->readFloat(6);
   d.mIsLooping = stream->readFlag();
   // Without looping the count and gaps are not in the stream, and the members keep the values
   // they had.
   if (d.mIsLooping)
   {
      // One unsigned variable serves the three reads because the values were written as U32; each
      // is cast back to signed before the next read overwrites it.
      U32 value = 0;
      stream->read(&value);
      d.mLoopCount = S32(value);
      stream->read(&value);
      d.mMinLoopGap = S32(value);
      stream->read(&value);
      d.mMaxLoopGap = S32(value);
   }
   d.mIsStreaming = stream->readFlag();
   d.mIs3D = stream->readFlag();
   // For a sound that is not 3D, the distances, cone and level stay as they were, just as with the
   // loop settings above.
   if (d.mIs3D)
   {
      stream->read(&d.mReferenceDistance);
      stream->read(&d.mMaxDistance);
      d.mConeInsideAngle = stream->readInt(9);
      d.mConeOutsideAngle = stream->readInt(9);
      d.mConeOutsideVolume = stream->readFloat(6);
      stream->readUnitVector(&d.mConeVector, 8);
      stream->read(&d.mEnvironmentLevel);
   }
   d.mType = stream->readInt(3);
}

// ---- AudioProfile --------------------------------------------------------------------------------

void AudioProfile::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("filename", TypeFilename, Offset(mFilename, AudioProfile));
   addField("description", TypeAudioDescriptionPtr, Offset(mDescriptionObject, AudioProfile));
   addField("environment", TypeAudioSampleEnvironmentPtr, Offset(mSampleEnvironment, AudioProfile));
   // This choice stays on the side that made it: packData does not send it, and unpackData sets
   // its own.
   addField("preload", TypeBool, Offset(mPreload, AudioProfile));
}

bool AudioProfile::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // packData sends the description as an id within the datablock range, so a profile with such an
   // id cannot use a description outside it. A profile with an id outside the range may use any
   // description, and one without a description passes.
   if (mDescriptionObject && isDataBlockId(getId()) && !isDataBlockId(mDescriptionObject->getId()))
   {
      Con::error("AudioProfile: data dataBlock not networkable (use datablock to create).");
      return false;
   }
   // Loading ahead needs a current context, because getALBuffer makes nothing without one. A file
   // that is missing or unreadable does not fail onAdd; the profile is still added.
   if (mPreload && mFilename && *mFilename && gOpenAL.alcGetCurrentContext())
   {
      // Keeping the handle in the member locks the buffer, so it stays shared and loaded for later
      // sounds.
      mBuffer = AudioBuffer::find(mFilename);
      if (!mBuffer.isNull())
         mBuffer->getALBuffer();
   }
   return true;
}

bool AudioProfile::preload(bool server, char* errorBuffer)
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // find looks for the file without reading it, so this check is cheap and makes no AL buffer. A
   // server, or a client that is not collecting missing files, accepts the profile without
   // looking.
   if (!server && MissingFileCollection::isActive())
   {
      Resource<AudioBuffer> buffer = AudioBuffer::find(mFilename);
      if (buffer.isNull())
         return false;
   }
   return true;
}

void AudioProfile::packData(BitStream* stream)
{
   Parent::packData(stream);
   // The flag tells the reader whether an id follows, so a profile without a description or
   // environment sends a single bit in its place.
   if (stream->writeFlag(mDescriptionObject))
      stream->writeIntInRange(S32(mDescriptionObject->getId()), FirstDataBlockId, LastDataBlockId);
   if (stream->writeFlag(mSampleEnvironment))
      stream->writeIntInRange(S32(mSampleEnvironment->getId()), FirstDataBlockId, LastDataBlockId);
   stream->writeString(mFilename ? mFilename : "");
}

void AudioProfile::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // Starting from null means that a cleared flag, like an id that names nothing, removes a
   // pointer the profile held before.
   AudioDescription* description = nullptr;
   AudioSampleEnvironment* environment = nullptr;
   if (stream->readFlag())
      Sim::findAudioDescriptionById(SimObjectId(stream->readIntInRange(FirstDataBlockId, LastDataBlockId)), description);
   if (stream->readFlag())
      Sim::findAudioSampleEnvironmentById(SimObjectId(stream->readIntInRange(FirstDataBlockId, LastDataBlockId)),
                                          environment);
   mDescriptionObject = description;
   mSampleEnvironment = environment;
   char name[256];
   stream->readString(name);
   // The local buffer ends with this call; the string table's copy is what the member can go on
   // pointing to.
   mFilename = StringTable->insert(name);
   // A client always loads its sounds ahead: the server's choice only spares the server.
   mPreload = true;
}

