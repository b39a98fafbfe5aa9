/*
 * Forwards the platform's information box to the host with an Ok button.
 */
#include "platform/platformMessageBox.h"

#include "host/messageBox.h"

void Platform::showInfoBox(const char* title, const char* message)
{
   Host::showMessageBox(title, message, Host::MessageBoxButtons::Ok, true);
}
