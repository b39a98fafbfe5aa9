#include "core/zip/zipPassword.h"

#include "console/console.h"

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
      const char* value = Con::getVariable(kPasswordVariable);
      return (value && *value) ? value : kDefaultPassword;
   }
}
