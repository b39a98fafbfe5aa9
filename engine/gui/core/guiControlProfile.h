#pragma once
// The shared look and sound of controls: colours, border kind, font, justification, a bitmap that
// can be cut into a bitmap array, button sounds and a few behaviour flags.
//
// Profiles are counted by their users: the first reference loads the font and the bitmap, the last
// one drops them. Every place that keeps a pointer to a profile (a control's `profile` field, any
// `TypeGuiProfile` field) takes its references through `acquire (holder)` and gives them back
// through `release (holder)`, naming the pointer it keeps. The profile remembers those places, so
// deleting a profile that is still in use moves each user over to "GuiDefaultProfile" instead of
// leaving it pointing at freed memory.

#include "console/consoleTypes.h"
#include "sim/datablockPointerType.h"
#include "sim/simBase.h"
#include "core/color.h"
#include "core/resManager.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "math/mPoint2.h"
#include "math/mRect.h"

#include <vector>

class AudioProfile;

DECLARE_CONSOLE_TYPE(TypeGuiProfile) // GuiControlProfile*, held with its own reference

class GuiControlProfile : public SimObject
{
   typedef SimObject Parent;

public:
   enum Justification : U32
   {
      LeftJustify = 0,
      RightJustify = 1,
      CenterJustify = 2,
   };

   GuiControlProfile();
   ~GuiControlProfile() override;
   DECLARE_CONOBJECT(GuiControlProfile);
   static void registerPersistentFields();

   bool onAdd() override;
   void onRemove() override;

   // ---- references ---------------------------------------------------------------------------
   /// One more reference held through *holder (which points at this profile). The first reference
   /// of all loads the font and the bitmap.
   void acquire(GuiControlProfile** holder);
   /// Gives back one reference held through *holder; the last reference of all drops the font and
   /// the bitmap. Nothing when the holder holds none. The holder stays attached.
   void release(GuiControlProfile** holder);
   /// Remembers that *holder points at this profile, so it is moved over when the profile goes,
   /// even while it holds no reference (a sleeping control keeps the profile it found).
   void attach(GuiControlProfile** holder);
   /// Gives back every reference held through *holder and forgets it (its pointer moves on, or its
   /// owner goes away).
   void detach(GuiControlProfile** holder);
   S32 getRefCount() const { return mRefCount; }
   /// References held through one place.
   S32 getHolderRefCount(GuiControlProfile* const* holder) const;

   /// Cuts the bitmap into its array of rectangles once; a non-zero count is kept.
   S32 createBitmapArray();
   const std::vector<RectI>& getBitmapArrayRects() const { return mBitmapArrayRects; }

   /// The directory fonts of GUI profiles are cached in, read from `$GUI::fontCacheDirectory` at
   /// every first acquisition.
   static const char* getFontCacheDirectory() { return sFontCacheDirectory; }

   // ---- the look (fields, copied from "GuiDefaultProfile" at construction) -------------------
   bool mTabable = false;
   bool mCanKeyFocus = false;
   bool mModal = false;
   bool mOpaque = false;
   ColorI mFillColor;
   ColorI mFillColorHL;
   ColorI mFillColorNA;
   S32 mBorder = 0;
   S32 mBorderThickness = 1;
   ColorI mBorderColor;
   ColorI mBorderColorHL;
   ColorI mBorderColorNA;
   ColorI mBevelColorHL;
   ColorI mBevelColorLL;
   const char* mFontType = nullptr;
   S32 mFontSize = 0;
   ColorI mFontColors[10];
   S32 mFontCharset = 0; ///< stored for scripts; fonts are always made with character set 0
   S32 mAlignment = LeftJustify;
   bool mAutoSizeWidth = false;
   bool mAutoSizeHeight = false;
   bool mReturnTab = false;
   bool mNumbersOnly = false;
   bool mMouseOverSelected = false; ///< never copied
   ColorI mCursorColor;
   Point2I mTextOffset;
   const char* mBitmapName = nullptr;
   /// Weak: a sound profile deleted while this profile names it leaves the buttons silent.
   DatablockPtr<AudioProfile> mSoundButtonDown;
   DatablockPtr<AudioProfile> mSoundButtonOver;
   SimObjectPtr mProfileForChildren;

   // ---- loaded while referenced --------------------------------------------------------------
   Resource<GFont> mFont;
   TextureHandle mTextureHandle;

   /// The first six font colours also have names of their own.
   enum FontColorIndex : U32
   {
      FontColor = 0,
      FontColorHL = 1,
      FontColorNA = 2,
      FontColorSEL = 3,
      FontColorLink = 4,
      FontColorLinkHL = 5,
   };

private:
   struct Holder
   {
      GuiControlProfile** slot;
      S32 references;
   };

   void copyLookFrom(const GuiControlProfile& other);
   void loadResources();
   void dropResources();
   Holder* findHolder(GuiControlProfile* const* slot);

   S32 mRefCount = 0;
   std::vector<Holder> mHolders;
   std::vector<RectI> mBitmapArrayRects;

   static const char* sFontCacheDirectory;
};

/// Points a profile holder at another profile, moving its one reference: the old profile (when
/// any) is released through the holder, the new one (when any) acquired. Nothing when unchanged.
void setHeldProfile(GuiControlProfile** holder, GuiControlProfile* profile);
