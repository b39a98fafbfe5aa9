// A tile layer in the scene's collisions: which tile bodies a query answers with and where they
// stand (placed once per tick, turned with a turned layer), what "onCollision" says of the tile met,
// and a polygon laid over the whole layer cut into its tiles, the cut checked against Shapely.
// ctest: PROCESSORS 1

#include "scene/tiles/tileTestFixture.h"
#include "scene/tiles/polygonSquareClip.h"
#include "support/pythonSupport.h"

#include <cmath>
#include <sstream>
#include <vector>

namespace
{
   /// A layer of size "cx cy 1 1" spread over (0, 0) to (cx, cy), a static tile in every cell.
   z2dTileLayer* filledLayer(TileTest& test, z2dTileLayer* layer, F32 width, F32 height)
   {
      layer->setArea(Point2F(0.0f, 0.0f), Point2F(width, height));
      layer->updateSpatialConfig(false);
      for (U32 y = 0; y < layer->getTileCountY(); ++y)
         for (U32 x = 0; x < layer->getTileCountX(); ++x)
            EXPECT_TRUE(layer->setStaticTile(S32(x), S32(y), "TileSheet", 0));
      return layer;
   }

   std::vector<std::string> namesOf(const Vector<z2dPhysics*>& bodies)
   {
      std::vector<std::string> names;
      for (z2dPhysics* body : bodies)
         names.push_back(body->getName());
      return names;
   }
}

TEST_F(TileTest, CollisionQueriesPlaceEachTileBodyOncePerTick)
{
   z2dTileLayer* layer = filledLayer(*this, newLayer("4 4 1 1", "L"), 4.0f, 4.0f);
   ASSERT_TRUE(layer->setTileCollisionActive(1, 1, true));
   ASSERT_TRUE(layer->setTileCollisionActive(2, 1, true));
   ASSERT_TRUE(layer->setTileCollisionActive(3, 3, true));
   const RectF area(0.5f, 0.5f, 2.0f, 1.0f);

   EXPECT_EQ(namesOf(layer->getCollisionAreaPolys(area)), (std::vector<std::string>{"1 1", "2 1"}))
      << "tiles with collision off, and tiles outside the area, are never listed";
   cTileObject* tile = nullptr;
   ASSERT_TRUE(layer->getTileObject(1, 1, tile) && tile);
   EXPECT_EQ(tile->physics.getPosition(), Point2F(1.5f, 1.5f));
   EXPECT_EQ(tile->physics.getRotation(), 0.0f);

   // A second querying object in the same tick finds the bodies where the first query left them.
   tile->physics.setPosition(Point2F(50.0f, 50.0f));
   EXPECT_EQ(layer->getCollisionAreaPolys(area).size(), 2u);
   EXPECT_EQ(tile->physics.getPosition(), Point2F(50.0f, 50.0f)) << "placed again within one tick";

   // The next tick places them again; a pan moves the content under the area.
   runScript("L.setPanPosition(1, 0);");
   graph->processTick();
   EXPECT_EQ(namesOf(layer->getCollisionAreaPolys(RectF(1.5f, 0.5f, 0.9f, 1.0f))), (std::vector<std::string>{"2 1"}));
   ASSERT_TRUE(layer->getTileObject(2, 1, tile) && tile);
   EXPECT_EQ(tile->physics.getPosition(), Point2F(1.5f, 1.5f));

   // A turned layer turns its bodies with it.
   runScript("L.setPanPosition(0, 0); L.setRotation(30);");
   layer->updateSpatialConfig(false);
   graph->processTick();
   const Vector<z2dPhysics*>& turned = layer->getCollisionAreaPolys(RectF(-10.0f, -10.0f, 30.0f, 30.0f));
   EXPECT_EQ(turned.size(), 3u);
   for (z2dPhysics* body : turned)
      EXPECT_NEAR(body->getRotation(), 30.0f, 0.001f) << body->getName();
}

TEST_F(TileTest, ATileLayerNeverStartsACollisionAndOnCollisionNamesTheTile)
{
   z2dTileLayer* layer = filledLayer(*this, newLayer("4 1 1 1", "L"), 4.0f, 1.0f);
   ASSERT_TRUE(layer->setTileCollisionActive(2, 0, true));
   runScript("L.setCollisionActive(true, true);"
             "function Mover::onCollision(%this, %other, %srcRef, %dstRef) { $Met = %other SPC \"|\" @ %dstRef; }"
             "$Mover = new z2dSceneObject() { class = Mover; };"
             "$Mover.addToScene(TileScene); $Mover.setSize(0.5, 0.5); $Mover.setPosition(2.5, -2);"
             "$Mover.setCollisionActive(true, false); $Mover.setCollisionCallback(true);"
             "$Mover.setCollisionResponse(CLAMP); $Mover.setLinearVelocity(0, 20); $Met = \"\";");
   z2dCollisionStatus status;
   z2dDebugStats stats;
   EXPECT_FALSE(layer->checkCollisionSend(0.1f, status, stats));
   for (int tick = 0; tick < 20 && runScript("return $Met;").empty(); ++tick)
      graph->processTick();
   EXPECT_EQ(runScript("return $Met;"), idOf(layer) + " |2 0");
}

TEST_F(TileTest, ALayerWidePolygonChangesOnlyTheTilesItReaches)
{
   z2dTileLayer* layer = filledLayer(*this, newLayer("4 1 1 1", "L"), 4.0f, 1.0f);
   const std::string untouched = layer->getTileCollision(2, 0);
   // The left quarter of the layer is exactly column 0.
   runScript("L.setCollisionPolyCustom(4, \"-1 -1 -0.5 -1 -0.5 1 -1 1\");");
   EXPECT_EQ(std::string(layer->getTileCollision(0, 0)).substr(0, 2), "1 ");
   EXPECT_EQ(layer->getTileCollision(2, 0), untouched);
   EXPECT_EQ(layer->getTileCollision(3, 0), untouched);
   // Half over columns 1 and 2: each gets its half as a polygon of its own.
   runScript("L.setCollisionPolyCustom(3, \"-0.5 1 0.25 -1 0.25 1\");");
   EXPECT_EQ(std::string(layer->getTileCollision(2, 0)).substr(0, 2), "1 ");
   EXPECT_EQ(layer->getTileCollision(3, 0), untouched);
}

TEST(PolygonSquareClip, AgreesWithShapelyOnRandomConvexPolygons)
{
   // Shapely draws the polygons (convex hulls of random points around the square) and states the
   // intersection; the engine's cut must cover the same area with the same corners.
   const char* const makePolygons = R"(
import random
from shapely.geometry import MultiPoint
random.seed(7)
for _ in range(200):
    cx, cy = random.uniform(-1.6, 1.6), random.uniform(-1.6, 1.6)
    r = random.uniform(0.3, 2.5)
    hull = MultiPoint([(cx + random.uniform(-r, r), cy + random.uniform(-r, r)) for _ in range(7)]).convex_hull
    if hull.geom_type != 'Polygon':
        continue
    points = list(hull.exterior.coords)[:-1]
    print(' '.join('%.6f %.6f' % p for p in points))
)";
   int status = 0;
   const std::string polygons = runPython(".", makePolygons, {}, &status);
   ASSERT_EQ(status, 0) << "python3 with shapely is needed: " << polygons;
   std::ostringstream cuts;
   std::istringstream lines(polygons);
   std::string line;
   int count = 0;
   while (std::getline(lines, line))
   {
      std::istringstream words(line);
      std::vector<Point2F> points;
      float x, y;
      while (words >> x >> y)
         points.emplace_back(x, y);
      const std::vector<Point2F> cut = z2dClipPolygonToSquare(points.data(), U32(points.size()));
      cuts << line << "|";
      for (const Point2F& p : cut)
         cuts << p.x << " " << p.y << " ";
      cuts << "\n";
      ++count;
   }
   ASSERT_GT(count, 150);
   const char* const check = R"(
import sys
from shapely.geometry import Polygon, box
bad = 0
for line in open(sys.argv[1]):
    given, cut = line.rstrip('\n').split('|')
    g = [float(v) for v in given.split()]
    c = [float(v) for v in cut.split()]
    poly = Polygon(list(zip(g[0::2], g[1::2])))
    want = poly.intersection(box(-1, -1, 1, 1))
    ours = list(zip(c[0::2], c[1::2]))
    area = Polygon(ours).area if len(ours) >= 3 else 0.0
    corners = list(want.exterior.coords)[:-1] if want.geom_type == 'Polygon' and not want.is_empty else []
    def near(p, q): return abs(p[0] - q[0]) < 1e-3 and abs(p[1] - q[1]) < 1e-3
    same = all(any(near(p, q) for q in ours) for p in corners) and all(any(near(p, q) for q in corners) for p in ours)
    if abs(area - want.area) > 1e-3 or not same:
        bad += 1
        print('differs:', given, '->', cut, 'want', corners)
print('bad', bad)
)";
   const std::string cutsPath = ::testing::TempDir() + "tileSquareCuts.txt";
   {
      FILE* file = std::fopen(cutsPath.c_str(), "w");
      ASSERT_TRUE(file);
      const std::string text = cuts.str();
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
   }
   const std::string verdict = runPython(".", check, {cutsPath}, &status);
   EXPECT_EQ(status, 0) << verdict;
   EXPECT_NE(verdict.find("bad 0"), std::string::npos) << verdict;
}
