#pragma once
// z2dTextObject: text shown in a 2D scene, laid out in world units inside the object so that it
// scales with the camera. It keeps several pixel sizes of one face and draws with the one that
// matches the line height on screen, so the glyphs stay sharp at any zoom. Without word wrap the
// object sizes itself to its text. It has no object stream of its own: scripts save it through
// its fields.
//
// The layout itself is z2dTextLayout's; this class holds the text, the fonts and the fields, and
// draws the glyph quads (scene/kinds/textObjectRender.cpp).

#include "scene/object/sceneObject.h"
#include "scene/kinds/textLayout.h"
#include "core/unicode.h"
#include "dgl/gFont.h"

#include <vector>

class z2dTextObject : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   struct FontEntry
   {
      Resource<GFont> font;
      S32 size = 0;
   };

   z2dTextObject();
   ~z2dTextObject() override;
   DECLARE_CONOBJECT(z2dTextObject);
   static void registerPersistentFields();

   void copyTo(SimObject* object) override;
   /// Stretching the object stretches its characters: line height and aspect ratio follow.
   void setSize(const Point2F& size) override;
   void integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override;
   void renderObject(const RectF& view, const RectF& clip) override;

   // ---- fonts -----------------------------------------------------------------------------------
   /// Makes the face at the size and keeps it; false, with the warning, without a face name, for
   /// a size already kept or one the font layer cannot make.
   bool addFontSize(S32 size);
   /// Releases that size's font at once; a warning when no such size is kept.
   void removeFontSize(S32 size);
   void removeAllFontSizes();
   /// The size that makes characterHeight world units fill their share of screenHeight pixels
   /// when the camera shows cameraHeight units.
   bool addAutoFontSize(S32 screenHeight, F32 cameraHeight, F32 characterHeight);
   /// Every kept size is made again in the new face; false when none could be (the name is then
   /// cleared) or none was kept.
   virtual bool setFont(const char* name);
   const char* getFontName() const { return mFontName ? mFontName : ""; }
   const std::vector<FontEntry>& getFontEntries() const { return mFontEntries; }
   std::vector<S32> getFontSizes() const;
   /// The index of the entry to draw a line of that many pixels with; -1 without entries.
   S32 findFontForSize(S32 pixels) const;

   // ---- text ------------------------------------------------------------------------------------
   virtual void setText(const WideStringBuffer& text);
   virtual void setText(const UTF8* text);
   const WideStringBuffer& getText() const { return mText; }
   S32 getCursor() const { return mCursor; }
   S32 getSelectionEnd() const { return mSelectionEnd; }

   // ---- layout fields ---------------------------------------------------------------------------
   void setWordWrap(bool on);
   bool getWordWrap() const { return mWordWrap; }
   void setHideOverflow(bool on) { mHideOverflow = on; }
   bool getHideOverflow() const { return mHideOverflow; }
   void setTextAlign(S32 align);
   S32 getTextAlign() const { return mTextAlign; }
   void setLineHeight(F32 height);
   F32 getLineHeight() const { return mLineHeight; }
   void setAspectRatio(F32 ratio);
   F32 getAspectRatio() const { return mAspectRatio; }
   void setLineSpacing(F32 spacing);
   F32 getLineSpacing() const { return mLineSpacing; }
   void setCharacterSpacing(F32 spacing);
   F32 getCharacterSpacing() const { return mCharacterSpacing; }
   void setAutoSize(bool on) { mAutoSize = on; }
   bool getAutoSize() const { return mAutoSize; }

   /// With a font and no word wrap: the object takes the size of its text, keeping the corner its
   /// alignment hangs from.
   void autoSizeText();
   /// The character records, laid out again first when something changed.
   const std::vector<z2dTextCharRecord>& getLayout();
   z2dTextLayoutParams getLayoutParams() const;
   bool getLayoutDirty() const { return mLayoutDirty; }

protected:
   /// Draws the glyph quads with the font at that entry (scene/kinds/textObjectRender.cpp).
   virtual void renderText(GFont& font);
   virtual void renderCursor(GFont& font);

private:
   void layoutText();
   /// The first entry's font, or null.
   GFont* firstFont() const;

   bool mLayoutDirty = true;
   bool mWordWrap = false;
   bool mHideOverflow = true;
   S32 mTextAlign = z2dTextAlignLeft;
   F32 mLineHeight = 12.0f;
   F32 mAspectRatio = 1.0f;
   F32 mLineSpacing = 0.0f;
   F32 mCharacterSpacing = 0.0f;
   std::vector<FontEntry> mFontEntries;
   WideStringBuffer mText;
   std::vector<z2dTextCharRecord> mLayout;
   const char* mFontName = nullptr;
   S32 mCursor = 0;
   S32 mSelectionEnd = -1;
   bool mCursorVisible = false;
   ColorF mCursorColor = ColorF(0, 0, 0, 1);
   F32 mBlinkTimer = 0.0f;
   bool mAutoSize = true;

   // Storage the console-typed fields point at; the values live in the members above and the
   // fields read and write through their own functions.
   [[maybe_unused]] const char* mTextField = nullptr;
   [[maybe_unused]] const char* mFontField = nullptr;
   Vector<F32> mFontSizesField;
   ColorF mTextColorField;

   friend struct z2dTextObjectFields;
};
