#pragma once
// The password of traditionally encrypted zip entries: one process-wide setting, the preference
// variable $Pref::Zip::Password, read each time an encrypted entry is opened. When the variable
// is empty the setting's default applies. The password is never printed.

namespace Zip
{
   /// The password for the next encrypted entry (the preference, or the default when empty).
   const char* getPassword();
}
