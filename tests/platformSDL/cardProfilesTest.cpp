// Card profiles: which profile a card gets, what it sets, which profile script runs. The scripts
// are fixtures in a temporary working directory; each marks that it ran in $profileRan.

#include "platformSDL/cardProfiles.h"

#include "platform/platformCPU.h"
#include "gl/glFunctionTable.h"
#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
   // Runs each test inside a temporary working directory, because the profile scripts are found by
   // their relative names. It also saves the global extension state and processor speed, which
   // tests overwrite, and puts them back afterwards.
   class CardProfilesTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         mPreviousDirectory = std::filesystem::current_path();
         std::filesystem::current_path(mDirectory.path());
         // Each script appends its name and a space to $profileRan, so the variable shows which
         // scripts ran, in what order and how often.
         for (const char* name : {"LowProfile", "MediumProfile", "HighProfile", "Fancy", "Plain"})
            mDirectory.writeFile(std::string(name) + ".cs", std::string("$profileRan = $profileRan @ \"") + name + " \";\n");
         // Console variables outlive a test. CardProfiles::process leaves the card's vendor and
         // renderer in the defaults variables, and a card remembered there could keep its system
         // profile from running.
         for (const char* variable : {"$profileRan", "$pref::Video::defaultsVendor", "$pref::Video::defaultsRenderer",
                                      "$DisableSystemProfiling", "$pref::Video::allowD3D"})
            Con::setVariable(variable, "");
         mSavedState = OpenGL::gExtensionState;
         mSavedMHz = Platform::getProcessor().mhz;
      }
      void TearDown() override
      {
         OpenGL::gExtensionState = mSavedState;
         Platform::getProcessor().mhz = mSavedMHz;
         // Leaves the temporary directory before mDirectory is destroyed, since members are
         // destroyed only after TearDown.
         std::filesystem::current_path(mPreviousDirectory);
      }

      void writeCardProfiles(const std::string& script) { mDirectory.writeFile("CardProfiles.cs", script); }
      std::string ran() const { return Con::getVariable("$profileRan"); }
      bool pref(const char* name) const { return Con::getBoolVariable(name); }

      TempDirectory mDirectory;
      std::filesystem::path mPreviousDirectory;
      OpenGL::ExtensionState mSavedState;
      U32 mSavedMHz = 0;
   };
}

TEST_F(CardProfilesTest, TheFirstMatchingProfileSetsThePreferencesAndRunsItsScript)
{
   // Flags in order: safeMode lockArray subImage fogTexture noEnvColor clipHigh deleteContext
   // texCompress interiorLock skipFirstFog only16 noArraysAlpha.
   writeCardProfiles("addCardProfile(\"Other\", \"*\", 0,0,0,0,0,0,0,0,0,0,0,0, \"Plain\");\n"
                     "addCardProfile(\"Mesa\", \"llvm\", 1,0,1,1,0,1,0,1,0,1,1,1, \"Fancy\");\n"
                     "addCardProfile(\"Mesa\", \"*\", 0,1,0,0,1,0,1,0,1,0,0,0, \"Plain\");\n");
   // The first row fails on its vendor. The second matches because "Mesa" and "llvm" occur within
   // the reported strings. The "*" row would match too but comes later, so "Fancy " alone shows
   // that the search stopped at the second.
   CardProfiles::process("Mesa/X.org", "llvmpipe (LLVM 15.0.6, 256 bits)");
   EXPECT_EQ(ran(), "Fancy ");
   // Some preferences are the reverse of their flag: lockArray 0 gives
   // disableEXTCompiledVertexArray true, and subImage 1 gives disableSubImage false. deleteContext
   // is expected true although the row passes 0.
   const struct
   {
      const char* preference;
      bool value;
   } cases[] = {
      {"$pref::Video::safeModeOn", true},
      {"$pref::OpenGL::disableEXTCompiledVertexArray", true},
      {"$pref::OpenGL::disableSubImage", false},
      {"$pref::TS::fogTexture", true},
      {"$pref::OpenGL::noEnvColor", false},
      {"$pref::Video::clipHigh", true},
      {"$pref::Video::deleteContext", true},
      {"$pref::OpenGL::disableARBTextureCompression", false},
      {"$pref::Interior::lockArrays", false},
      {"$pref::TS::skipFirstFog", true},
      {"$pref::Video::only16", true},
      {"$pref::OpenGL::noDrawArraysAlpha", true},
      // No OS profile: every road is open.
      {"$pref::Video::allowOpenGL", true},
      {"$pref::Video::allowD3D", true},
      {"$pref::Video::preferOpenGL", true},
   };
   for (const auto& entry : cases)
      EXPECT_EQ(pref(entry.preference), entry.value) << entry.preference;
   // The full strings reported for the card are remembered, not the patterns that matched them.
   EXPECT_STREQ(Con::getVariable("$pref::Video::profiledVendor"), "Mesa/X.org");
   EXPECT_STREQ(Con::getVariable("$pref::Video::defaultsRenderer"), "llvmpipe (LLVM 15.0.6, 256 bits)");
   // The tables are emptied for the next pass.
   EXPECT_EQ(CardProfiles::cardProfileCount(), 0u);
}

TEST_F(CardProfilesTest, WithoutAMatchTheDefaultsApplyAndTheScorePicksTheProfile)
{
   // The only card row is for another vendor, while the OS row does match; its 0 is what turns
   // allowD3D off below.
   writeCardProfiles("addCardProfile(\"Other\", \"*\", 0,0,0,0,0,0,0,0,0,0,1,0, \"Plain\");\n"
                     "addOSCardProfile(\"Mesa\", \"*\", 1, 0, 1);\n");
   // Set beforehand so that the false expected below must come from the defaults, neither from a
   // value left in place nor from the unmatched row's only16 flag of 1.
   Con::setBoolVariable("$pref::Video::only16", true);
   OpenGL::ExtensionState& state = OpenGL::gExtensionState;
   // Cleared first, so the score depends only on the six extensions switched on here and not on
   // the machine's driver.
   state = {};
   state.multitexture = state.compiledVertexArray = state.s3tc = state.arbTextureCompression = true;
   state.packedPixels = state.textureEnvCombine = true;
   EXPECT_EQ(CardProfiles::systemScore(), 5 * (10 + 3 + 4)); // 85
   // A fixed speed keeps the choice of script independent of the machine running the test.
   Platform::getProcessor().mhz = 2400;
   CardProfiles::process("Mesa", "llvmpipe");
   EXPECT_EQ(ran(), "HighProfile ");
   EXPECT_TRUE(pref("$pref::Video::safeModeOn"));
   EXPECT_FALSE(pref("$pref::Video::only16"));
   EXPECT_TRUE(pref("$pref::Interior::lockArrays"));
   EXPECT_TRUE(pref("$pref::Video::allowOpenGL"));
   EXPECT_FALSE(pref("$pref::Video::allowD3D"));
   EXPECT_TRUE(pref("$pref::Video::preferOpenGL"));

   // The same card again: profiled, but its system profile is not run a second time.
   Con::setVariable("$profileRan", "");
   // Score and speed are unchanged and $profileRan was just cleared, so an empty value means that
   // no script ran for the remembered card.
   CardProfiles::process("Mesa", "llvmpipe");
   EXPECT_EQ(ran(), "");
}

TEST_F(CardProfilesTest, ProfileScriptByScoreAndSpeed)
{
   // The pairs lie on both sides of the changes: at score 25, 400 MHz still gives the low profile
   // and 600 the medium one; at 800 MHz, score 51 gives medium and 55 high. A score of 100 gets
   // the high profile even at 0 MHz.
   const struct
   {
      int score;
      unsigned mhz;
      const char* script;
   } cases[] = {
      {25, 0, "LowProfile.cs"},     {25, 399, "LowProfile.cs"},      {25, 400, "LowProfile.cs"},
      {25, 600, "MediumProfile.cs"}, {55, 800, "HighProfile.cs"},    {51, 800, "MediumProfile.cs"},
      {100, 0, "HighProfile.cs"},   {30, 500, "MediumProfile.cs"},
   };
   for (const auto& entry : cases)
      EXPECT_STREQ(CardProfiles::systemProfileScript(entry.score, entry.mhz), entry.script)
         << entry.score << " " << entry.mhz;
}

TEST_F(CardProfilesTest, MissingScriptsAreSkippedSilently)
{
   // SetUp wrote these three. With all of them gone, the script chosen is missing whatever the
   // machine's score and speed are. This test writes no CardProfiles.cs either.
   for (const char* name : {"LowProfile.cs", "MediumProfile.cs", "HighProfile.cs"})
      std::filesystem::remove(mDirectory / name);
   ConsoleCapture capture;
   CardProfiles::execScriptFile("NoSuchProfile.cs");
   CardProfiles::process("Nobody", "Nothing");
   EXPECT_TRUE(capture.texts().empty());
   // The card is remembered even though no script could run for it.
   EXPECT_STREQ(Con::getVariable("$pref::Video::profiledVendor"), "Nobody");
   EXPECT_STREQ(Con::getVariable("$pref::Video::defaultsVendor"), "Nobody");
}
