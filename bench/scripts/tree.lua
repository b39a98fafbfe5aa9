-- A binary tree of tables with a metatable: built by a recursive function, summed by recursive
-- method calls, dropped to the collector.
local Node = {}
Node.__index = Node

local function makeTree(depth)
   local node = setmetatable({ value = depth }, Node)
   if depth > 0 then
      node.left = makeTree(depth - 1)
      node.right = makeTree(depth - 1)
   end
   return node
end

function Node:sum()
   if not self.left then
      return self.value
   end
   return self.value + self.left:sum() + self.right:sum()
end

local function tree()
   local total = 0
   for round = 0, 3 do
      local root = makeTree(12)
      total = total + root:sum()
   end
   return total
end

function benchRun()
   return tree()
end
