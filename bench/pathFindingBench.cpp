// Path finding and path following.
//  - A* on a 256 x 256 tile layer with 30 % walls (custom data "10"), diagonal steps without
//    corner cutting: the node reset alone, and whole requests (reset and search), over one fixed
//    list of start and destination cells; beside Boost Graph's astar_search on a graph of the same
//    cells and steps in the same run, when its headers were found. Time per request.
//  - z2dPath moving 1,000 objects along LINEAR, BEZIER and CATMULL paths: time per tick; divide
//    by 1,000 for nanoseconds per object per tick.
// Run pinned to one CPU:
//    taskset -c 2 bench/bench_pathFindingBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "scene/paths/pathAStar.h"
#include "scene/paths/pathGrid.h"
#include "scene/paths/path.h"
#include "scene/sceneGraph.h"
#include "scene/tiles/tileLayer.h"
#include "scene/tiles/tileMap.h"
#include "console/console.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "platform/platformFile.h"
#include "sim/simManager.h"
#include "benchTileSheet.h"

#include <benchmark/benchmark.h>

#if ZEMORA_BENCH_BOOST_GRAPH
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#endif

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
   // Side of the square layer in cells. Cell (x, y) has index x + y * kSide in the wall list and
   // in the Boost graph, so (3, 2) is 3 + 512 = 515; the Boost heuristic undoes this with % and /.
   constexpr S32 kSide = 256;

   void startSim() { startSimWithTileSheet("zemoraPathBench"); }

   /// The walls, the grid over them and the requests, made once for every A* benchmark.
   struct Maze
   {
      // Order matters: the simulation and scene come first, then the layer and its walls, then the
      // grid over them, and last the requests, which are tried out on that grid. Each wall is
      // recorded twice, in the layer for the engine and in the wall list for the request filter
      // and the Boost graph, so both must change together.
      Maze()
      {
         startSim();
         graph = new z2dSceneGraph;
         graph->registerObject();
         z2dTileMap* map = dynamic_cast<z2dTileMap*>(graph->getGlobalTileMap());
         layer = dynamic_cast<z2dTileLayer*>(Sim::findObject(map->createTileLayer(kSide, kSide, 1.0f, 1.0f)));
         // The area is kSide units each way for kSide tiles, so a tile is one unit wide and
         // centre() gets a cell's middle by adding a half.
         layer->setArea(Point2F(0.0f, 0.0f), Point2F(F32(kSide), F32(kSide)));
         layer->updateSpatialConfig(false);
         // The fixed seed repeats the same walls and requests in every run of one build. The
         // distributions are implementation-defined, so another standard library may give another
         // maze.
         std::mt19937 random(83);
         std::bernoulli_distribution wall(0.3);
         walls.assign(size_t(kSide) * kSide, false);
         for (S32 y = 0; y < kSide; ++y)
            for (S32 x = 0; x < kSide; ++x)
               if (wall(random))
               {
                  walls[size_t(x) + size_t(y) * kSide] = true;
                  layer->setStaticTile(x, y, "BenchSheet", 0);
                  layer->setTileCustomData(x, y, "10");
               }
         grid = new pathGrid2d;
         grid->registerObject();
         graph->addToScene(grid);
         grid->setTileLayer(layer);
         // Requests between open cells that can reach each other, far enough apart to search.
         std::uniform_int_distribution<S32> cell(0, kSide - 1);
         pathAStar2d probe(grid, false);
         while (requests.size() < 32)
         {
            // A braced list is evaluated left to right, so the draws have a fixed order: start x,
            // start y, destination x, destination y.
            const std::array<S32, 4> r = {cell(random), cell(random), cell(random), cell(random)};
            // The steps in x and y must add up to at least 128. From (10, 20) to (60, 90) is 50 +
            // 70 = 120 and is dropped; to (70, 90) is 130 and goes on to the search.
            if (walls[size_t(r[0]) + size_t(r[1]) * kSide] || walls[size_t(r[2]) + size_t(r[3]) * kSide] ||
                std::abs(r[0] - r[2]) + std::abs(r[1] - r[3]) < kSide / 2)
               continue;
            // Only requests the engine's own search solves are kept, so the timed loops don't
            // measure searches that fail.
            if (probe.calculate(centre(r[0], r[1]), centre(r[2], r[3]), false, false))
               requests.push_back(r);
         }
      }
      static Point2F centre(S32 x, S32 y) { return Point2F(x + 0.5f, y + 0.5f); }
      z2dSceneGraph* graph;
      z2dTileLayer* layer;
      pathGrid2d* grid;
      std::vector<bool> walls;
      std::vector<std::array<S32, 4>> requests;
   };

   // Built on the first call, not at program start, and each benchmark calls it before its timed
   // loop, so the setup stays out of the figures.
   Maze& maze()
   {
      static Maze instance;
      return instance;
   }

   void BM_AStarNodeReset(benchmark::State& state)
   {
      Maze& m = maze();
      for (auto _ : state)
         m.grid->resetNodes();
   }
   BENCHMARK(BM_AStarNodeReset)->Unit(benchmark::kMicrosecond);

   // The path object is made once and reused; only calculate() is timed. Comparing this with the
   // node reset alone shows how much of a request is the search.
   void BM_AStarRequest(benchmark::State& state)
   {
      Maze& m = maze();
      pathAStar2d path(m.grid, false);
      size_t next = 0;
      for (auto _ : state)
      {
         // Walks the 32 requests in turn, so iteration 32 is back at request 0. The Boost loop
         // uses the same order, which keeps the mix alike.
         const std::array<S32, 4>& r = m.requests[next++ % m.requests.size()];
         benchmark::DoNotOptimize(path.calculate(Maze::centre(r[0], r[1]), Maze::centre(r[2], r[3]), false, false));
      }
   }
   BENCHMARK(BM_AStarRequest)->Unit(benchmark::kMicrosecond);

#if ZEMORA_BENCH_BOOST_GRAPH
   // Thrown to leave boost::astar_search, which has no other way to stop early and would go on
   // through every reachable cell.
   struct FoundGoal
   {
   };

   struct StopAtGoal : boost::default_astar_visitor
   {
      explicit StopAtGoal(size_t goal) : goal(goal) {}
      // Called when a vertex is taken off the queue. Its cost is then final; stopping when the
      // goal is first discovered could leave a longer path.
      template <class Graph>
      void examine_vertex(size_t v, const Graph&)
      {
         if (v == goal)
            throw FoundGoal();
      }
      size_t goal;
   };

   // The graph is built before the timed loop, so only the searches count. Each search initialises
   // its data for all vertices again, the counterpart of the engine's node reset.
   void BM_BoostAStarRequest(benchmark::State& state)
   {
      Maze& m = maze();
      using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                          boost::property<boost::edge_weight_t, float>>;
      // The same cells and steps: edge and corner neighbours, a corner step only past open cells.
      Graph g(size_t(kSide) * kSide);
      // The bounds must be tested before the lookup: (-1, 1) would otherwise wrap to index 255,
      // the last cell of row 0.
      auto open = [&m](S32 x, S32 y) { return x >= 0 && y >= 0 && x < kSide && y < kSide && !m.walls[size_t(x) + size_t(y) * kSide]; };
      // Four of the eight directions are enough because the edges are undirected: a cell's step to
      // the left is its left neighbour's step to the right.
      const S32 steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
      for (S32 y = 0; y < kSide; ++y)
         for (S32 x = 0; x < kSide; ++x)
         {
            if (!open(x, y))
               continue;
            for (const auto& s : steps)
            {
               const S32 nx = x + s[0], ny = y + s[1];
               // A corner step from (4, 4) to (5, 5) needs both (5, 4) and (4, 5) open.
               if (!open(nx, ny) || (s[0] && s[1] && !(open(nx, y) && open(x, ny))))
                  continue;
               boost::add_edge(size_t(x) + size_t(y) * kSide, size_t(nx) + size_t(ny) * kSide,
                               (s[0] && s[1]) ? 1.414214f : 1.0f, g);
            }
         }
      std::vector<size_t> predecessors(boost::num_vertices(g));
      std::vector<float> costs(boost::num_vertices(g));
      size_t next = 0;
      for (auto _ : state)
      {
         const std::array<S32, 4>& r = m.requests[next++ % m.requests.size()];
         const size_t start = size_t(r[0]) + size_t(r[1]) * kSide, goal = size_t(r[2]) + size_t(r[3]) * kSide;
         const float gx = float(r[2]), gy = float(r[3]);
         // Straight-line distance to the goal. It does not exceed the real cost, since an edge
         // step costs 1 and a corner step about the square root of 2, so the path found is a
         // shortest one.
         auto heuristic = [gx, gy](size_t v) {
            return std::sqrt((float(v % kSide) - gx) * (float(v % kSide) - gx) + (float(v / kSide) - gy) * (float(v / kSide) - gy));
         };
         try
         {
            boost::astar_search(g, start, heuristic,
                                boost::predecessor_map(predecessors.data()).distance_map(costs.data()).visitor(StopAtGoal(goal)));
         }
         catch (const FoundGoal&)
         {
         }
         benchmark::DoNotOptimize(costs[goal]);
      }
   }
   BENCHMARK(BM_BoostAStarRequest)->Unit(benchmark::kMicrosecond);
#endif

   void BM_PathFollowing(benchmark::State& state)
   {
      startSim();
      z2dSceneGraph* graph = new z2dSceneGraph;
      graph->registerObject();
      z2dPath* path = new z2dPath;
      path->registerObject();
      graph->addToScene(path);
      // The benchmark argument carries the path type, one registered run for each.
      path->setPathType(S32(state.range(0)));
      for (S32 i = 0; i < 16; ++i)
      {
         // Sixteen nodes 22.5 degrees apart on an ellipse 400 wide and 300 high; node 4 lies at
         // about (0, 150).
         const F32 a = F32(i) * 6.2831853f / 16.0f;
         path->addNode(Point2F(200.0f * std::cos(a), 150.0f * std::sin(a)), F32(i * 20), 15.0f, -1);
      }
      std::vector<z2dSceneObject*> riders;
      for (S32 i = 0; i < 1000; ++i)
      {
         z2dSceneObject* rider = new z2dSceneObject;
         rider->registerObject();
         graph->addToScene(rider);
         // Both node numbers stay within the 16 nodes added above and always differ: rider 12 gets
         // 12 and (12 + 7) % 16 = 3. The varied values keep the riders from moving as one.
         path->attachObject(rider, 20.0f + F32(i % 50), 1, true, i % 16, (i + 7) % 16, z2dPath::WRAP, 0, true);
         riders.push_back(rider);
      }
      z2dDebugStats stats;
      F32 time = 0.0f;
      for (auto _ : state)
      {
         // Called directly with a fixed step, so the rest of a scene tick is not timed. 1/32 is a
         // power of two, so the summed time stays exact for up to 2^24 ticks.
         path->preIntegrate(time, 1.0f / 32.0f, stats);
         time += 1.0f / 32.0f;
      }
      // Must match the number of riders, as it turns ticks into objects moved per second.
      state.SetItemsProcessed(state.iterations() * 1000);
      graph->deleteObject();
   }
   BENCHMARK(BM_PathFollowing)->Arg(z2dPath::LINEAR)->Arg(z2dPath::BEZIER)->Arg(z2dPath::CATMULL)->Unit(benchmark::kMicrosecond);
}
