#pragma once
// A view of one MessageVector: every line wrapped to the control's width (later rows indented),
// colour codes carried from run to run within a line, addresses of the allowed schemes underlined
// and reported to "urlClickCallback" when clicked. The view follows the vector as a spectator and
// keeps its enclosing scroll control at the bottom when it was there.

#include "core/unicode.h"
#include "gui/controls/messageVector.h"
#include "gui/core/guiControl.h"

#include <vector>

class GuiMessageVectorCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum
   {
      MaxAllowedMatches = 16,
      /// How much of a scheme name is looked for.
      MaxMatchLength = 500,
   };

   /// Characters [first, last] of a line, both included; an empty row has last = first - 1.
   struct Range
   {
      S32 first;
      S32 last;
   };
   struct Link
   {
      S32 matchIndex; ///< the `allowedMatches` entry that made it
      S32 first;
      S32 last;
   };
   /// A piece of a row drawn in one way: plain text (link -1) or the text of one link.
   struct Run
   {
      S32 link;
      S32 first;
      S32 last;
   };
   struct LineLayout
   {
      std::vector<UTF16> text; ///< the line in the units the fonts measure, 0-terminated
      std::vector<Range> rows;
      std::vector<Link> links;
      std::vector<std::vector<Run>> runs; ///< per row, left to right
      S32 firstRow = 0;                   ///< among all rows of the view
   };

   GuiMessageVectorCtrl();
   ~GuiMessageVectorCtrl() override;
   DECLARE_CONOBJECT(GuiMessageVectorCtrl);
   static void registerPersistentFields();

   bool onWake() override;
   void onSleep() override;
   void onRemove() override;
   void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;

   /// Follows the vector (replaying its lines); false without one or while asleep.
   bool attach(MessageVector* vector);
   void detach();
   bool isAttached() const { return mMessageVector != nullptr; }
   MessageVector* getAttached() const { return mMessageVector; }

   virtual void lineInserted(U32 index);
   virtual void lineDeleted(U32 index);
   virtual void vectorDeleted();

   /// The font's height plus `lineSpacing`, never below 1.
   S32 getRowHeight() const;
   U32 getNumLines() const { return U32(mLines.size()); }
   const LineLayout& getLineLayout(U32 index) const { return mLines[index]; }
   S32 getTotalRows() const;
   /// The line and link under a canvas point; (-1, -1) when none, link -1 over plain text.
   void findLinkAt(const Point2I& canvasPoint, S32& lineIndex, S32& linkIndex);

protected:
   static void spectatorCallback(void* spectatorKey, MessageVector::SpectatorMessage message, U32 index);

   void findLinks(LineLayout& line) const;
   void wrapRows(LineLayout& line);
   void splitRuns(LineLayout& line) const;
   /// First-row indexes from the line on, then the control's height.
   void updateRowIndexes(U32 fromLine);
   void resizeToRows();
   /// How many units from the start fit the width (ever longer prefixes, found by doubling and
   /// halving instead of one by one).
   S32 countFitting(const UTF16* text, S32 length, S32 width) const;

   S32 mLineSpacing = 0;
   S32 mLineContinuationIndent = 10;
   const char* mAllowedMatches[MaxAllowedMatches] = {};
   ColorI mMatchColor{0, 0, 255, 255};
   S32 mMaxColorIndex = 9;

   MessageVector* mMessageVector = nullptr;
   bool mMouseDown = false;
   S32 mMouseSpecialLine = -1;
   S32 mMouseSpecialRef = -1;

   std::vector<LineLayout> mLines;
};
