/*
 * Turns an image map's name and a text of frame numbers into the list that controllers play. onAdd
 * finds the map and checks the time, calculateAnimation builds the list and sets the valid flag,
 * and only then does the base class register the datablock. Scripts can run calculateAnimation
 * again later, and controllers read the new list at their next update.
 */
#include "scene/imagemaps/animationDatablock.h"

#include "scene/imagemaps/imageMapDatablock.h"
#include "scene/words.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "sim/simManager.h"

IMPLEMENT_CO_DATABLOCK_V1(z2dAnimationDatablock);

namespace
{
   const char* nameOf(SimObject* object)
   {
      return object->getName() ? object->getName() : object->getIdString();
   }
}

z2dAnimationDatablock::z2dAnimationDatablock()
   : mImageMapName(StringTable->insert("")), mAnimationFrames(StringTable->insert(""))
{
}

z2dAnimationDatablock::~z2dAnimationDatablock() = default;

void z2dAnimationDatablock::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("imageMap", TypeString, Offset(mImageMapName, z2dAnimationDatablock));
   addField("animationFrames", TypeString, Offset(mAnimationFrames, z2dAnimationDatablock));
   addField("animationTime", TypeF32, Offset(mAnimationTime, z2dAnimationDatablock));
   addField("animationCycle", TypeBool, Offset(mAnimationCycle, z2dAnimationDatablock));
   addField("randomStart", TypeBool, Offset(mRandomStart, z2dAnimationDatablock));
   addField("startFrame", TypeS32, Offset(mStartFrame, z2dAnimationDatablock));
}

z2dImageMapDatablock* z2dAnimationDatablock::getImageMap() const
{
   // The cast is unchecked; it holds because onAdd stores only an image map or null.
   return static_cast<z2dImageMapDatablock*>(mImageMap.get());
}

bool z2dAnimationDatablock::checkAnimationTime(const char* where) const
{
   // Not (time > 0) catches NaN as well.
   if (mAnimationTime > 0.0f)
      return true;
   // The const_cast is there because nameOf takes a non-const object; it only reads the name or
   // id.
   Con::warn("z2dAnimationDatablock::%s() - Invalid animationTime (%g) for animation (%s); it must be greater than zero!",
             where, mAnimationTime, nameOf(const_cast<z2dAnimationDatablock*>(this)));
   return false;
}

bool z2dAnimationDatablock::onAdd()
{
   setIsValid(false);
   z2dImageMapDatablock* imageMap = nullptr;
   Sim::findObject(mImageMapName, imageMap);
   if (!imageMap || !imageMap->getIsValid())
   {
      Con::warn("z2dAnimationDatablock::onAdd() - ImageMap Datablock is invalid, cannot create animation! (%s)",
                imageMap ? nameOf(imageMap) : "UNKNOWN!");
      mImageMap = nullptr;
      return false;
   }
   // Has to be set before calculateAnimation, which gets its map from this member.
   mImageMap = imageMap;
   if (!checkAnimationTime("onAdd"))
      return false;
   calculateAnimation();
   // calculateAnimation returns nothing, so the flag carries its result.
   if (!getIsValid())
      return false;
   // Comes last because the base onAdd joins the global set and sets the flag to true
   // unconditionally. Called earlier, it would let in a datablock that fails the checks above.
   return Parent::onAdd();
}

void z2dAnimationDatablock::calculateAnimation()
{
   mFrameList.clear();
   // Cleared first, so a rebuild that finds nothing to show leaves no player using the old list.
   setIsValid(false);
   z2dImageMapDatablock* imageMap = getImageMap();
   if (!imageMap)
      return;
   const U32 frameCount = imageMap->getFrameCount();
   const U32 words = getWordElementCount(mAnimationFrames);
   if (words > 0)
   {
      for (U32 i = 0; i < words; ++i)
      {
         const S32 frame = Str::toInt(getWordElement(mAnimationFrames, i).c_str());
         // The cast turns a negative number into a huge one, so one comparison covers both ends.
         // With a four-frame map, "0 2 7 2" gives the list 0, 2, 2: the 7 is skipped and repeats
         // are kept.
         if (U32(frame) < frameCount)
            mFrameList.push_back(frame);
         else
            Con::print("z2dAnimationDatablock::calculateAnimation() - Skipping invalid frame #%d for animation (%s) "
                        "using imageMap (%s) which only has frame(s) #0 to #%d!",
                        frame, nameOf(this), nameOf(imageMap), S32(frameCount) - 1);
      }
      if (mFrameList.empty())
      {
         Con::warn("z2dAnimationController::calculateAnimation() - Invalid z2dAnimationDatablock datablock (%s) - "
                   "Animation has no valid frames!",
                   nameOf(this));
         return;
      }
   }
   else
   {
      // No frame text means the whole map in order, so four frames give 0 to 3.
      for (U32 frame = 0; frame < frameCount; ++frame)
         mFrameList.push_back(S32(frame));
      if (mFrameList.empty())
         return;
   }
   if (!checkAnimationTime("calculateAnimation"))
      return;
   setIsValid(true);
   // animationTime covers the whole pass, so three entries over 1.5 s get 0.5 s each. The list is
   // not empty here.
   mFrameTime = mAnimationTime / F32(mFrameList.size());
}

CONSOLE_METHOD(z2dAnimationDatablock, calculateAnimation, void, 2, 2,
               "() Calculates the animation based on the number of frames and the timesteps.@return No return value.")
{
   object->calculateAnimation();
}
