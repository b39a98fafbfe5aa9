#include "scene/tiles/polygonSquareClip.h"

#include <cmath>

std::vector<Point2F> z2dClipPolygonToSquare(const Point2F* points, U32 count)
{
   std::vector<Point2F> out;
   if (!points || count < 3)
      return out;
   out.assign(points, points + count);
   // The polygon is cut by each side of the square in turn (keeping the side towards the
   // square's inside), which for a convex polygon leaves exactly the shared part.
   for (U32 side = 0; side < 4 && !out.empty(); ++side)
   {
      const U32 axis = side % 2;         // 0: x, 1: y
      const F32 sign = side < 2 ? 1.0f : -1.0f; // keep v <= 1, then v >= -1
      auto inside = [&](const Point2F& p) { return sign * (axis == 0 ? p.x : p.y) <= 1.0f; };
      std::vector<Point2F> kept;
      for (size_t i = 0; i < out.size(); ++i)
      {
         const Point2F& a = out[i];
         const Point2F& b = out[(i + 1) % out.size()];
         const bool aIn = inside(a), bIn = inside(b);
         if (aIn)
            kept.push_back(a);
         if (aIn != bIn)
         {
            const F32 av = axis == 0 ? a.x : a.y, bv = axis == 0 ? b.x : b.y;
            const F32 t = (sign - av) / (bv - av);
            Point2F crossing = a + (b - a) * t;
            // Exactly on the side, whatever the rounding of t.
            (axis == 0 ? crossing.x : crossing.y) = sign;
            kept.push_back(crossing);
         }
      }
      out.swap(kept);
   }
   // Corners that coincide or lie on a straight line add nothing and would read as not convex.
   std::vector<Point2F> clean;
   for (const Point2F& p : out)
      if (clean.empty() || std::fabs(p.x - clean.back().x) > 1.0e-6f || std::fabs(p.y - clean.back().y) > 1.0e-6f)
         clean.push_back(p);
   while (clean.size() > 1 && std::fabs(clean.front().x - clean.back().x) <= 1.0e-6f &&
          std::fabs(clean.front().y - clean.back().y) <= 1.0e-6f)
      clean.pop_back();
   for (bool removed = true; removed && clean.size() >= 3;)
   {
      removed = false;
      for (size_t i = 0; i < clean.size(); ++i)
      {
         const Point2F& a = clean[(i + clean.size() - 1) % clean.size()];
         const Point2F& b = clean[i];
         const Point2F& c = clean[(i + 1) % clean.size()];
         if (std::fabs((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x)) <= 1.0e-7f)
         {
            clean.erase(clean.begin() + std::ptrdiff_t(i));
            removed = true;
            break;
         }
      }
   }
   // A cut of no area (the polygon only touches the square) leaves the tile as it was.
   if (clean.size() < 3)
      clean.clear();
   return clean;
}
