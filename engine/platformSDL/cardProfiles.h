#pragma once
// Card profiles: the driver work-arounds and the Direct3D/OpenGL permissions the game's scripts
// register per graphics card ("CardProfiles.cs" calls addCardProfile and addOSCardProfile), and the
// profiling pass that applies them the first time a card is seen.

namespace CardProfiles
{
   /// Runs the profile scripts for the card the driver names and sets the preferences from the
   /// first matching profile (or the defaults and a system profile by score); empties the tables.
   void process(const char* vendor, const char* renderer);

   /// Reads a script file whole (relative to the working directory) and hands it to "eval"; a file
   /// that cannot be opened is skipped without a message.
   void execScriptFile(const char* fileName);

   /// The system profile score from the current extension flags (25 to 100).
   int systemScore();
   /// The profile script the score and the processor speed pick.
   const char* systemProfileScript(int score, unsigned processorMHz);

   /// Number of registered profiles (tests).
   unsigned cardProfileCount();
   unsigned osCardProfileCount();
}
