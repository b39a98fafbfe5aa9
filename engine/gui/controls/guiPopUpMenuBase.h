#pragma once
// The drop-down list shared by the plain pop-up menu and the one with category rows: a text
// control showing the chosen entry with a small arrow, which opens a list of its entries when
// pressed. The open list is three temporary controls: a background covering the canvas, pushed
// as a dialog on layer 99 (a press on it closes the list), a scroll control on it and the list
// inside. Closing pops the background at once and deletes the three only after the current input
// dispatch or sleep pass has returned, since closing is reached from their own handlers.
//
// This class has no class record of its own: both menus are, for scripts, text controls.

#include "core/tVector.h"
#include "dgl/gTexManager.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/controls/guiTextListCtrl.h"

class GuiScrollCtrl;
class GuiPopUpMenuBase;

/// Covers the canvas while the list is open; a press anywhere on it closes the list.
class GuiPopUpBackgroundCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   explicit GuiPopUpBackgroundCtrl(GuiPopUpMenuBase* popUp) : mPopUp(popUp) {}
   void onMouseDown(const GuiEvent& event) override;
   /// Transparent: only the scroll control and list on it are drawn.
   void onRender(Point2I offset, const RectI& updateRect) override { renderChildren(offset, updateRect); }
   /// After closing, the companion belongs to nobody.
   void forgetPopUp() { mPopUp = nullptr; }

private:
   WatchedObjectPtr<GuiPopUpMenuBase> mPopUp; ///< watched: the menu may be deleted while its list is open
};

/// The open list. For scripts it is a text list.
class GuiPopupTextListCtrl : public GuiTextListCtrl
{
   typedef GuiTextListCtrl Parent;

public:
   explicit GuiPopupTextListCtrl(GuiPopUpMenuBase* popUp) : mPopUp(popUp) {}
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;
   void onCellSelected(Point2I cell) override;
   void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;
   void forgetPopUp() { mPopUp = nullptr; }

private:
   WatchedObjectPtr<GuiPopUpMenuBase> mPopUp; ///< watched: the menu may be deleted while its list is open
};

class GuiPopUpMenuBase : public GuiTextCtrl
{
   typedef GuiTextCtrl Parent;

public:
   /// Bytes of an entry's text; longer texts are cut at the last whole UTF-8 character.
   static constexpr U32 MaxEntryBytes = 255;
   /// The canvas layer the open list's background is pushed on.
   static constexpr S32 PopUpLayer = 99;

   struct Entry
   {
      char text[MaxEntryBytes + 1] = {};
      S32 id = 0;
      U16 hotKey = 0; ///< the character after the first "~"; stored only
      U16 scheme = 0; ///< 0: the profile's colours
      bool usesColorBox = false;
      ColorI colorBox;
   };
   struct Scheme
   {
      U32 id = 0;
      ColorI fontColor;
      ColorI fontColorHL;
      ColorI fontColorSEL;
   };

   explicit GuiPopUpMenuBase(bool categories);
   ~GuiPopUpMenuBase() override;
   static void registerPersistentFields();

   bool onAdd() override;
   void onRemove() override;
   bool onWake() override;
   void onSleep() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override { onAction(); }
   void onMouseEnter(const GuiEvent& event) override { mMouseOver = true; }
   void onMouseLeave(const GuiEvent& event) override { mMouseOver = false; }
   bool onKeyDown(const GuiEvent& event) override;
   /// Opens the list; ignored while it is open, without a canvas or asleep.
   void onAction() override;

   virtual void createPopUp();
   virtual void repositionPopup() {}
   /// Reports the choice and takes the list down; nothing while it is closed.
   virtual void closePopUp();

   void addEntry(const char* text, S32 id, U32 scheme);
   void addScheme(U32 id, const ColorI& fontColor, const ColorI& fontColorHL, const ColorI& fontColorSEL);
   void clear();
   void sort();
   void sortID();
   /// notify raises the callbacks and runs `Command` as the reference says; the Ex variant raises
   /// "onCancel" even when the script does not define it.
   void setSelected(S32 id, bool notify = true);
   void setFirstSelected();
   void setNoneSelected();
   /// The selected entry's id, 0 when none.
   S32 getSelected() const;
   const char* getTextById(S32 id) const;
   S32 findText(const char* text) const;
   S32 size() const { return S32(mEntries.size()); }
   void replaceText(bool replace) { mReplaceText = replace; }
   void setEnumContent(const char* className, const char* fieldName);
   void setBitmap(const char* name);

   /// The text colour of the row of that id.
   ColorI rowColor(S32 id, bool selected, bool mouseOver) const;
   /// The colour box of the first entry with that id; false when it has none.
   bool colorBoxOf(S32 id, ColorI& box) const;
   bool hasCategories() const { return mCategories; }
   bool listHasCategoryRow() const;

   bool isOpen() const { return mInAction; }
   S32 getSelectedIndex() const { return mSelIndex; }
   const Vector<Entry>& getEntries() const { return mEntries; }
   GuiPopupTextListCtrl* getOpenList() const { return mTl; }
   GuiScrollCtrl* getOpenScroll() const { return mSc; }
   GuiPopUpBackgroundCtrl* getOpenBackground() const { return mBackground; }
   /// Set by a press on the background before it closes the list.
   void setBackgroundCancel(bool cancel) { mBackgroundCancel = cancel; }
   bool getBackgroundCancel() const { return mBackgroundCancel; }

protected:
   GuiControlProfile* childProfile() const;
   bool hasBitmapBorder() const;
   void reverseTextList();

   bool mBackgroundCancel = false;
   // The open list's parts are script objects a script may delete while they show: watched.
   WatchedObjectPtr<GuiPopupTextListCtrl> mTl;
   WatchedObjectPtr<GuiScrollCtrl> mSc;
   WatchedObjectPtr<GuiPopUpBackgroundCtrl> mBackground;
   Vector<Entry> mEntries;
   Vector<Scheme> mSchemes;
   S32 mSelIndex = -1;
   S32 mMaxPopupHeight = 200;
   S32 mRevNum = 0;
   bool mInAction = false;
   bool mReplaceText = false;
   bool mMouseOver = false;
   bool mScrollBarUsesNAColor = false;
   bool mReverseTextList = false;
   bool mHotTrackCallback = false; ///< only the variant with categories registers it
   const char* mBitmapName = nullptr;
   Point2I mBitmapBounds{16, 16};
   TextureHandle mTextureNormal;
   TextureHandle mTextureDepressed;
   bool mCategories;
};

namespace PopUpScript
{
void add(GuiPopUpMenuBase* menu, S32 argc, const char** argv);
void addScheme(GuiPopUpMenuBase* menu, const char** argv);
} // namespace PopUpScript

/// The script methods both menus answer alike, defined for one class. `setSelected` is left to
/// each class: the two differ in their arguments.
#define POPUP_MENU_SCRIPT_METHODS(Class)                                                                      \
   CONSOLE_METHOD(Class, add, void, 4, 5, "(string text, int id, int scheme=0) Adds an entry.")              \
   {                                                                                                        \
      PopUpScript::add(object, argc, argv);                                                                 \
   }                                                                                                        \
   CONSOLE_METHOD(Class, addScheme, void, 6, 6, "(int id, fontColor, fontColorHL, fontColorSEL) Adds a colour scheme.") \
   {                                                                                                        \
      PopUpScript::addScheme(object, argv);                                                                 \
   }                                                                                                        \
   CONSOLE_METHOD(Class, setText, void, 3, 3, "(string text) Shows the text.") { object->setText(argv[2]); } \
   CONSOLE_METHOD(Class, getText, const char*, 2, 2, "() The shown text.") { return object->getText(); }    \
   CONSOLE_METHOD(Class, clear, void, 2, 2, "() Removes every entry; the schemes stay.") { object->clear(); } \
   CONSOLE_METHOD(Class, sort, void, 2, 2, "() Orders the entries by text, case ignored.") { object->sort(); } \
   CONSOLE_METHOD(Class, sortID, void, 2, 2, "() Orders the entries by id.") { object->sortID(); }         \
   CONSOLE_METHOD(Class, forceOnAction, void, 2, 2, "() Opens the list.") { object->onAction(); }          \
   CONSOLE_METHOD(Class, forceClose, void, 2, 2, "() Closes the list.") { object->closePopUp(); }          \
   CONSOLE_METHOD(Class, getSelected, S32, 2, 2, "() The selected entry's id, 0 when none.")                \
   {                                                                                                        \
      return object->getSelected();                                                                         \
   }                                                                                                        \
   CONSOLE_METHOD(Class, setFirstSelected, void, 2, 2, "() Selects the first entry.") { object->setFirstSelected(); } \
   CONSOLE_METHOD(Class, setNoneSelected, void, 2, 2, "() Selects nothing, silently.") { object->setNoneSelected(); } \
   CONSOLE_METHOD(Class, getTextById, const char*, 3, 3, "(int id) The text of the first entry with the id.") \
   {                                                                                                        \
      const char* text = object->getTextById(Str::toInt(argv[2]));                                          \
      char* out = Con::allocReturnBuffer(U32(std::strlen(text) + 1));                                       \
      std::strcpy(out, text);                                                                               \
      return out;                                                                                           \
   }                                                                                                        \
   CONSOLE_METHOD(Class, setEnumContent, void, 4, 4, "(string class, string field) Adds the labels of an enumerated field.") \
   {                                                                                                        \
      object->setEnumContent(argv[2], argv[3]);                                                             \
   }                                                                                                        \
   CONSOLE_METHOD(Class, findText, S32, 3, 3, "(string text) The id of the first entry of exactly that text, -1 when none.") \
   {                                                                                                        \
      return object->findText(argv[2]);                                                                     \
   }                                                                                                        \
   CONSOLE_METHOD(Class, size, S32, 2, 2, "() The number of entries.") { return object->size(); }         \
   CONSOLE_METHOD(Class, replaceText, void, 3, 3, "(bool replace) Whether choosing an entry shows its text.") \
   {                                                                                                        \
      object->replaceText(Str::toInt(argv[2]) != 0);                                                        \
   }
