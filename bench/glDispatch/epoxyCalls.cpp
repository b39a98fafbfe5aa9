// libepoxy's dispatch (this benchmark only).
#include <epoxy/gl.h>

void epoxyColor4f(float value)
{
   glColor4f(value, value, value, 1.0f);
}
