// The one material state meshes switch between primitives, the texturing modes of detail maps,
// and the separate detail-map pass.

#include "dgl/gTexManager.h"
#include "gl/platformGL.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

namespace
{
   TSRenderState& state() { return gTSRenderState; }

   /// Set when the material of the next primitive must be set even if its word is the current one
   /// (a fade began or ended: translucency changes without the word changing).
   bool gMaterialStale = true;

   // Puts the product of the four fades into the alpha of both the GL colour, used unlit, and the
   // material, used lit. The comparison is with the last product sent, so small changes add up
   // until they pass 0.001 and are not lost.
   void applyFadeProduct(bool force)
   {
      TSRenderState& s = state();
      const F32 product = s.fade[0] * s.fade[1] * s.fade[2] * s.fade[3];
      if (!force && std::fabs(product - s.fadeProduct) <= 0.001f)
         return;
      s.fadeProduct = product;
      const GLfloat colour[4] = {1.0f, 1.0f, 1.0f, product};
      glColor4fv(colour);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colour);
      glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
   }

   // Works on the texture matrix of whichever unit is active, so the caller selects the unit
   // first. Starting from identity keeps successive scales from multiplying.
   void loadDetailScale(F32 scale)
   {
      glMatrixMode(GL_TEXTURE);
      glLoadIdentity();
      if (scale != 1.0f)
         glScalef(scale, scale, scale);
      glMatrixMode(GL_MODELVIEW);
   }

   // Without multitexture the entry point may not exist, so the call is skipped.
   void selectUnit(U32 unit)
   {
      if (glCapMultitexture())
         glActiveTextureARB(GL_TEXTURE0_ARB + unit);
   }
}

bool tsMaterialStateStale()
{
   return gMaterialStale;
}

// Chooses how detail maps are drawn for one detail level; run it before initMaterials, which
// branches on the mode. Full strength with 2 units goes in the same pass after the base, 0.9 or
// less with 3 units goes before it, and other strengths or fewer units take a separate pass.
void TSShapeInstance::setupTexturing(S32 detail, F32 intraDetail)
{
   TSRenderState& s = state();
   const bool applies = detail <= mMaxDetailMapDetail;
   // Lower-numbered levels get full strength. In the last detail-mapped level it fades over the
   // lower half of intraDetail: 0.3 gives 0.6, and anything above 0.5 gives 1.
   s.detailMapAlpha = (detail < mMaxDetailMapDetail || intraDetail > 0.5f) ? 1.0f : 2.0f * intraDetail;
   s.baseUnit = 0;
   s.detailUnit = 0;
   const bool multitexture = glCapMultitexture();
   const bool combine = OpenGL::gExtensionState.textureEnvCombine;
   const U32 units = OpenGL::gExtensionState.maxTextureUnits;
   if (!applies)
      s.texturingMode = TSRenderState::NoDetailMap;
   else if (!multitexture || !combine)
      s.texturingMode = TSRenderState::DetailMapSeparatePass;
   else if (s.detailMapAlpha > 0.99f && units >= 2)
   {
      s.texturingMode = TSRenderState::DetailMapSameUnitAfter;
      s.detailUnit = 1;
   }
   else if (s.detailMapAlpha <= 0.9f && units >= 3)
   {
      s.texturingMode = TSRenderState::DetailMapSameUnitBefore;
      s.detailUnit = 0;
      s.baseUnit = 1;
   }
   else
      s.texturingMode = TSRenderState::DetailMapSeparatePass;
}

void TSMesh::initMaterials()
{
   TSRenderState& s = state();
   s.fade[0] = s.fade[1] = s.fade[2] = 1.0f;
   s.fade[3] = s.alphaOverride ? s.alpha : 1.0f;
   s.fadeTranslucent = false;
   s.currentMaterial = Primitive::NoMaterial;
   s.currentFlags = 0;
   s.currentDetailScale = 1.0f;
   // Remembers the caller's lighting: setMaterial won't light an unlit caller's meshes, and
   // resetMaterials turns lighting back on after a self-illuminating material.
   s.lightingWasOn = glIsEnabled(GL_LIGHTING) != 0;
   s.texturingOn = false;
   gMaterialStale = true;

   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_NORMAL_ARRAY);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   if (s.texturingMode == TSRenderState::DetailMapSameUnitAfter)
   {
      // Unit 1: the previous colour times the detail texture, doubled; alpha passes through.
      glClientActiveTextureARB(GL_TEXTURE1_ARB);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glClientActiveTextureARB(GL_TEXTURE0_ARB);
      glActiveTextureARB(GL_TEXTURE1_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_MODULATE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT, GL_PREVIOUS_EXT);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_EXT, GL_TEXTURE);
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_EXT, GL_REPLACE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_EXT, GL_PREVIOUS_EXT);
      // Doubling makes mid grey neutral: 0.8 * 0.5 * 2 is 0.8 again, while brighter texels lighten
      // and darker ones darken.
      glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_EXT, 2.0f);
      glActiveTextureARB(GL_TEXTURE0_ARB);
   }
   else if (s.texturingMode == TSRenderState::DetailMapSameUnitBefore)
   {
      // Unit 0 the detail, unit 1 the base interpolated over it by the detail alpha, unit 2 the
      // lit colour multiplied in.
      glClientActiveTextureARB(GL_TEXTURE1_ARB);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glClientActiveTextureARB(GL_TEXTURE0_ARB);
      glActiveTextureARB(GL_TEXTURE1_ARB);
      glEnable(GL_TEXTURE_2D);
      const GLfloat constant[4] = {1.0f, 1.0f, 1.0f, s.detailMapAlpha};
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_INTERPOLATE_EXT);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT, GL_PREVIOUS_EXT);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_EXT, GL_TEXTURE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_EXT, GL_CONSTANT_EXT);
      // The weight is the alpha of the constant colour, which holds the detail alpha; its rgb is 1
      // and would show source 0 alone.
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_EXT, GL_SRC_ALPHA);
      glActiveTextureARB(GL_TEXTURE2_ARB);
      glEnable(GL_TEXTURE_2D);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_MODULATE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT, GL_PREVIOUS_EXT);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_EXT, GL_PRIMARY_COLOR_EXT);
      glActiveTextureARB(GL_TEXTURE0_ARB);
   }
   s.fadeProduct = -1.0f;
   // Forced, since endDetailMapPass, for one, sets the GL colour without updating fadeProduct.
   applyFadeProduct(true);
}

void TSMesh::resetMaterials()
{
   TSRenderState& s = state();
   if (s.texturingMode == TSRenderState::DetailMapSameUnitAfter ||
       s.texturingMode == TSRenderState::DetailMapSameUnitBefore)
   {
      // The condition steps unit from 2 to 1, so the body runs once, for unit 1.
      for (U32 unit = 2; unit-- > 1;)
      {
         glActiveTextureARB(GL_TEXTURE0_ARB + unit);
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
         glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_EXT, 1.0f);
         glDisable(GL_TEXTURE_2D);
      }
      if (s.texturingMode == TSRenderState::DetailMapSameUnitBefore)
      {
         glActiveTextureARB(GL_TEXTURE2_ARB);
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
         glDisable(GL_TEXTURE_2D);
      }
      if (s.currentDetailScale != 1.0f)
      {
         glActiveTextureARB(GL_TEXTURE0_ARB + s.detailUnit);
         loadDetailScale(1.0f);
      }
      glActiveTextureARB(GL_TEXTURE0_ARB);
      glClientActiveTextureARB(GL_TEXTURE1_ARB);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glClientActiveTextureARB(GL_TEXTURE0_ARB);
   }
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_NORMAL_ARRAY);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   glDepthMask(GL_TRUE);
   if (s.lightingWasOn)
      glEnable(GL_LIGHTING);
   s.currentDetailScale = 1.0f;
   s.texturingOn = false;
   s.currentMaterial = Primitive::NoMaterial;
   gMaterialStale = true;
}

// Makes one primitive's material current, between initMaterials and resetMaterials. Blending and
// lighting change only where the flags differ from the last ones; the texture and its wrapping are
// set for each textured material.
void TSMesh::setMaterial(U32 word, TSMaterialList* materials)
{
   TSRenderState& s = state();
   const bool wasStale = gMaterialStale;
   gMaterialStale = false;
   if (word & Primitive::NoMaterial)
   {
      selectUnit(s.baseUnit);
      glDisable(GL_TEXTURE_2D);
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      s.texturingOn = false;
      // Keeping the NoMaterial bit makes the next real material apply all its flags, because
      // currentFlags no longer describes GL: blending was just turned off.
      s.currentMaterial = word | Primitive::NoMaterial;
      return;
   }
   const U32 index = word & Primitive::MaterialMask;
   // An instance drawn without its materials still fades and blends like one with them.
   U32 flags = materials ? materials->getFlags(index) : 0;
   // A faded mesh has to blend even if its material is opaque. The added flag goes into
   // currentFlags too, so the next comparison is between effective flags.
   if (s.alphaOverride || s.fadeTranslucent)
      flags |= TSMaterialList::Translucent;
   // The first material of a detail, or the one after a fade changed, acts on everything.
   const U32 changed = wasStale || (s.currentMaterial & Primitive::NoMaterial) ? ~0u : (flags ^ s.currentFlags);

   selectUnit(s.baseUnit);
   if (!s.texturingOn)
   {
      glEnable(GL_TEXTURE_2D);
      s.texturingOn = true;
   }
   glBindTexture(GL_TEXTURE_2D, materials && index < materials->size() ? materials->getMaterial(index).getGLName() : 0);

   // Going from flags 0x3 to 0x7 changes only 0x4, so blending is redone here and the lighting
   // block below is skipped.
   if (changed & (TSMaterialList::Translucent | TSMaterialList::Additive | TSMaterialList::Subtractive))
   {
      if (flags & TSMaterialList::Translucent)
      {
         glEnable(GL_BLEND);
         glDepthMask(GL_FALSE);
      }
      else
      {
         glDisable(GL_BLEND);
         glDepthMask(GL_TRUE);
      }
      if (flags & TSMaterialList::Additive)
         glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else if (flags & TSMaterialList::Subtractive)
         glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
      else
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   }

   if (changed & TSMaterialList::SelfIlluminating)
   {
      const bool lit = !(flags & TSMaterialList::SelfIlluminating) && s.lightingWasOn;
      if (lit)
         glEnable(GL_LIGHTING);
      else
         glDisable(GL_LIGHTING);
      // Unit 2 multiplies in the lit colour, so its environment changes with the lighting; the
      // base unit is selected again for the wrapping calls below.
      if (s.texturingMode == TSRenderState::DetailMapSameUnitBefore)
      {
         glActiveTextureARB(GL_TEXTURE2_ARB);
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, lit ? GL_COMBINE_EXT : GL_MODULATE);
         selectUnit(s.baseUnit);
      }
   }

   // Wrapping belongs to the texture just bound, so it is given with every texture.
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (flags & TSMaterialList::SWrap) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (flags & TSMaterialList::TWrap) ? GL_REPEAT : GL_CLAMP_TO_EDGE);

   if (s.texturingMode == TSRenderState::DetailMapSameUnitAfter ||
       s.texturingMode == TSRenderState::DetailMapSameUnitBefore)
   {
      glActiveTextureARB(GL_TEXTURE0_ARB + s.detailUnit);
      // A non-null detail map means the index is within the tables, which getDetailScale doesn't
      // check. Without one the unit is switched off, or the previous material's detail would carry
      // over.
      if (TextureHandle* detail = materials ? materials->getDetailMap(index) : nullptr)
      {
         glEnable(GL_TEXTURE_2D);
         glBindTexture(GL_TEXTURE_2D, detail->getGLName());
         const F32 scale = materials->getDetailScale(index);
         if (std::fabs(scale - s.currentDetailScale) > 0.001f)
         {
            loadDetailScale(scale);
            s.currentDetailScale = scale;
         }
      }
      else
         glDisable(GL_TEXTURE_2D);
      selectUnit(s.baseUnit);
   }

   // getReflectionAmount doesn't check its index, so a missing list or an index past its end takes
   // 1 here.
   s.fade[1] = (flags & TSMaterialList::NeverEnvMap) || !materials || index >= materials->size()
                  ? 1.0f
                  : materials->getReflectionAmount(index);
   applyFadeProduct(false);
   s.currentMaterial = word;
   s.currentFlags = flags;
}

// Call it after initMaterials, which resets the fades. Even a value of 1 keeps materials
// translucent until resetFade; the stale flag makes the next setMaterial turn blending on although
// the word may be the same.
void TSMesh::setFade(F32 value)
{
   TSRenderState& s = state();
   s.fade[0] = value;
   s.fadeTranslucent = true;
   gMaterialStale = true;
   applyFadeProduct(false);
}

void TSMesh::resetFade()
{
   TSRenderState& s = state();
   s.fade[0] = 1.0f;
   s.fadeTranslucent = false;
   gMaterialStale = true;
   applyFadeProduct(false);
}

void TSMesh::beginDetailMapPass()
{
   TSRenderState& s = state();
   glEnable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   glEnable(GL_CULL_FACE);
   glFrontFace(GL_CW);
   glDepthMask(GL_TRUE);
   glDisable(GL_LIGHTING);
   // Source times destination is added twice, giving 2 * source * destination, so a source of 0.5
   // leaves the pixel as it is.
   glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
   // Detail texels are pulled toward mid grey as the detail alpha falls.
   const F32 x = (1.0f - s.detailMapAlpha) * 0.5f;
   // The blend environment gives x * (1 - t) + (1 - x) * t for a texel t. At a detail alpha of
   // 0.6, x is 0.2, and texels of 0, 0.5 and 1 become 0.2, 0.5 and 0.8. At alpha 0 they all become
   // 0.5, which changes nothing.
   const GLfloat constant[4] = {1.0f - x, 1.0f - x, 1.0f - x, 1.0f};
   glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
   glColor4f(x, x, x, 1.0f);
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_NORMAL_ARRAY);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   s.currentDetailScale = 1.0f;
}

void TSMesh::endDetailMapPass()
{
   TSRenderState& s = state();
   glEnable(GL_LIGHTING);
   if (s.currentDetailScale != 1.0f)
      loadDetailScale(1.0f);
   s.currentDetailScale = 1.0f;
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_CULL_FACE);
   glDisableClientState(GL_VERTEX_ARRAY);
   glDisableClientState(GL_NORMAL_ARRAY);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDepthMask(GL_TRUE);
   // Replaces the grey x that beginDetailMapPass set, which would darken later unlit drawing.
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}
