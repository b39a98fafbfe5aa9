/*
 * Chooses rendering preferences for a graphics card by letting scripts register profiles and
 * matching the driver's vendor and renderer strings against them. process runs CardProfiles.cs,
 * whose addCardProfile and addOSCardProfile calls fill the two tables here, then looks up the card
 * and writes console variables. A follow-up script, named by the profile or picked by score, and
 * the OS permissions are applied only when the card differs from the one recorded before. The
 * tables are emptied at the end.
 */
#include "platformSDL/cardProfiles.h"

#include "console/console.h"
#include "core/fileStream.h"
#include "core/stringFunctions.h"
#include "platform/platformCPU.h"
#include "gl/glFunctionTable.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
   struct CardProfile
   {
      std::string vendor;
      std::string renderer;
      bool safeMode, lockArray, subImage, fogTexture, noEnvColor, clipHigh, deleteContext, texCompress,
         interiorLock, skipFirstFog, only16, noArraysAlpha;
      std::string proFile; ///< empty: none
   };

   struct OSCardProfile
   {
      std::string vendor;
      std::string renderer;
      bool allowOpenGL, allowD3D, preferOpenGL;
   };

   std::vector<CardProfile> gCardProfiles;
   std::vector<OSCardProfile> gOSCardProfiles;

   /// Plain substring tests, case-sensitive; "*" is any renderer.
   template <class Profile>
   const Profile* findProfile(const std::vector<Profile>& profiles, const char* vendor, const char* renderer)
   {
      // The first match in registration order wins, so a narrow entry has to be registered before
      // a broad one such as renderer "*". An empty profile string is found in any text and so
      // matches too. The returned pointer points into the vector and dies when a profile is added
      // or the table is cleared.
      for (const Profile& profile : profiles)
         if (std::strstr(vendor, profile.vendor.c_str()) &&
             (profile.renderer == "*" || std::strstr(renderer, profile.renderer.c_str())))
            return &profile;
      return nullptr;
   }

   void setFlag(const char* name, bool value)
   {
      Con::setBoolVariable(name, value);
   }

   void applyProfile(const CardProfile& profile)
   {
      setFlag("$pref::Video::safeModeOn", profile.safeMode);
      // lockArray, subImage and texCompress say what the card can do, while their preferences say
      // what to disable, hence the negation here and on the two lines like it.
      setFlag("$pref::OpenGL::disableEXTCompiledVertexArray", !profile.lockArray);
      setFlag("$pref::OpenGL::disableSubImage", !profile.subImage);
      setFlag("$pref::TS::fogTexture", profile.fogTexture);
      setFlag("$pref::OpenGL::noEnvColor", profile.noEnvColor);
      setFlag("$pref::Video::clipHigh", profile.clipHigh);
      // Keeping contexts alive was a work-around for one old system only; this one always deletes.
      setFlag("$pref::Video::deleteContext", true);
      setFlag("$pref::OpenGL::disableARBTextureCompression", !profile.texCompress);
      setFlag("$pref::Interior::lockArrays", profile.interiorLock);
      setFlag("$pref::TS::skipFirstFog", profile.skipFirstFog);
      setFlag("$pref::Video::only16", profile.only16);
      setFlag("$pref::OpenGL::noDrawArraysAlpha", profile.noArraysAlpha);
   }

   // Sets the same twelve variables as applyProfile. A variable added to one needs adding to the
   // other, or a value from an earlier card would stay in force.
   void applyDefaults()
   {
      setFlag("$pref::Video::safeModeOn", true);
      setFlag("$pref::OpenGL::disableEXTCompiledVertexArray", false);
      setFlag("$pref::OpenGL::disableSubImage", false);
      setFlag("$pref::TS::fogTexture", false);
      setFlag("$pref::OpenGL::noEnvColor", false);
      setFlag("$pref::Video::clipHigh", false);
      setFlag("$pref::Video::deleteContext", true);
      setFlag("$pref::OpenGL::disableARBTextureCompression", false);
      setFlag("$pref::Interior::lockArrays", true);
      setFlag("$pref::TS::skipFirstFog", false);
      setFlag("$pref::Video::only16", false);
      setFlag("$pref::OpenGL::noDrawArraysAlpha", false);
   }
}

void CardProfiles::execScriptFile(const char* fileName)
{
   FileStream stream;
   if (!fileName || !stream.open(fileName, FileStream::Read))
      return;
   const U32 size = stream.getStreamSize();
   std::string text(size, '\0');
   // A failed read ends here without running partial text; an empty file skips the read and hands
   // eval an empty string.
   if (size > 0 && !stream.readBytes(size, text.data()))
      return;
   stream.close();
   // The script text ends at its first zero byte, as any C text would.
   const char* argv[] = {"eval", text.c_str()};
   Con::executeFunction(2, argv);
}

int CardProfiles::systemScore()
{
   const OpenGL::ExtensionState& state = OpenGL::gExtensionState;
   // The bare minimum is 5 * 5 = 25 and every extension together gives 5 * (10 + 2 + 3 + 5) = 100.
   // Multitexture weighs most at 25 points; multitexture with compiledVertexArray and s3tc makes 5
   // * (10 + 3 + 1) = 70.
   return 5 * (5 * (int(state.multitexture) + 1) + 2 * int(state.vertexArrayRange) +
               3 * int(state.compiledVertexArray) + int(state.fxt1) + int(state.s3tc) +
               int(state.arbTextureCompression) + int(state.packedPixels) + int(state.textureEnvCombine));
}

const char* CardProfiles::systemProfileScript(int score, unsigned processorMHz)
{
   // Speed adds at most 15 points, so it only tips scores near a limit: a score of 25 at 700 MHz
   // gives 35 and the medium script, while at 500 MHz it gives 30 and the low one.
   const int speedPoints = processorMHz < 400 ? 0 : processorMHz < 600 ? 5 : processorMHz < 800 ? 10 : 15;
   const int total = speedPoints + score;
   if (total <= 33)
      return "LowProfile.cs";
   if (total <= 66)
      return "MediumProfile.cs";
   return "HighProfile.cs";
}

void CardProfiles::process(const char* vendor, const char* renderer)
{
   if (!vendor)
      vendor = "";
   if (!renderer)
      renderer = "";
   // The scripts may register profiles; the strings are copied before anything runs.
   const std::string vendorText = vendor;
   const std::string rendererText = renderer;
   vendor = vendorText.c_str();
   renderer = rendererText.c_str();

   execScriptFile("CardProfiles.cs");
   // The second script is named by processor vendor and a Windows version word; Linux has no
   // version word, so it is skipped as on systems that had none.

   const CardProfile* profile = findProfile(gCardProfiles, vendor, renderer);
   // Stays empty unless the matching profile names a script, and score is computed in just that
   // empty case, so the choice further down never uses an unset score.
   std::string profileScript;
   int score = 0;
   if (profile)
      applyProfile(*profile);
   if (!profile || profile->proFile.empty())
   {
      applyDefaults();
      score = systemScore();
   }
   else
      profileScript = profile->proFile;

   Con::setVariable("$pref::Video::profiledVendor", vendor);
   Con::setVariable("$pref::Video::profiledRenderer", renderer);

   // The flags above are set on every call, but this block runs once per card: it ends by
   // recording the vendor and renderer it compares here, so a repeat call with the same strings
   // leaves the permissions as they are. A change in either string runs it again.
   if (!Con::getBoolVariable("$DisableSystemProfiling") &&
       (vendorText != Con::getVariable("$pref::Video::defaultsVendor") ||
        rendererText != Con::getVariable("$pref::Video::defaultsRenderer")))
   {
      if (!profileScript.empty())
         execScriptFile((profileScript + ".cs").c_str());
      else
         execScriptFile(systemProfileScript(score, Platform::getProcessor().mhz));

      // Looked up after the script has run, so OS profiles registered by that script count as
      // well. Without a match all three permissions are true.
      const OSCardProfile* osProfile = findProfile(gOSCardProfiles, vendor, renderer);
      Con::setBoolVariable("$pref::Video::allowOpenGL", osProfile ? osProfile->allowOpenGL : true);
      Con::setBoolVariable("$pref::Video::allowD3D", osProfile ? osProfile->allowD3D : true);
      Con::setBoolVariable("$pref::Video::preferOpenGL", osProfile ? osProfile->preferOpenGL : true);
      Con::setVariable("$pref::Video::defaultsVendor", vendor);
      Con::setVariable("$pref::Video::defaultsRenderer", renderer);
   }

   // The next call runs CardProfiles.cs again, which would otherwise append its entries to the old
   // ones.
   gCardProfiles.clear();
   gOSCardProfiles.clear();
}

unsigned CardProfiles::cardProfileCount()
{
   return unsigned(gCardProfiles.size());
}

unsigned CardProfiles::osCardProfileCount()
{
   return unsigned(gOSCardProfiles.size());
}

CONSOLE_FUNCTION(addCardProfile, void, 16, 16,
                 "(string vendor, string renderer,bool safeMode, bool lockArray, bool subImage, bool fogTexture,bool "
                 "noEnvColor, bool clipHigh, bool deleteContext, bool texCompressbool interiorLock, bool "
                 "skipFirstFog, bool only16,bool noArraysAlpha, string proFile)Register a card profile with the card "
                 "profile manager.\n\nMost of the parameters are fairly self-explanatory and very internal to the "
                 "rendering code; however there are a few of note:\n@param vendor   The vendor string the card "
                 "claims.\n@param renderer The renderer string the card claims.\n@param proFile  Name of the file "
                 "where further configuration information is kept.")
{
   CardProfile profile;
   profile.vendor = argv[1];
   profile.renderer = argv[2];
   // The order must follow the script's arguments: argv[0] is the function name, the strings take
   // 1 and 2, and flag i comes from argv[3 + i]. So texCompress, at index 7, reads argv[10], and
   // the last flag reads argv[14], just before proFile.
   bool* flags[] = {&profile.safeMode,   &profile.lockArray,     &profile.subImage,    &profile.fogTexture,
                    &profile.noEnvColor, &profile.clipHigh,      &profile.deleteContext, &profile.texCompress,
                    &profile.interiorLock, &profile.skipFirstFog, &profile.only16,     &profile.noArraysAlpha};
   for (int i = 0; i < 12; ++i)
      *flags[i] = Str::toBool(argv[3 + i]);
   profile.proFile = argv[15];
   gCardProfiles.push_back(profile);
}

CONSOLE_FUNCTION(addOSCardProfile, void, 6, 6,
                 "(string vendor, string renderer, bool allowOpenGL, bool allowD3D, bool preferOpenGL) Register with "
                 "the profile manager what rendering mode is preferred with the specified card.")
{
   // The values fill OSCardProfile by position, so reordering its three bools would swap
   // permissions without a compile error.
   gOSCardProfiles.push_back({argv[1], argv[2], Str::toBool(argv[3]), Str::toBool(argv[4]), Str::toBool(argv[5])});
}
