// Shape instances on the recording GL table: construction, material lists, the cross-fade between
// details, texturing modes, the material state, object visibility, sorted meshes and the
// vertex-buffer path.

#include "shapeFixtures.h"

#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "gl/platformGL.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"
#include "support/glRecorder.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
   std::string number(double value)
   {
      char text[32];
      std::snprintf(text, sizeof(text), "%g", value);
      return text;
   }

   /// glColor4fv and glMaterialfv log their colour's alpha (the recorder logs only "ptr").
   void colourRecorded(const GLfloat* c)
   {
      GLRecorder::active()->log({"glColor4fv", {number(c[3])}});
   }

   /// The model-view matrix the sorted-mesh test hands to the mesh (column-major).
   GLfloat gModelView[16];
   void getFloatRecorded(GLenum, GLfloat* out)
   {
      std::copy(gModelView, gModelView + 16, out);
   }

   class ShapeInstanceTest : public ShapeTreeTest
   {
   protected:
      void SetUp() override
      {
         ShapeTreeTest::SetUp();
         ZEMORA_GL_ENTRY(glColor4fv).active = colourRecorded;
      }

      /// The shape fixture written into the game tree and loaded through the resource manager.
      Resource<TSShape> load(const std::string& fixture, const std::string& as = "")
      {
         const std::string name = as.empty() ? fixture : as;
         dir.writeFile(name, shapeFixtureBytes(fixture));
         ResourceManager::addPath(dir.path().c_str());
         return Resource<TSShape>(name.c_str());
      }

      void writeImage(const std::string& name, U8 value)
      {
         GBitmap bitmap(4, 4, false, RGB);
         for (U32 i = 0; i < 4 * 4 * 3; i++)
            bitmap.getBits()[i] = value;
         std::filesystem::create_directories((dir.path() / name).parent_path());
         FileStream file;
         ASSERT_TRUE(file.open((dir / name).c_str(), FileStream::Write));
         ASSERT_TRUE(bitmap.writePNG(file));
      }

      std::vector<std::string> alphas() const
      {
         std::vector<std::string> values;
         for (const GLCall& call : gl->callsNamed("glColor4fv"))
            values.push_back(call.args[0]);
         return values;
      }

   };

   /// Records which detail was drawn, at which fraction and alpha, instead of drawing.
   class FadeRecorder : public TSShapeInstance
   {
   public:
      using TSShapeInstance::TSShapeInstance;
      using TSShapeInstance::render;
      void render(S32 detail, F32 intraDetail, const Point3F*) override
      {
         draws.push_back({detail, intraDetail, getAlpha()});
      }
      struct Draw
      {
         S32 detail;
         F32 fraction;
         F32 alpha;
      };
      std::vector<Draw> draws;
   };
}

TEST_F(ShapeInstanceTest, ConstructionBuildsObjectsDecalsAndDetailMapFlags)
{
   Resource<TSShape> decal = load("decal.dts");
   ASSERT_TRUE(decal);
   TSShapeInstance decalInstance(decal, false);
   ASSERT_EQ(decalInstance.getDecalObjects().size(), 1u);
   const TSShapeInstance::DecalObjectInstance& decalObject = decalInstance.getDecalObjects()[0];
   ASSERT_EQ(decalObject.decalMeshes.size(), 2u);
   // The box has a mesh at detail 0 only: the decal of detail 1 has nothing to lie on.
   ASSERT_NE(decalObject.decalMeshes[0], nullptr);
   EXPECT_EQ(decalObject.decalMeshes[0]->targetMesh, decal->meshes[0]);
   EXPECT_EQ(decalObject.decalMeshes[1], nullptr);
   EXPECT_EQ(decalObject.targetObject, &decalInstance.getMeshObjects()[0]);

   Resource<TSShape> detailMapped = load("detailmap.dts");
   ASSERT_TRUE(detailMapped);
   TSShapeInstance plain(detailMapped, false);
   EXPECT_EQ(plain.getMaxDetailMapDetail(), -1);
   TSShapeInstance instance(detailMapped, true);
   EXPECT_EQ(instance.getMaxDetailMapDetail(), 1);
   EXPECT_TRUE(detailMapped->meshes[0]->meshType & TSMesh::HasDetailTexture);
   EXPECT_TRUE(detailMapped->meshes[1]->meshType & TSMesh::HasDetailTexture);
   EXPECT_FALSE(detailMapped->meshes[2]->meshType & TSMesh::HasDetailTexture);
   // Every node starts at its default transform.
   ASSERT_EQ(instance.getNodeTransforms().size(), 1u);
   EXPECT_TRUE(instance.getNodeTransforms()[0].isIdentity());
}

TEST_F(ShapeInstanceTest, CollisionMeshNamesAreChecked)
{
   Resource<TSShape> shape = load("collision.dts");
   ASSERT_TRUE(shape);
   ConsoleCapture capture;
   TSShapeInstance instance(shape, false);
   const std::string expected =
      "collision.dts - Collision mesh names should start with Col or LOSCol, encountered 'Crate' in detail level 1";
   size_t reports = 0;
   for (const std::string& text : capture.texts())
      if (text.find("Collision mesh names") != std::string::npos)
      {
         EXPECT_EQ(text, expected);
         reports++;
      }
   EXPECT_EQ(reports, 1u);
}

TEST_F(ShapeInstanceTest, MaterialListsAreSharedLoadedAndClonedOnce)
{
   writeImage("art/rock.png", 0x40);
   writeImage("art/sand.png", 0x40);
   writeImage("art/mud.png", 0x40);
   Resource<TSShape> shape = load("detailmap.dts", "art/box.dts");
   ASSERT_TRUE(shape);
   TSShapeInstance instance(shape, true);
   TSMaterialList* list = instance.getMaterialList();
   ASSERT_EQ(list, shape->materialList);
   EXPECT_FALSE(instance.ownsMaterialList());
   EXPECT_TRUE(shape->flags & TSShape::IflInit);
   // Textures come from the shape's directory, clamped, of the kind each material's flags ask.
   const struct
   {
      U32 index;
      TextureKind kind;
   } expected[] = {{0, HeldMipTexture}, {2, PlainTexture}, {3, ZeroBorderMipTexture}};
   for (const auto& e : expected)
   {
      const TextureObject* texture = list->getMaterial(e.index).getObject();
      ASSERT_NE(texture, nullptr) << e.index;
      EXPECT_EQ(texture->type, e.kind) << e.index;
      EXPECT_TRUE(texture->clamp) << e.index;
      const std::string file = texture->texFileName;
      const std::string tail = std::string("/art/") + list->getMaterialName(e.index);
      EXPECT_EQ(file.substr(file.size() - std::min(file.size(), tail.size())), tail);
   }

   instance.cloneMaterialList();
   TSMaterialList* copy = instance.getMaterialList();
   EXPECT_NE(copy, list);
   EXPECT_TRUE(instance.ownsMaterialList());
   instance.cloneMaterialList();
   EXPECT_EQ(instance.getMaterialList(), copy);
   EXPECT_EQ(copy->getMaterial(0).getObject(), list->getMaterial(0).getObject());
   EXPECT_EQ(copy->getDetailMapIndex(0), 1);
}

TEST_F(ShapeInstanceTest, CrossFadesFollowTheDetailsFadeValues)
{
   Resource<TSShape> details = load("details.dts");
   Resource<TSShape> billboard = load("billboard.dts");
   ASSERT_TRUE(details && billboard);
   struct Case
   {
      TSShape* shape;
      S32 detail;
      F32 fraction;
      F32 alpha;
      std::vector<FadeRecorder::Draw> draws;
   };
   const Case cases[] = {
      // Ordinary details are drawn alone whatever the fraction.
      {details, 0, 0.2f, 1.0f, {{0, 0.2f, 1.0f}}},
      {details, 1, 0.0f, 1.0f, {{1, 0.0f, 1.0f}}},
      // A detail of negative size (alphaOut 0) at fraction 0 draws alone at the instance alpha.
      {details, 2, 0.0f, 0.8f, {{2, 0.0f, 0.8f}}},
      // Before a billboard: 0.2 draws the billboard at a/3, then the detail at a.
      {billboard, 0, 0.2f, 0.6f, {{1, 0.0f, 0.2f}, {0, 0.2f, 0.6f}}},
      // 0.05 draws the billboard at a, then the detail at a/2.
      {billboard, 0, 0.05f, 0.6f, {{1, 0.0f, 0.6f}, {0, 0.05f, 0.3f}}},
      {billboard, 0, 0.5f, 1.0f, {{0, 0.5f, 1.0f}}},
      // Detail -1 draws nothing.
      {details, -1, 1.0f, 1.0f, {}},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(testing::Message() << "detail " << c.detail << " at " << c.fraction);
      FadeRecorder instance(c.shape, false);
      instance.setAlpha(c.alpha);
      instance.setCurrentDetail(c.detail, c.fraction);
      instance.render(nullptr);
      ASSERT_EQ(instance.draws.size(), c.draws.size());
      for (size_t i = 0; i < c.draws.size(); i++)
      {
         EXPECT_EQ(instance.draws[i].detail, c.draws[i].detail);
         EXPECT_FLOAT_EQ(instance.draws[i].fraction, c.draws[i].fraction);
         EXPECT_NEAR(instance.draws[i].alpha, c.draws[i].alpha, 1e-6f);
      }
      EXPECT_FLOAT_EQ(instance.getAlpha(), c.alpha);
   }
}

TEST_F(ShapeInstanceTest, TexturingModeByCapabilitiesAndDetailAlpha)
{
   Resource<TSShape> shape = load("detailmap.dts");
   ASSERT_TRUE(shape);
   TSShapeInstance instance(shape, true);
   ASSERT_EQ(instance.getMaxDetailMapDetail(), 1);
   struct Case
   {
      bool multitexture, combine;
      U32 units;
      S32 detail;
      F32 fraction;
      S32 mode;
      F32 detailAlpha;
   };
   const Case cases[] = {
      {true, true, 4, 2, 1.0f, 4, 1.0f},    // no detail map beyond maxDetailMapDetail
      {false, false, 1, 0, 1.0f, 7, 1.0f},  // no multitexturing: a separate pass
      {true, false, 4, 0, 1.0f, 7, 1.0f},   // no combining: a separate pass
      {true, true, 2, 0, 0.2f, 5, 1.0f},    // below maxDetailMapDetail the alpha is 1
      {true, true, 2, 1, 0.7f, 5, 1.0f},    // above fraction 0.5 the alpha is 1
      {true, true, 3, 1, 0.3f, 6, 0.6f},    // else 2f, at most 0.9 with three units
      {true, true, 2, 1, 0.3f, 7, 0.6f},    // ... but only two units
      {true, true, 4, 1, 0.475f, 7, 0.95f}, // between 0.9 and 0.99
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(testing::Message() << "detail " << c.detail << " at " << c.fraction << " units " << c.units);
      OpenGL::gExtensionState.multitexture = c.multitexture;
      OpenGL::gExtensionState.textureEnvCombine = c.combine;
      OpenGL::gExtensionState.maxTextureUnits = c.units;
      instance.setupTexturing(c.detail, c.fraction);
      EXPECT_EQ(gTSRenderState.texturingMode, c.mode);
      EXPECT_FLOAT_EQ(gTSRenderState.detailMapAlpha, c.detailAlpha);
   }
   gTSRenderState = TSRenderState();
}

TEST_F(ShapeInstanceTest, SetMaterialActsOnWhatChanged)
{
   TSShape::smReadVersion = 24;
   TSMaterialList list;
   list.push("plain", 0x1);
   list.push("glass", 0x4 | 0x2);
   list.push("fire", 0x4 | 0x8 | 0x20);
   list.push("shadow", 0x4 | 0x10);
   gTSRenderState = TSRenderState();
   gTSRenderState.lightingWasOn = true;
   TSMesh::initMaterials();
   gTSRenderState.lightingWasOn = true;

   auto step = [&](U32 word) {
      gl->clear();
      TSMesh::setMaterial(word, &list);
      return gl->calls();
   };
   auto has = [](const std::vector<GLCall>& calls, const std::string& name, std::vector<long long> args) {
      for (const GLCall& call : calls)
         if (call.name == name)
         {
            bool same = call.args.size() >= args.size();
            for (size_t i = 0; same && i < args.size(); i++)
               same = call.arg(i) == args[i];
            if (same)
               return true;
         }
      return false;
   };

   // No material: texturing and blending off, depth writes on.
   auto calls = step(TSMesh::Primitive::NoMaterial);
   EXPECT_TRUE(has(calls, "glDisable", {GL_TEXTURE_2D}));
   EXPECT_TRUE(has(calls, "glDisable", {GL_BLEND}));
   EXPECT_TRUE(has(calls, "glDepthMask", {GL_TRUE}));
   // The plain material: texturing back on, opaque, lit, S wraps and T clamps.
   calls = step(0);
   EXPECT_TRUE(has(calls, "glEnable", {GL_TEXTURE_2D}));
   EXPECT_TRUE(has(calls, "glDisable", {GL_BLEND}));
   EXPECT_TRUE(has(calls, "glEnable", {GL_LIGHTING}));
   EXPECT_TRUE(has(calls, "glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT}));
   EXPECT_TRUE(has(calls, "glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}));
   // Translucent: blending on, depth writes off, the usual blend; lighting did not change.
   calls = step(1);
   EXPECT_TRUE(has(calls, "glEnable", {GL_BLEND}));
   EXPECT_TRUE(has(calls, "glDepthMask", {GL_FALSE}));
   EXPECT_TRUE(has(calls, "glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
   EXPECT_FALSE(has(calls, "glEnable", {GL_LIGHTING}));
   EXPECT_FALSE(has(calls, "glDisable", {GL_LIGHTING}));
   EXPECT_TRUE(has(calls, "glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT}));
   // Additive and self-illuminating: the blend changes and lighting goes off; blending stays on.
   calls = step(2);
   EXPECT_TRUE(has(calls, "glBlendFunc", {GL_SRC_ALPHA, GL_ONE}));
   EXPECT_TRUE(has(calls, "glDisable", {GL_LIGHTING}));
   // Subtractive: zero, one minus source colour; lighting back on.
   calls = step(3);
   EXPECT_TRUE(has(calls, "glBlendFunc", {GL_ZERO, GL_ONE_MINUS_SRC_COLOR}));
   EXPECT_TRUE(has(calls, "glEnable", {GL_LIGHTING}));
   // The same material again changes nothing but the binding.
   calls = step(3);
   EXPECT_FALSE(has(calls, "glBlendFunc", {}));
   EXPECT_FALSE(has(calls, "glEnable", {GL_LIGHTING}));
   EXPECT_TRUE(has(calls, "glBindTexture", {GL_TEXTURE_2D}));
   TSMesh::resetMaterials();
   gTSRenderState = TSRenderState();
}

TEST_F(ShapeInstanceTest, DetailUnitBindsTheDetailMapWithItsScale)
{
   Resource<TSShape> shape = load("detailmap.dts");
   ASSERT_TRUE(shape);
   TSShapeInstance instance(shape, false);
   TSMaterialList& list = *shape->materialList;
   OpenGL::gExtensionState.multitexture = true;
   OpenGL::gExtensionState.textureEnvCombine = true;
   OpenGL::gExtensionState.maxTextureUnits = 2;
   gTSRenderState = TSRenderState();
   gTSRenderState.texturingMode = TSRenderState::DetailMapSameUnitAfter;
   gTSRenderState.detailUnit = 1;
   TSMesh::initMaterials();
   gl->clear();
   TSMesh::setMaterial(0, &list);
   // The detail scale of 4 reaches unit 1's texture matrix.
   const std::vector<std::string> names = gl->names();
   auto at = std::find(names.begin(), names.end(), "glScalef");
   ASSERT_NE(at, names.end());
   EXPECT_EQ(gl->callsNamed("glScalef")[0].args[0], "4");
   EXPECT_EQ(gl->callsNamed("glActiveTextureARB")[1].arg(0), GL_TEXTURE1_ARB);
   // A material without a detail map turns the detail unit's texturing off.
   gl->clear();
   TSMesh::setMaterial(2, &list);
   EXPECT_EQ(gl->count("glScalef"), 0u);
   gl->clear();
   TSMesh::resetMaterials();
   EXPECT_EQ(gl->count("glLoadIdentity"), 1u) << "the texture matrix goes back";
   gTSRenderState = TSRenderState();
}

TEST_F(ShapeInstanceTest, VisibilityFadesOrHidesObjects)
{
   Resource<TSShape> shape = load("visibility.dts");
   ASSERT_TRUE(shape);
   TSShapeInstance instance(shape, false);
   instance.setCurrentDetail(0, 1.0f);
   gl->clear();
   instance.render(nullptr);
   // One cube drawn (the half-visible one), faded and blended; the other not at all.
   EXPECT_EQ(gl->count("glDrawElements"), 1u);
   const std::vector<std::string> values = alphas();
   EXPECT_NE(std::find(values.begin(), values.end(), "0.5"), values.end());
   bool blended = false;
   for (const GLCall& call : gl->callsNamed("glEnable"))
      blended |= call.arg(0) == GL_BLEND;
   EXPECT_TRUE(blended);
   EXPECT_EQ(gl->count("glPushMatrix"), gl->count("glPopMatrix"));
   EXPECT_EQ(OpenGL::gExtensionState.metricsClass, 0u);
}

TEST_F(ShapeInstanceTest, SortedMeshWalksClustersByTheCameraSide)
{
   Resource<TSShape> shape = load("sorted.dts");
   ASSERT_TRUE(shape);
   TSShapeInstance instance(shape, false);
   ZEMORA_GL_ENTRY(glGetFloatv).active = getFloatRecorded;
   // Cluster 0's plane is z = 0: a camera above walks 0 -> 1 -> 2 by front links (1's front and
   // back are the same), one below goes to cluster 3.
   for (const auto& [cameraZ, draws] : {std::pair{5.0f, 3u}, std::pair{-5.0f, 2u}})
   {
      const MatrixF identity(true);
      std::copy(identity.m, identity.m + 16, gModelView);
      gModelView[14] = -cameraZ; // the model-view's translation: the camera's position, negated
      gl->clear();
      instance.render(0, 1.0f, nullptr);
      EXPECT_EQ(gl->count("glDrawElements"), draws) << "camera at z " << cameraZ;
      for (const GLCall& call : gl->callsNamed("glDrawElements"))
         EXPECT_EQ(call.arg(0), GL_TRIANGLE_FAN);
   }
}

namespace
{
   GLint availableVertexBuffer()
   {
      GLRecorder::active()->log({"glAvailableVertexBufferEXT", {}});
      return 1;
   }
   GLint allocateVertexBuffer(GLsizei size, GLint, GLboolean)
   {
      GLRecorder::active()->log({"glAllocateVertexBufferEXT", {std::to_string(size)}});
      return 7;
   }
   void* lockVertexBuffer(GLint, GLsizei)
   {
      GLRecorder::active()->log({"glLockVertexBufferEXT", {}});
      return nullptr;
   }
   std::vector<std::pair<U32, void*>> gCallbacks;
}

TEST_F(ShapeInstanceTest, VertexBufferPathFillsOnceMorphsAndDraws)
{
   Resource<TSShape> shape = load("details.dts");
   ASSERT_TRUE(shape);
   OpenGL::gExtensionState.vertexBuffer = true;
   ZEMORA_GL_ENTRY(glAvailableVertexBufferEXT).active = availableVertexBuffer;
   ZEMORA_GL_ENTRY(glAllocateVertexBufferEXT).active = allocateVertexBuffer;
   ZEMORA_GL_ENTRY(glLockVertexBufferEXT).active = lockVertexBuffer;
   TSShapeInstance instance(shape, false);
   instance.setCurrentDetail(0, 1.0f);
   instance.render(nullptr);
   // Two cubes of 8 vertices, one frame each.
   ASSERT_EQ(gl->count("glAllocateVertexBufferEXT"), 1u);
   EXPECT_EQ(gl->callsNamed("glAllocateVertexBufferEXT")[0].args[0], "16");
   EXPECT_EQ(shape->vertexBuffer, 7);
   EXPECT_TRUE(shape->vertexBufferMorphs);
   EXPECT_EQ(shape->getMesh(shape->objects[1], 0)->vbOffset, 8);
   // Filled whole (8 vertices each), then the merge vertices refilled: 2 of the box, 1 of the lid.
   std::vector<long long> fills;
   for (const GLCall& call : gl->callsNamed("glFillVertexBufferEXT"))
      fills.push_back(call.arg(2));
   EXPECT_EQ(fills, (std::vector<long long>{8, 8, 2, 1}));
   EXPECT_EQ(gl->count("glDrawElements"), 2u);
   EXPECT_EQ(gl->count("glVertexPointer"), 4u) << "drawing reads no arrays";

   // The next frame only morphs and draws.
   gl->clear();
   instance.render(nullptr);
   EXPECT_EQ(gl->count("glAllocateVertexBufferEXT"), 0u);
   EXPECT_EQ(gl->count("glFillVertexBufferEXT"), 2u);

   // Textures about to go: the buffer goes with them.
   gl->clear();
   TextureManager::postTextureEvent(TextureManager::BeginZombification);
   EXPECT_EQ(gl->count("glFreeVertexBufferEXT"), 1u);
   EXPECT_EQ(shape->vertexBuffer, -1);
   TextureManager::postTextureEvent(TextureManager::EndResurrection);
   EXPECT_EQ(gl->count("glFreeVertexBufferEXT"), 1u);

   // A faded instance draws from its arrays.
   gl->clear();
   instance.setAlpha(0.5f);
   instance.render(nullptr);
   EXPECT_EQ(gl->count("glAllocateVertexBufferEXT"), 0u);
   EXPECT_EQ(gl->count("glDrawElements"), 2u);
   EXPECT_GE(gl->count("glVertexPointer"), 2u);
}
