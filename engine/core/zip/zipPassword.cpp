#include "core/zip/zipPassword.h"

#include "platform/consoleHook.h"

namespace Zip
{
   namespace
   {
      // The default of the setting, kept for archives made for the engine's earlier releases.
      constexpr const char* kDefaultPassword = "plumtart";
      constexpr const char* kPasswordVariable = "$Pref::Zip::Password";
   }

   const char* getPassword()
   {
      const char* value = ConsoleHook::getVariable(kPasswordVariable);
      return (value && *value) ? value : kDefaultPassword;
   }
}
