#include "gui/controls/guiVectorFieldCtrl.h"

#include "gl/platformGL.h"

#include <cmath>

IMPLEMENT_CONOBJECT(GuiVectorFieldCtrl);

bool GuiVectorFieldCtrl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   mField.reset(new VectorField(Point2I(FieldColumns, FieldRows), 1.0f, 1.0f));
   // A missing image is reported by the texture manager; the green is drawn without it.
   mTexture = TextureHandle("common/TestMap", PlainTexture);
   mScreenCopy.update(RectI(mPosition, mExtent));
   mColor = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
   return true;
}

void GuiVectorFieldCtrl::onRemove()
{
   mField.reset();
   mTexture = TextureHandle();
   Parent::onRemove();
}

void GuiVectorFieldCtrl::swirl(S32 column, S32 row, const VectorField* field, F32, F32, Point2F& coordinate)
{
   const F32 columns = F32(field->getColumns()), rows = F32(field->getRows());
   const F32 u = coordinate.x - 0.5f, v = coordinate.y - 0.5f;
   const F32 dx = F32(column) - columns * 0.5f, dy = F32(row) - rows * 0.5f;
   const F32 angle = std::sqrt(dx * dx + dy * dy) * F32(M_PI) / 64.0f;
   const F32 turnedU = u * std::cos(angle) - v * std::sin(angle);
   // The second coordinate turns with the already turned first one: the swirl's own shape.
   const F32 turnedV = turnedU * std::sin(angle) + v * std::cos(angle);
   coordinate.set(turnedU + 0.5f, turnedV + 0.5f);
}

void GuiVectorFieldCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   Parent::resize(newPosition, newExtent);
   if (!mField)
      return; // not added yet: onAdd builds the grid
   mScreenCopy.update(RectI(mPosition, mExtent));
   // Without the image the grid spans the whole (empty) texture.
   const F32 u = mTexture.getWidth() ? F32(mTexture.getBitmapWidth()) / F32(mTexture.getWidth()) : 1.0f;
   const F32 v = mTexture.getHeight() ? F32(mTexture.getBitmapHeight()) / F32(mTexture.getHeight()) : 1.0f;
   mField->buildField(u, v, 0, swirl);
}

void GuiVectorFieldCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   // The green is added through the constant blend colour; a driver without the blend-colour
   // extensions leaves the frame as it is.
   if (!OpenGL::gExtensionState.blendColor || !OpenGL::gExtensionState.blendMinMax)
      return;
   glDisable(GL_LIGHTING);
   glDisable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
   const F32 border[4] = {mColor.red, mColor.green, mColor.blue, mColor.alpha};
   glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glBlendEquationEXT(GL_FUNC_ADD_EXT);
   glBlendColorEXT(0.1f, 0.1f, 0.1f, 0.0f);
   glBlendFunc(GL_CONSTANT_COLOR_EXT, GL_ONE);
   glColor4ub(0, 128, 0, 255);
   glRecti(offset.x, offset.y, offset.x + mExtent.x, offset.y + mExtent.y);
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   // Later drawing expects the usual blend function.
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
