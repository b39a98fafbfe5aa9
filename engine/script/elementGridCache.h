#pragma once
// The elements of two-dimensional global arrays found before (`$g[%x, %y]` for indexes from 0 to
// GridElementCache::Side - 1), kept in a table per array where each element has its own cell.
//
// A grid's cells are many more than the shared cache of array elements holds (`ArrayElementCache`,
// where the elements of a large grid take turns with each other for entries) and a row's cells
// lie side by side, so a pass over a grid reads its cells in order and keeps them all. A grid's
// cells stay valid while no variable has been removed (`gVariableRemovals`); after a removal the
// rows written since the last one are emptied before the grid is used again. A table is made on
// first need and kept for the interpreter's life; a fifth array takes a grid over only after
// many look-ups without one (see `lookupsWithoutGrid`).

#include "console/consoleInternal.h"
#include "platform/types.h"

#include <cstring>
#include <memory>

namespace Interp
{
struct GridElementCache
{
   /// Indexes of each dimension that have cells: a bigger grid's other elements use the shared
   /// cache.
   static constexpr U32 Side = 256;
   static constexpr U32 Grids = 4;

   struct Grid
   {
      /// The array's interned name; null for a grid not in use.
      const char* arrayName = nullptr;
      /// `gVariableRemovals` when the cells were last valid.
      U64 removals = 0;
      /// Side * Side cells, the first index's row after row; null until first needed.
      std::unique_ptr<Variable*[]> cells;
      /// The rows holding cells, emptied when the grid is cleared.
      U64 rowsHeld[Side / 64] = {};

      /// The element at (first, second), both below Side, when it was found before and no
      /// variable has been removed since; null otherwise.
      [[gnu::always_inline]] Variable* find(U32 first, U32 second) const
      {
         return removals == gVariableRemovals ? cells[first * Side + second] : nullptr;
      }
      /// Files the element at (first, second), both below Side.
      void remember(U32 first, U32 second, Variable* element)
      {
         if (removals != gVariableRemovals)
         {
            clear();
            removals = gVariableRemovals;
         }
         cells[first * Side + second] = element;
         rowsHeld[first / 64] |= U64(1) << (first % 64);
      }
      /// Empties the rows holding cells.
      void clear()
      {
         for (U32 word = 0; word < Side / 64; word++)
            for (U64 bits = rowsHeld[word]; bits; bits &= bits - 1)
               std::memset(&cells[(word * 64 + U32(__builtin_ctzll(bits))) * Side], 0, Side * sizeof(Variable*));
         std::memset(rowsHeld, 0, sizeof(rowsHeld));
      }
   };

   Grid grids[Grids];
   /// The grid whose place the next array takes when all are in use.
   U32 nextReplaced = 0;
   /// Look-ups of arrays without a grid since a grid last changed hands: a grid is given to
   /// another array only after as many as it has cells, so that arrays taking turns for the
   /// grids cost an emptied grid only now and then.
   U32 lookupsWithoutGrid = 0;

   /// The grid of the array, when it has one or gets one now; null otherwise (its elements then
   /// use the shared cache).
   [[gnu::always_inline]] Grid* gridOf(const char* arrayName)
   {
      for (Grid& grid : grids)
         if (grid.arrayName == arrayName)
            return &grid;
      return claimGrid(arrayName);
   }

private:
   [[gnu::noinline]] Grid* claimGrid(const char* arrayName)
   {
      Grid* grid = nullptr;
      for (Grid& candidate : grids)
         if (!candidate.arrayName)
         {
            grid = &candidate;
            break;
         }
      if (!grid)
      {
         if (++lookupsWithoutGrid < Side * Side)
            return nullptr;
         grid = &grids[nextReplaced];
         nextReplaced = (nextReplaced + 1) % Grids;
      }
      lookupsWithoutGrid = 0;
      if (!grid->cells)
         grid->cells = std::make_unique<Variable*[]>(Side * Side);
      grid->clear();
      grid->arrayName = arrayName;
      grid->removals = gVariableRemovals;
      return grid;
   }
};
} // namespace Interp
