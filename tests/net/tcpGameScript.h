#pragma once
// What the tests that run a game with a TCP object over loopback share: the script's opening
// lines, which bind to loopback and make the megabyte the game sends, the same megabyte as the
// peer expects it, and the filling in of a script's placeholders.

#include <string>

namespace TcpGameScript
{
   /// Binds to loopback and sets `$chunk` to the megabyte that `megabyte()` makes too.
   inline const char* const Opening = R"(
$Pref::Net::BindAddress = "127.0.0.1";
function makeChunk()
{
   %chunk = "x";
   for (%i = 0; strlen(%chunk) < 1048576; %i++)
      %chunk = %chunk @ %i @ %chunk;
   return %chunk;
}
$chunk = makeChunk();
)";

   /// The script's megabyte: a doubling with a counter between the halves, so that it differs
   /// along its length and a piece out of place shows.
   inline std::string megabyte()
   {
      std::string text = "x";
      for (int i = 0; text.size() < 1048576; ++i)
         text = text + std::to_string(i) + text;
      return text;
   }

   /// The text with every `name` in it replaced by `value`.
   inline std::string replaced(std::string text, const std::string& name, const std::string& value)
   {
      for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
         text.replace(at, name.size(), value);
      return text;
   }
}
