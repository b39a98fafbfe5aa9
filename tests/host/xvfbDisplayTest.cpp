// The display footing every window and rendering test stands on: one server per program, reached
// through DISPLAY, on a number nobody else holds.
#include "support/xvfbDisplay.h"

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
   bool acceptsConnections(const std::string& display)
   {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const std::string path = "/tmp/.X11-unix/X" + display.substr(1);
      path.copy(address.sun_path, sizeof(address.sun_path) - 1);
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      const bool connected = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
      if (fd >= 0)
         close(fd);
      return connected;
   }
}

TEST_F(DisplayTest, ServerIsReachableThroughDisplayAndStartsOnce)
{
   const std::string name = TestSupport::xvfbDisplayName();
   ASSERT_EQ(name.rfind(':', 0), 0u) << name;
   ASSERT_NE(std::getenv("DISPLAY"), nullptr);
   EXPECT_EQ(name, std::getenv("DISPLAY"));
   EXPECT_EQ(std::getenv("WAYLAND_DISPLAY"), nullptr);
   EXPECT_TRUE(acceptsConnections(name));

   // A second request reuses the server instead of starting another one.
   EXPECT_EQ(TestSupport::startXvfbDisplay(), "");
   EXPECT_EQ(TestSupport::xvfbDisplayName(), name);
}
