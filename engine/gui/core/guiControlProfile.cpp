/*
 * Gives a profile its starting look, exposes its fields to script, and keeps the font and bitmap
 * loaded while somebody holds a reference. A user is identified by the address of the pointer it
 * keeps, so attach, acquire, release and detach all work on an entry found by that address. The
 * total count starts loadResources on its step from 0 to 1 and dropResources on its step back to
 * 0. Assignments from script run through setHeldProfile, which carries a holder's references from
 * one profile to the next; onRemove does the same towards the default profile.
 */
#include "gui/core/guiControlProfile.h"

#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "sim/simManager.h"
#include "sim/simSet.h"
#include "core/stringTable.h"
#include "gui/core/guiBitmapArray.h"
#include "math/mathTypes.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_CONOBJECT(GuiControlProfile);

const char* GuiControlProfile::sFontCacheDirectory = "";

namespace
{
// HANGEUL and HANGUL are separate entries, so the two spellings store different numbers, 3 and 4.
const FieldEnumTable::Entry gCharsetEntries[] = {
   {0, "ANSI"},     {1, "SYMBOL"},       {2, "SHIFTJIS"},  {3, "HANGEUL"},   {4, "HANGUL"},
   {5, "GB2312"},   {6, "CHINESEBIG5"},  {7, "OEM"},       {8, "JOHAB"},     {9, "HEBREW"},
   {10, "ARABIC"},  {11, "GREEK"},       {12, "TURKISH"},  {13, "VIETNAMESE"}, {14, "THAI"},
   {15, "EASTEUROPE"}, {16, "RUSSIAN"},  {17, "MAC"},      {18, "BALTIC"},
};
const FieldEnumTable gCharsetTable = {S32(sizeof(gCharsetEntries) / sizeof(gCharsetEntries[0])), gCharsetEntries};

const FieldEnumTable::Entry gJustifyEntries[] = {
   {GuiControlProfile::LeftJustify, "left"},
   {GuiControlProfile::CenterJustify, "center"},
   {GuiControlProfile::RightJustify, "right"},
};
// The count is written by hand, so a new entry must raise it too. The order of entries is free,
// because each carries its own enum value: "right" is listed third but stores 1.
const FieldEnumTable gJustifyTable = {3, gJustifyEntries};

// Null while no profile of that name can be found, so callers must cope with having no default.
GuiControlProfile* findDefaultProfile()
{
   GuiControlProfile* profile = nullptr;
   Sim::findObject("GuiDefaultProfile", profile);
   return profile;
}
} // namespace

GuiControlProfile::GuiControlProfile()
{
   // A profile built before the default can be found, such as the default itself, keeps the
   // initial values given in the class.
   if (const GuiControlProfile* def = findDefaultProfile())
      copyLookFrom(*def);
}

GuiControlProfile::~GuiControlProfile()
{
   // Normally onRemove handed every user over already; an unregistered profile can still have some.
   for (const Holder& holder : mHolders)
      *holder.slot = nullptr;
   mHolders.clear();
   dropResources();
}

// Copies field by field, so a new look field has to be added here as well, or new profiles will
// not inherit it. The counts, holders, loaded font, texture and bitmap rectangles stay out: they
// belong to one profile and its own users.
void GuiControlProfile::copyLookFrom(const GuiControlProfile& other)
{
   mTabable = other.mTabable;
   mCanKeyFocus = other.mCanKeyFocus;
   mModal = other.mModal;
   mOpaque = other.mOpaque;
   mFillColor = other.mFillColor;
   mFillColorHL = other.mFillColorHL;
   mFillColorNA = other.mFillColorNA;
   mBorder = other.mBorder;
   mBorderThickness = other.mBorderThickness;
   mBorderColor = other.mBorderColor;
   mBorderColorHL = other.mBorderColorHL;
   mBorderColorNA = other.mBorderColorNA;
   mBevelColorHL = other.mBevelColorHL;
   mBevelColorLL = other.mBevelColorLL;
   mFontType = other.mFontType;
   mFontSize = other.mFontSize;
   std::copy(std::begin(other.mFontColors), std::end(other.mFontColors), std::begin(mFontColors));
   mFontCharset = other.mFontCharset;
   mAlignment = other.mAlignment;
   mAutoSizeWidth = other.mAutoSizeWidth;
   mAutoSizeHeight = other.mAutoSizeHeight;
   mReturnTab = other.mReturnTab;
   mNumbersOnly = other.mNumbersOnly;
   mCursorColor = other.mCursorColor;
   mTextOffset = other.mTextOffset;
   mBitmapName = other.mBitmapName;
   mSoundButtonDown = other.mSoundButtonDown;
   mSoundButtonOver = other.mSoundButtonOver;
   mProfileForChildren = other.mProfileForChildren;
}

void GuiControlProfile::registerPersistentFields()
{
   Parent::registerPersistentFields();

   addField("tab", TypeBool, Offset(mTabable, GuiControlProfile));
   addField("canKeyFocus", TypeBool, Offset(mCanKeyFocus, GuiControlProfile));
   addField("mouseOverSelected", TypeBool, Offset(mMouseOverSelected, GuiControlProfile));
   addField("modal", TypeBool, Offset(mModal, GuiControlProfile));
   addField("opaque", TypeBool, Offset(mOpaque, GuiControlProfile));
   addField("fillColor", TypeColorI, Offset(mFillColor, GuiControlProfile));
   addField("fillColorHL", TypeColorI, Offset(mFillColorHL, GuiControlProfile));
   addField("fillColorNA", TypeColorI, Offset(mFillColorNA, GuiControlProfile));
   addField("border", TypeS32, Offset(mBorder, GuiControlProfile));
   addField("borderThickness", TypeS32, Offset(mBorderThickness, GuiControlProfile));
   addField("borderColor", TypeColorI, Offset(mBorderColor, GuiControlProfile));
   addField("borderColorHL", TypeColorI, Offset(mBorderColorHL, GuiControlProfile));
   addField("borderColorNA", TypeColorI, Offset(mBorderColorNA, GuiControlProfile));
   addField("bevelColorHL", TypeColorI, Offset(mBevelColorHL, GuiControlProfile));
   addField("bevelColorLL", TypeColorI, Offset(mBevelColorLL, GuiControlProfile));
   addField("fontType", TypeString, Offset(mFontType, GuiControlProfile));
   addField("fontSize", TypeS32, Offset(mFontSize, GuiControlProfile));
   addField("fontCharset", TypeEnum, Offset(mFontCharset, GuiControlProfile), 1, &gCharsetTable);
   addField("fontColors", TypeColorI, Offset(mFontColors, GuiControlProfile), 10);
   static const char* const colorNames[] = {"fontColor",    "fontColorHL",   "fontColorNA",
                                            "fontColorSEL", "fontColorLink", "fontColorLinkHL"};
   // These names are aliases into the fontColors array, not fields with storage of their own. For
   // i = 3, "fontColorSEL" lands 3 * sizeof(ColorI) past the start, which is mFontColors[3], so
   // setting either name changes both. The order must match FontColorIndex.
   for (U32 i = 0; i < 6; ++i)
      addField(colorNames[i], TypeColorI, Offset(mFontColors, GuiControlProfile) + U32(i * sizeof(ColorI)));
   addField("justify", TypeEnum, Offset(mAlignment, GuiControlProfile), 1, &gJustifyTable);
   addField("textOffset", TypePoint2I, Offset(mTextOffset, GuiControlProfile));
   addField("autoSizeWidth", TypeBool, Offset(mAutoSizeWidth, GuiControlProfile));
   addField("autoSizeHeight", TypeBool, Offset(mAutoSizeHeight, GuiControlProfile));
   addField("returnTab", TypeBool, Offset(mReturnTab, GuiControlProfile));
   addField("numbersOnly", TypeBool, Offset(mNumbersOnly, GuiControlProfile));
   addField("cursorColor", TypeColorI, Offset(mCursorColor, GuiControlProfile));
   addField("bitmap", TypeFilename, Offset(mBitmapName, GuiControlProfile));
   addField("soundButtonDown", TypeAudioProfilePtr, Offset(mSoundButtonDown, GuiControlProfile));
   addField("soundButtonOver", TypeAudioProfilePtr, Offset(mSoundButtonOver, GuiControlProfile));
   addField("profileForChildren", TypeSimObjectPtr, Offset(mProfileForChildren, GuiControlProfile));
}

bool GuiControlProfile::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Without a data group the profile is still added successfully; it is just in no group.
   if (SimGroup* group = Sim::getGuiDataGroup())
      group->addObject(this);
   return true;
}

void GuiControlProfile::onRemove()
{
   if (!mHolders.empty())
   {
      // Users keep drawing with the default look rather than reading freed memory; when the default
      // itself goes, they are left without a profile and draw nothing until they get one.
      GuiControlProfile* replacement = findDefaultProfile();
      // If the lookup still finds the profile being removed, handing users to it would leave them
      // pointing at an object about to go.
      if (replacement == this)
         replacement = nullptr;
      // At shutdown the profiles' group goes before the canvas's, so every profile still has users
      // then: that is no mistake of the game's, and not worth a warning.
      if (!Sim::isShuttingDownObjects())
         Con::warn("GuiControlProfile: \"%s\" deleted while in use; its users now use %s",
                   getName() ? getName() : getIdString(), replacement ? "GuiDefaultProfile" : "no profile");
      // Taking the list away first leaves this profile with no holders, so the destructor will not
      // later set the moved pointers to null.
      std::vector<Holder> holders;
      holders.swap(mHolders);
      for (const Holder& holder : holders)
      {
         *holder.slot = replacement;
         if (!replacement)
            continue;
         // The attach matters for a holder with 0 references, which the loop below skips: the
         // replacement must still know its address. A holder that had 2 references is attached and
         // then acquired twice, so it can later release as often as it would have before.
         replacement->attach(holder.slot);
         for (S32 i = 0; i < holder.references; ++i)
            replacement->acquire(holder.slot);
      }
      // The references now count on the replacement, or are gone with no replacement, so they are
      // cleared here in one step instead of through release.
      mRefCount = 0;
      dropResources();
   }
   Parent::onRemove();
}

// Matches the address of the user's pointer, not what it points at. The result points into
// mHolders, so it must not be used after an entry is added or erased.
GuiControlProfile::Holder* GuiControlProfile::findHolder(GuiControlProfile* const* slot)
{
   for (Holder& holder : mHolders)
      if (holder.slot == slot)
         return &holder;
   return nullptr;
}

S32 GuiControlProfile::getHolderRefCount(GuiControlProfile* const* holder) const
{
   for (const Holder& entry : mHolders)
      if (entry.slot == holder)
         return entry.references;
   return 0;
}

// Attaching twice keeps the one entry and its count. Since the address itself is stored, the owner
// must detach before its pointer is destroyed or moved; otherwise onRemove or the destructor would
// write through a dead address.
void GuiControlProfile::attach(GuiControlProfile** holder)
{
   if (!findHolder(holder))
      mHolders.push_back({holder, 0});
}

// Attaching first guarantees that the lookup after it finds an entry. Both counts rise together,
// which keeps mRefCount equal to the sum of the holders' references.
void GuiControlProfile::acquire(GuiControlProfile** holder)
{
   attach(holder);
   ++findHolder(holder)->references;

   // The old value is tested: only the step from 0 to 1 goes on to load.
   if (mRefCount++ != 0)
      return;
   loadResources();
}

void GuiControlProfile::release(GuiControlProfile** holder)
{
   Holder* entry = findHolder(holder);
   // A holder that is unknown or has nothing left changes nothing, so one user's extra release
   // cannot use up another user's reference.
   if (!entry || entry->references == 0 || mRefCount == 0)
      return;
   --entry->references;
   if (--mRefCount == 0)
      dropResources();
}

void GuiControlProfile::detach(GuiControlProfile** holder)
{
   Holder* entry = findHolder(holder);
   if (!entry)
      return;
   // Going through release lets the last reference drop the resources. The loop ends because
   // mRefCount is the sum of all holders' references, so release cannot return early while this
   // entry still has some.
   while (entry->references > 0)
   {
      release(holder);
      entry = findHolder(holder);
   }
   // The distance from the start of the array turns the entry pointer into the index to erase.
   mHolders.erase(mHolders.begin() + (entry - mHolders.data()));
}

void GuiControlProfile::loadResources()
{
   sFontCacheDirectory = StringTable->insert(Con::getVariable("$GUI::fontCacheDirectory"));

   // Fonts are always made for character set 0, whatever fontCharset says. An absurd size is
   // taken down to the largest a font is made at, naming the profile so the game maker finds it.
   char caller[128];
   std::snprintf(caller, sizeof(caller), "GuiControlProfile '%s'", getName() ? getName() : "");
   // Negative sizes become 0 before the conversion to unsigned, where -1 would turn into
   // 4294967295 and pass for a huge font.
   const U32 fontSize = GFont::limitSize(U32(std::max(mFontSize, 0)), caller);
   mFont = GFont::create(mFontType, fontSize, sFontCacheDirectory, 0);
   if (mFont.isNull())
      Con::error("Failed to load/create profile font (%s/%d)", mFontType ? mFontType : "", mFontSize);

   // The bitmap stays in memory so that it can be cut into the bitmap array.
   // Most profiles have no bitmap at all: only one that names a bitmap can fail to load it.
   if (mBitmapName && *mBitmapName)
   {
      mTextureHandle = TextureHandle(mBitmapName, KeepBitmapTexture, false);
      if (!mTextureHandle)
         Con::error("Failed to load profile bitmap (%s)", mBitmapName);
   }
   else
      mTextureHandle = TextureHandle();

   // These three border kinds get their rectangles cut at load time. For other borders the cutting
   // waits until somebody calls createBitmapArray. It must follow the texture load, as it reads
   // the bitmap from that handle.
   if (mBorder == -1 || mBorder == -2 || mBorder == -3)
      createBitmapArray();
}

// Empties the handles only. The rectangles stay, so a later load finds them and does not cut
// again.
void GuiControlProfile::dropResources()
{
   mFont = Resource<GFont>();
   mTextureHandle = TextureHandle();
}

S32 GuiControlProfile::createBitmapArray()
{
   if (!mBitmapArrayRects.empty())
      return S32(mBitmapArrayRects.size());
   // There is no bitmap before the first acquire, after the last release or when loading failed;
   // the count is then 0 and a later call tries again.
   GBitmap* bitmap = mTextureHandle.getBitmap();
   if (!bitmap)
      return 0;
   if (!cutBitmapArray(*bitmap, mBitmapArrayRects))
   {
      Con::error("Failed to create bitmap array from %s for profile %s - couldn't ascertain seperator color!",
                 mBitmapName ? mBitmapName : "", getName() ? getName() : getIdString());
      return 0;
   }
   return S32(mBitmapArrayRects.size());
}

void setHeldProfile(GuiControlProfile** holder, GuiControlProfile* profile)
{
   GuiControlProfile* old = *holder;
   // Without this early return, reassigning the same profile could drop its last reference and
   // load the font and bitmap again.
   if (old == profile)
      return;
   // Whatever the holder held moves with it; a holder that held nothing takes one reference.
   S32 references = old ? old->getHolderRefCount(holder) : 0;
   // The count had to be read before this, because detach forgets the entry.
   if (old)
      old->detach(holder);
   *holder = profile;
   if (!profile)
      return;
   profile->attach(holder);
   // A holder with 3 references acquires the new profile 3 times. One that held null, or was
   // attached with 0 references, gets max(0, 1) = 1.
   for (S32 i = 0; i < std::max(references, 1); ++i)
      profile->acquire(holder);
}

// ---- TypeGuiProfile ---------------------------------------------------------------------------

IMPLEMENT_CONSOLE_TYPE_CUSTOM(TypeGuiProfile, GuiControlProfile*, "GuiProfile")
END_CONSOLE_TYPE(TypeGuiProfile)

CONSOLE_TYPE_GET(TypeGuiProfile)
{
   const GuiControlProfile* profile = *static_cast<GuiControlProfile* const*>(dataPtr);
   // A name longer than 255 characters is cut to fit the buffer with its terminator.
   char* buffer = Con::allocReturnBuffer(256);
   if (!profile)
      buffer[0] = 0;
   else if (profile->getName())
      std::snprintf(buffer, 256, "%s", profile->getName());
   else
      std::snprintf(buffer, 256, "%s", profile->getIdString());
   return buffer;
}

CONSOLE_TYPE_SET(TypeGuiProfile)
{
   GuiControlProfile* profile = nullptr;
   if (argc == 1)
      Sim::findObject(argv[0], profile);
   // An unknown name, or more than one value, selects the default profile. If that is missing too,
   // the holder is set to null.
   if (!profile)
      profile = findDefaultProfile();
   // The field must not be written directly: the old profile would keep this address in its
   // holders and the new one would not know it.
   setHeldProfile(static_cast<GuiControlProfile**>(dataPtr), profile);
}
