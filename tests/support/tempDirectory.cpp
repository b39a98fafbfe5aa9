/*
 * The constructor makes the directory and keeps its path, writeFile joins names to that path, and
 * the destructor removes the tree. readFile is apart from this: it takes a full path and needs no
 * object.
 */
#include "support/tempDirectory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDirectory::TempDirectory()
{
   std::string pattern = (std::filesystem::temp_directory_path() / "zemora-test-XXXXXX").string();
   if (!mkdtemp(pattern.data()))
      throw std::runtime_error("cannot create a temporary directory");
   // mkdtemp has replaced the X's in pattern with the name it created.
   mPath = pattern;
}

TempDirectory::~TempDirectory()
{
   std::error_code ignored;
   // With an error code, a failed removal does not throw out of the destructor.
   std::filesystem::remove_all(mPath, ignored);
}

void TempDirectory::writeFile(const std::string& name, const std::string& bytes) const
{
   const std::filesystem::path file = mPath / name;
   std::filesystem::create_directories(file.parent_path());
   std::ofstream out(file, std::ios::binary | std::ios::trunc);
   out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string TempDirectory::readFile(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   std::ostringstream content;
   content << in.rdbuf();
   return content.str();
}
