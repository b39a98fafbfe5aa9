/*
 * Draws in OpenGL immediate mode, pairing corners 0 to 3 with the area's top left, top right,
 * bottom right and bottom left; a null texture binds name 0, OpenGL's default texture.
 */
#include "Z2D/z2dFrameQuad.h"

#include "dgl/gTexManager.h"
#include "gl/platformGL.h"

void drawFrameQuad(const Point2F corners[4], const TextureObject* texture, const z2dFrameArea& area)
{
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, texture ? texture->texGLName : 0);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glBegin(GL_QUADS);
   glTexCoord2f(area.left, area.top);
   glVertex2f(corners[0].x, corners[0].y);
   glTexCoord2f(area.right, area.top);
   glVertex2f(corners[1].x, corners[1].y);
   glTexCoord2f(area.right, area.bottom);
   glVertex2f(corners[2].x, corners[2].y);
   glTexCoord2f(area.left, area.bottom);
   glVertex2f(corners[3].x, corners[3].y);
   glEnd();
}
