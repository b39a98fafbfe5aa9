// A pile of rigid bodies dropped into an open box of immovable walls: every body must end the run
// inside the box, however hard the bodies above press it against a wall or the floor.

#include "scene/sceneGraph.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
   /// The pile's shape: bodies in a grid of columns above the floor, every third a circle.
   struct Pile
   {
      const char* name;
      int bodies;
      int columns;
      int ticks;
      float width; // inside the box
      float wallThickness;
      float wallHeight = 2000.0f;
   };

   constexpr float kFloorY = 300.0f; // the floor's top edge; y grows downward

   z2dSceneObject* addObject(z2dSceneGraph* graph)
   {
      z2dSceneObject* object = new z2dSceneObject;
      object->registerObject();
      graph->addToScene(object, false);
      return object;
   }

   void addWall(z2dSceneGraph* graph, const Point2F& centre, const Point2F& size)
   {
      z2dSceneObject* wall = addObject(graph);
      wall->setPosition(centre);
      wall->setSize(size);
      wall->getPhysics().setImmovable(true);
      wall->getPhysics().setCollisionResponse(z2dPhysics::RIGID);
      wall->setCollisionActive(false, true);
      wall->updateSpatialConfig(true);
   }

   /// Builds the box and the pile in a new scene; answers the bodies.
   std::vector<z2dSceneObject*> buildPile(z2dSceneGraph* graph, const Pile& pile)
   {
      const float half = pile.width * 0.5f;
      graph->setConstantForce(Point2F(0.0f, 60.0f), true);
      addWall(graph, Point2F(0.0f, kFloorY + pile.wallThickness * 0.5f),
              Point2F(pile.width + 2.0f * pile.wallThickness, pile.wallThickness));
      addWall(graph, Point2F(-half - pile.wallThickness * 0.5f, kFloorY - pile.wallHeight * 0.5f),
              Point2F(pile.wallThickness, pile.wallHeight));
      addWall(graph, Point2F(half + pile.wallThickness * 0.5f, kFloorY - pile.wallHeight * 0.5f),
              Point2F(pile.wallThickness, pile.wallHeight));
      std::vector<z2dSceneObject*> bodies;
      const float spacing = pile.width / float(pile.columns);
      for (int i = 0; i < pile.bodies; ++i)
      {
         const int column = i % pile.columns;
         const int row = i / pile.columns;
         const float size = 6.0f + float((i * 5) % 7);
         z2dSceneObject* body = addObject(graph);
         body->setPosition(Point2F(-half + spacing * (float(column) + 0.5f), kFloorY - spacing * (float(row) + 1.0f)));
         body->setSize(Point2F(size, size));
         z2dPhysics& physics = body->getPhysics();
         if (i % 3 == 0)
            physics.setCollisionDetection(z2dPhysics::CIRCLE);
         physics.setCollisionResponse(z2dPhysics::RIGID);
         body->setRestitution(0.2f);
         body->setFriction(0.3f);
         body->setDensity(0.01f);
         body->setCollisionActive(true, true);
         body->updateSpatialConfig(true);
         bodies.push_back(body);
      }
      return bodies;
   }

   /// The bodies whose position left the box, as text.
   std::string escaped(const std::vector<z2dSceneObject*>& bodies, float width)
   {
      std::string text;
      const float half = width * 0.5f;
      int count = 0;
      for (size_t i = 0; i < bodies.size(); ++i)
      {
         const Point2F p = bodies[i]->getPhysics().getPosition();
         if (p.y < kFloorY && p.x > -half && p.x < half)
            continue;
         ++count;
         char line[96];
         std::snprintf(line, sizeof(line), " #%zu at (%.2f, %.2f)", i, p.x, p.y);
         if (count <= 10)
            text += line;
      }
      return count == 0 ? text : std::to_string(count) + " escaped:" + text;
   }

   /// Drops each pile into its box, runs its ticks and expects every body inside.
   template <size_t N>
   void expectEveryBodyInside(const Pile (&piles)[N])
   {
      startSimForTests();
      for (const Pile& pile : piles)
      {
         SCOPED_TRACE(pile.name);
         z2dSceneGraph* graph = new z2dSceneGraph;
         ASSERT_TRUE(graph->registerObject());
         const std::vector<z2dSceneObject*> bodies = buildPile(graph, pile);
         for (int i = 0; i < pile.ticks; ++i)
            graph->processTick();
         EXPECT_EQ(escaped(bodies, pile.width), "");
         graph->deleteObject();
      }
   }
}

TEST(Z2DPile, EveryBodyEndsInsideTheBox)
{
   // Bodies squeezed between the floor and the ones above them were pushed into the floor by the
   // overlap they had with the body above, ended the tick there, and sank through it; with walls
   // thinner than the bodies a single push carried them beyond.
   const Pile piles[] = {
      {"walls thicker than the bodies", 300, 10, 200, 150.0f, 40.0f},
      {"walls thinner than the bodies", 160, 8, 150, 100.0f, 4.0f},
   };
   expectEveryBodyInside(piles);
}

// The weight of a pile of 8,000 bodies in 40 columns (200 rows) on the bodies at its floor, built
// for a twentieth of the bodies: a column two bodies wide and 200 deep. The walls stand above it,
// so a body that ends outside went through one. (A pile taller than its walls spills bodies over
// them, and those fall past the floor outside the box and end below it: they were never in the
// floor.) Without the correction that keeps a pushed body out of immovable ones, many go through.
TEST(Z2DDeepPile, EveryBodyEndsInsideTheBox)
{
   const Pile piles[] = {
      {"a floor thicker than the bodies", 400, 2, 350, 30.0f, 40.0f, 4000.0f},
      {"a floor thinner than the bodies", 400, 2, 350, 30.0f, 4.0f, 4000.0f},
   };
   expectEveryBodyInside(piles);
}
