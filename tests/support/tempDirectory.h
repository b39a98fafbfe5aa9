#pragma once
// A fresh directory under the system's temporary folder, removed with everything in it when the
// object goes. Tests that touch the file system work only inside one.

#include <filesystem>
#include <string>

class TempDirectory
{
public:
   TempDirectory();
   ~TempDirectory();
   TempDirectory(const TempDirectory&) = delete;
   TempDirectory& operator=(const TempDirectory&) = delete;

   const std::filesystem::path& path() const { return mPath; }
   /// The directory joined with a relative name, as a '/'-separated string.
   std::string operator/(const std::string& name) const { return (mPath / name).string(); }

   /// Writes bytes to a file under the directory, creating its parent directories.
   void writeFile(const std::string& name, const std::string& bytes) const;
   /// The whole content of a file ("" when it cannot be read).
   static std::string readFile(const std::string& path);

private:
   std::filesystem::path mPath;
};
