// Fetching the files a server's ghost-always objects need. Until the download exists the missing
// names are dropped and loading resumes at once: the object fails again and the connection ends
// with the error of its first attempt.

#include "net/netConnection.h"

void NetConnection::startFileDownload(Vector<char*>& missingNames)
{
   for (char* name : missingNames)
      delete[] name;
   missingNames.clear();
   loadNextGhostAlwaysObject(false);
}
