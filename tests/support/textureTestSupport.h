#pragma once
// The texture manager of one test, ended in the order the game's shutdown keeps.
//
// Fonts are resources: a profile's font stays cached in the resource manager after the profile
// goes, and its glyph sheets are textures whose pixels the texture manager owns. The game ends
// the resources before the texture manager, so a cached font never outlives its sheets. A test
// that destroyed the texture manager under a cached font left that font's sheets freed, and the
// next test of the program to ask for the same face and size got the font back and wrote its new
// glyphs into freed memory.
//
// A dirty font writes its cache file as it goes, under the user's own folder; here that folder
// is a temporary one of the test's own, so no test writes into the user's home and no later test
// reads a font back from a file an earlier one left.

#include "support/tempDirectory.h"

#include <optional>
#include <string>

class TestTextureManager
{
public:
   /// Creates the texture manager when none exists, and points the per-user folder
   /// (XDG_DATA_HOME) at a temporary folder until end().
   TestTextureManager();
   ~TestTextureManager() { end(); }
   TestTextureManager(const TestTextureManager&) = delete;
   TestTextureManager& operator=(const TestTextureManager&) = delete;

   /// The resources nobody holds any more go (fonts with their glyph sheets among them) while
   /// their textures still exist, then every texture, while the GL the test drew with is still
   /// current; then the per-user folder is the one it was. Does nothing the second time.
   void end();

private:
   TempDirectory mUserData;
   std::optional<std::string> mPreviousUserData;
   bool mEnded = false;
};
