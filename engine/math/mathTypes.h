#pragma once
// Console types of the math values, so that persistent fields and bound variables can hold points,
// rectangles, boxes, matrix parts and point lists as script text.

#include "console/consoleTypes.h"

DECLARE_CONSOLE_TYPE(TypePoint2I)        // Point2I, "x y"
DECLARE_CONSOLE_TYPE(TypePoint2F)        // Point2F, "x y" (three decimals)
DECLARE_CONSOLE_TYPE(TypePoint3F)        // Point3F, "x y z"
DECLARE_CONSOLE_TYPE(TypePoint4F)        // Point4F, "x y z w"
DECLARE_CONSOLE_TYPE(TypeRectI)          // RectI, "x y width height"
DECLARE_CONSOLE_TYPE(TypeRectF)          // RectF, "x y width height"
DECLARE_CONSOLE_TYPE(TypeMatrixPosition) // MatrixF, its fourth column: "x y z" or "x y z w"
DECLARE_CONSOLE_TYPE(TypeMatrixRotation) // MatrixF, its rotation block as "axisX axisY axisZ degrees"
DECLARE_CONSOLE_TYPE(TypeBox3F)          // Box3F, "xMin yMin zMin xMax yMax zMax"
DECLARE_CONSOLE_TYPE(TypePoint2FVector)  // Vector<Point2F>, "x1 y1 x2 y2 ..."
