#pragma once
// The input layer's start-up, enabling and activation. Enabled means the layer is in use at all;
// active means it is currently taking input (the window has the focus).

#include "platform/types.h"

class Input
{
public:
   static void init();
   static void destroy();
   static bool enable();
   static void disable();
   static void activate();
   static void deactivate();
   static bool isEnabled();
   static bool isActive();
   /// Polls the devices that are read once per pass.
   static void process();
};
