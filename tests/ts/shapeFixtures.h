#pragma once
// Shape files for the tests, written by dtsWriter.py (a writer that shares no code with the
// reader) once at build time into the build tree (read only by the tests), or, where the build
// did not, into a temporary directory once per test program.

#include "gl/glFunctionTable.h"
#include "support/gameTreeSupport.h"
#include "support/glRecorder.h"
#include "ts/tsShape.h"

#include <memory>
#include <string>

/// The directory holding every fixture of dtsWriter.py.
const std::string& shapeFixtureDirectory();
/// A fixture's bytes ("" when it is missing).
std::string shapeFixtureBytes(const std::string& name);
/// Reads a shape from bytes as the resource loader does; null when refused.
std::unique_ptr<TSShape> readShapeBytes(const std::string& bytes);
std::unique_ptr<TSShape> readShapeFixture(const std::string& name);

/// A game tree whose files the resource manager finds, with the image and shape loaders, and the
/// texture manager drawing on the recording GL table (no extensions offered, one texture unit).
class ShapeTreeTest : public GameTreeTest
{
protected:
   void SetUp() override;
   void TearDown() override;

   std::unique_ptr<GLRecorder> gl;

private:
   OpenGL::ExtensionState mSavedState;
};
