// The platform's CD devices. Linux drives rarely keep an analogue path to the sound card and
// reading digital audio off them is a player of its own, so no drive becomes a device here: the
// CD-audio script functions work and report that there is no device.

#include "platform/platformRedBook.h"

void installRedBookDevices()
{
}
