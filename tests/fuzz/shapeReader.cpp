// Reads arbitrary bytes as a ".dts" shape. Nothing may crash, hang or take memory out of
// proportion to the input; a shape that is accepted must be safe to walk: every drawn index
// names a vertex of a frame, and every mesh's polygon count and bounds can be computed.

#include "core/memStream.h"
#include "fuzzConsole.h"
#include "math/mMatrix.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   FuzzConsole::startOnce();
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > (1u << 20))
      return 0;
   std::vector<uint8_t> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   std::unique_ptr<TSShape> shape(static_cast<TSShape*>(TSShape::readShape(stream)));
   if (!shape)
      return 0;
   const MatrixF identity(true);
   for (TSMesh* mesh : shape->meshes)
   {
      if (!mesh)
         continue;
      Box3F box;
      mesh->computeBounds(identity, box, -1, nullptr, nullptr);
      mesh->getNumPolys();
      if (mesh->getMeshType() == TSMesh::StandardMeshType || mesh->getMeshType() == TSMesh::SkinMeshType)
         for (const TSMesh::Primitive& primitive : mesh->primitives)
            for (U32 k = 0; k < primitive.numElements; k++)
               if (mesh->indices[S32(primitive.start + k)] >= mesh->vertsPerFrame)
                  __builtin_trap();
      if (mesh->getMeshType() == TSMesh::SkinMeshType)
         static_cast<TSSkinMesh*>(mesh)->updateSkin(nullptr);
   }
   return 0;
}
