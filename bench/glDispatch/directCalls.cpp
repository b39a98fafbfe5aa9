// libGL's own exported symbol, linked directly (this benchmark only).
#include <GL/gl.h>

void directColor4f(float value)
{
   glColor4f(value, value, value, 1.0f);
}
