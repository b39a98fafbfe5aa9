#pragma once
// The audio datablocks: how a sound plays (AudioDescription), which file plays with which
// description (AudioProfile), and the reverb and per-sound environment settings
// (AudioEnvironment, AudioSampleEnvironment), which are stored and sent to clients but drive no
// sound. Scripts declare them; a server sends them to its clients through packData/unpackData.
// Four console types let fields and scripts name them.

#include "audio/audioBuffer.h"
#include "console/consoleTypes.h"
#include "sim/datablockPointerType.h"
#include "sim/simDataBlock.h"
#include "math/mPoint3.h"

DECLARE_CONSOLE_TYPE(TypeAudioEnvironmentPtr)
DECLARE_CONSOLE_TYPE(TypeAudioSampleEnvironmentPtr)
DECLARE_CONSOLE_TYPE(TypeAudioDescriptionPtr)
DECLARE_CONSOLE_TYPE(TypeAudioProfilePtr)

class AudioEnvironment : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   bool mUseRoom = true;
   S32 mRoom = 0;
   S32 mRoomHF = 0;
   S32 mReflections = 0;
   S32 mReverb = 0;
   F32 mRoomRolloffFactor = 0.1f;
   F32 mDecayTime = 0.1f;
   F32 mDecayHFRatio = 0.1f;
   F32 mReflectionsDelay = 0.0f;
   F32 mReverbDelay = 0.0f;
   S32 mRoomVolume = 0;
   F32 mEffectVolume = 0.0f;
   F32 mDamping = 0.0f;
   F32 mEnvironmentSize = 10.0f;
   F32 mEnvironmentDiffusion = 1.0f;
   F32 mAirAbsorption = 0.0f;
   S32 mFlags = 0;

   DECLARE_CONOBJECT(AudioEnvironment);
   static void registerPersistentFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
};

class AudioSampleEnvironment : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   S32 mDirect = 0;
   S32 mDirectHF = 0;
   S32 mRoom = 0;
   /// A level without a field of its own; it travels to clients like the others.
   S32 mRoomHF = 0;
   F32 mObstruction = 0.0f;
   F32 mObstructionLFRatio = 0.0f;
   F32 mOcclusion = 0.0f;
   F32 mOcclusionLFRatio = 0.0f;
   F32 mOcclusionRoomRatio = 0.0f;
   F32 mRoomRolloff = 0.0f;
   F32 mAirAbsorption = 0.0f;
   S32 mOutsideVolumeHF = 0;
   S32 mFlags = 0;

   DECLARE_CONOBJECT(AudioSampleEnvironment);
   static void registerPersistentFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
};

class AudioDescription : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   /// What the sound layer copies whole into every sound it makes.
   struct Description
   {
      F32 mVolume = 1.0f;
      bool mIsLooping = false;
      bool mIsStreaming = false;
      bool mIs3D = false;
      F32 mReferenceDistance = 1.0f;
      F32 mMaxDistance = 100.0f;
      S32 mConeInsideAngle = 360;
      S32 mConeOutsideAngle = 360;
      F32 mConeOutsideVolume = 1.0f;
      Point3F mConeVector = Point3F(0.0f, 0.0f, 1.0f);
      F32 mEnvironmentLevel = 0.0f;
      S32 mLoopCount = -1;
      S32 mMinLoopGap = 0;
      S32 mMaxLoopGap = 0;
      /// The volume channel, 0..31.
      S32 mType = 0;
   };
   Description mDescription;

   DECLARE_CONOBJECT(AudioDescription);
   static void registerPersistentFields();
   /// Brings every value into its range (Description's comments).
   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   const Description* getDescription() const { return &mDescription; }
};

class AudioProfile : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   /// The preloaded buffer, held while the profile lives.
   Resource<AudioBuffer> mBuffer;
   /// Weak: a description or environment deleted by a script leaves the profile without one.
   DatablockPtr<AudioDescription> mDescriptionObject;
   DatablockPtr<AudioSampleEnvironment> mSampleEnvironment;
   InternedString mFilename = nullptr;
   bool mPreload = false;

   DECLARE_CONOBJECT(AudioProfile);
   static void registerPersistentFields();
   /// Refuses a networked profile whose description is not a datablock; preloads the file when
   /// asked and a sound device is open.
   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// On a client collecting missing files: false when the sound file is missing.
   bool preload(bool server, char* errorBuffer) override;

   const AudioDescription::Description* getDescription() const
   {
      return mDescriptionObject ? mDescriptionObject->getDescription() : nullptr;
   }
   bool isPreload() const { return mPreload; }
};

namespace Sim
{
   /// The object a name, id text or path names, when it is of the class; false otherwise.
   bool findAudioProfile(const char* name, AudioProfile*& out);
   bool findAudioDescription(const char* name, AudioDescription*& out);
   bool findAudioSampleEnvironment(const char* name, AudioSampleEnvironment*& out);
   bool findAudioEnvironment(const char* name, AudioEnvironment*& out);
   bool findAudioDescriptionById(SimObjectId id, AudioDescription*& out);
   bool findAudioSampleEnvironmentById(SimObjectId id, AudioSampleEnvironment*& out);
}
