/*
 * Fills the buffer by looping over getrandom, which may deliver fewer bytes than asked or be
 * interrupted by a signal.
 */
#include "host/random.h"

#include <cerrno>
#include <sys/random.h>

bool Host::fillRandomBytes(void* buffer, size_t count)
{
   U8* out = static_cast<U8*>(buffer);
   while (count > 0)
   {
      const ssize_t got = ::getrandom(out, count, 0);
      if (got < 0)
      {
         if (errno == EINTR)
            continue;
         return false;
      }
      out += got;
      count -= size_t(got);
   }
   return true;
}
