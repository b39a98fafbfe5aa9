#pragma once
// pathAStar2d: one A* path over a pathGrid2d. A calculation searches the grid's cells from the
// start point's cell to the destination's and keeps the result as records: the exact start point,
// then the centre of every cell entered, each with the direction toward the next record and the
// world distance to it. Records whose directions differ by less than 5 degrees can be merged.
// Positions and directions at any distance along the path come from straight lines or a
// Catmull-Rom spline through the records.
//
// Records are kept in the grid's object space, so they follow the grid (and its layer) when it
// moves or turns; their lengths are world distances at the time of the calculation.

#include "scene/paths/pathOpenList.h"
#include "scene/object/sceneObject.h"

#include <vector>

class pathGrid2d;

struct pathAStarRecord
{
   /// In the grid's object space: -1 to +1 across the grid.
   Point2F position;
   /// Degrees, 0 <= angle < 360: toward the next record (for the last, as it was reached).
   F32 angle = 0.0f;
   /// World distance to the next record; 0 for the last.
   F32 length = 0.0f;
};

/// Degrees from world point a to world point b: 0 toward -y, 90 toward +x, 180 toward +y.
F32 pathDirectionAngle(const Point2F& a, const Point2F& b);

/// Merges each record into the one before it while their rounded angles differ by less than 5
/// degrees, adding its length; the last record is never merged away.
void pathMergeRecords(std::vector<pathAStarRecord>& records);

class pathAStar2d : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   pathAStar2d() = default;
   pathAStar2d(pathGrid2d* grid, bool noDiagonal);
   DECLARE_CONOBJECT(pathAStar2d);

   /// A search from start to destination (world points); false when either is off the grid or
   /// blocked (with a warning) or no path joins them (silently). A failure leaves the path empty.
   bool calculate(const Point2F& start, const Point2F& destination, bool cutCorners, bool optimise);
   /// Empties the open list and resets the grid's nodes; the records stay.
   bool clear();
   void emptyPath();

   /// Null for a path made by script, or once its grid is gone.
   pathGrid2d* getGrid() const;
   U32 getSteps() const { return mSteps; }
   F32 getDistance() const { return mDistance; }
   const std::vector<pathAStarRecord>& getRecords() const { return mRecords; }
   bool getNoDiagonal() const { return mNoDiagonal; }
   /// Entries the open list held at most in the last search.
   U32 getOpenListPeak() const { return mOpenListPeak; }

   // ---- positions along the path (scene/paths/pathAStarQueries.cpp) ----------------------------------------------
   /// The world point of a record through the grid.
   Point2F recordWorldPoint(U32 index) const;
   /// The record a distance falls in and the fraction of its length; the last record when none.
   void getCurrentNode(F32 distance, U32& index, F32& fraction) const;
   /// False for an empty path.
   bool getLinearPoint(F32 distance, Point2F& point) const;
   bool getSplinePoint(F32 distance, Point2F& point) const;
   /// Truncated degrees from the point at distance to the one 10 further (or 10 before to it).
   bool getAngle(F32 distance, bool spline, S32& angle) const;

private:
   void buildPath(S32 destX, S32 destY, S32 startX, S32 startY, const Point2F& start);
   void optimisePath();
   void insertRecord(const pathAStarRecord& record);

   WatchedObjectPtr<pathGrid2d> mGrid;
   std::vector<pathAStarRecord> mRecords;
   U32 mSteps = 0;
   F32 mDistance = 0.0f;
   pathOpenList mOpenList;
   U32 mOpenListPeak = 0;
   bool mNoDiagonal = false;
};
