// Without a display the video layer leaves SDL unloaded until something needs it (a window, a
// pushed event, the display modes). Meanwhile it answers for the display-less driver: those
// answers must be the driver's own, or a headless game would see its desktop, its keys' characters
// or its cursor change the moment a window is made.

#include "host/clipboard.h"
#include "host/displayModes.h"
#include "host/events.h"
#include "host/joystick.h"
#include "host/keyboard.h"
#include "host/video.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
   constexpr uint32_t kScancodes = 512;
}

TEST(HeadlessVideo, AnswersBeforeLoadingAsTheDisplayLessDriverDoesAfter)
{
   ::unsetenv("DISPLAY");
   ::unsetenv("WAYLAND_DISPLAY");
   ASSERT_TRUE(Host::startVideo());
   ASSERT_TRUE(Host::isVideoHeadless());

   // Everything a headless game's start-up and idle loop asks of the layer.
   Host::DesktopMetrics before;
   ASSERT_TRUE(Host::getDesktopMetrics(before));
   std::vector<uint32_t> characters;
   for (uint32_t scancode = 0; scancode < kScancodes; ++scancode)
      characters.push_back(Host::keyCharacter(scancode));
   EXPECT_TRUE(Host::startJoysticks());
   EXPECT_EQ(Host::joystickCount(), 0);
   Host::detachVirtualJoysticks();
   Host::Event event;
   EXPECT_FALSE(Host::pollEvent(event));
   Host::waitForEvent(0);
   Host::flushEvents();
   EXPECT_FALSE(Host::isCapsLockOn());
   EXPECT_TRUE(Host::isCursorVisible());
   Host::setCursorVisible(false);
   EXPECT_FALSE(Host::isCursorVisible());
   EXPECT_TRUE(Host::setClipboardText("kept across the start"));
   EXPECT_FALSE(Host::isDisplayLibraryLoaded()) << "a game without a window loaded SDL";

   Host::Window* window = Host::createWindow("headless", 64, 48, false, 0, 0);
   ASSERT_NE(window, nullptr);
   EXPECT_TRUE(Host::isDisplayLibraryLoaded());

   Host::DesktopMetrics after;
   ASSERT_TRUE(Host::getDesktopMetrics(after));
   EXPECT_EQ(before.width, after.width);
   EXPECT_EQ(before.height, after.height);
   EXPECT_EQ(before.bitsPerPixel, after.bitsPerPixel);
   EXPECT_EQ(before.workRight, after.workRight);
   EXPECT_EQ(before.workBottom, after.workBottom);
   for (uint32_t scancode = 0; scancode < kScancodes; ++scancode)
      EXPECT_EQ(characters[scancode], Host::keyCharacter(scancode)) << "scancode " << scancode;
   EXPECT_FALSE(Host::isCursorVisible()) << "the cursor hidden before the driver started came back";
   EXPECT_EQ(Host::getClipboardText(), "kept across the start");
   EXPECT_FALSE(Host::listDisplayModes().empty());

   Host::destroyWindow(window);
   Host::stopVideo();
}
