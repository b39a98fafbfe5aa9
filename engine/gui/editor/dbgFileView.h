#pragma once
// DbgFileView: the source pane of a script debugger. It shows one script file as a column of
// lines, marks the lines where a breakpoint can go ("-") and those that carry one ("#"), points at
// the line where execution stopped ("=>"), highlights a found text or a dragged character range,
// and reports the variable under the mouse. It does not talk to the debugger: the debugger scripts
// drive it through its methods and answer its callbacks ("onSetBreakPoint", "onRemoveBreakPoint",
// "onSetWatch"), and the global script function DbgSetCursorWatch hears the hovered variable.

#include "gui/controls/guiArrayCtrl.h"
#include "core/stringTable.h"
#include "core/tVector.h"

class DbgFileView : public GuiArrayCtrl
{
   typedef GuiArrayCtrl Parent;

public:
   /// Where a row's parts sit, from the row's left.
   enum Layout : S32
   {
      BreakMarkX = 4,
      CurrentLineMarkX = 12,
      TextX = 44,
   };

   struct SourceLine
   {
      bool breakPosition = false;
      bool hasBreak = false;
      char* text = nullptr; ///< owned; tabs written as three blanks, carriage returns dropped
   };

   DbgFileView() = default;
   ~DbgFileView() override;
   DECLARE_CONOBJECT(DbgFileView);

   bool onWake() override;
   void onPreRender() override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;

   /// Loads the file through the resource manager; the file shown already is not loaded again.
   bool open(const char* fileName);
   /// Marks the line where execution stopped (none for a negative line) and, for a line, scrolls
   /// to it.
   void setCurrentLine(S32 line, bool selected);
   /// "<file>\t<line>" of the stop.
   const char* getCurrentLine();
   void clearBreakPositions();
   /// Lines are 1-based; lines outside the file are ignored.
   void setBreakPosition(S32 line);
   void setBreak(S32 line);
   void removeBreak(S32 line);
   /// The next match (letter case ignored) after the last one, from the top for a new text;
   /// scrolls it into view and highlights it.
   bool findString(const char* text);

   U32 getLineCount() const { return mLines.size(); }
   const SourceLine& getLine(U32 index) const { return mLines[index]; }
   S32 getHighlightStart() const { return mHighlightStart; }
   S32 getHighlightEnd() const { return mHighlightEnd; }
   const char* getHoverVariable() const { return mHoverVariable; }

   /// The index of the character under x (pixels from the text's left) in the profile font, or -1
   /// past the end or for empty text.
   S32 charAtX(const char* text, S32 x);
   /// Splits file text into lines: at '\n', tabs as three blanks, '\r' dropped, no line for a
   /// trailing newline.
   static Vector<char*> buildLines(const char* text);

private:
   void freeLines();
   void computeCellSize();
   void scrollToLine(S32 line);
   /// The row and column of a canvas point; false outside the grid.
   bool cellUnder(Point2I canvasPoint, Point2I& cell, Point2I& local);
   /// The $ or % name under the canvas point, kept in the hover fields; false (cleared) when none.
   bool findHoverVariable(Point2I canvasPoint);
   void clearHover();
   S32 textWidth(const char* text, U32 count);

   Vector<SourceLine> mLines;
   InternedString mFileName = nullptr;
   InternedString mStopFileName = nullptr;
   S32 mStopLine = -1;
   bool mDragging = false;
   S32 mDragAnchorChar = 0;
   S32 mHighlightStart = -1;
   S32 mHighlightEnd = -1;
   char mHoverVariable[256] = {};
   char mHoverValue[256] = {};
   S32 mHoverVarStart = 0;
   S32 mHoverVarEnd = 0;
   char mFindText[256] = {};
   S32 mFindLine = -1;
};
