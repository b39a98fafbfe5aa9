-- A binary tree of objects of one class, built recursively, summed by a recursive method, then
-- dropped.
local Branch = {}
Branch.__index = Branch

function Branch:weigh()
   local weight = self.value
   if self.left then
      weight = weight + self.left:weigh() + self.right:weigh()
   end
   return weight
end

local function growBranch(depth, value)
   local node = setmetatable({ value = value }, Branch)
   if depth > 0 then
      node.left = growBranch(depth - 1, value * 2 % 100)
      node.right = growBranch(depth - 1, (value * 2 + 1) % 100)
   end
   return node
end

function benchRun()
   local total = 0
   for round = 0, 3 do
      local root = growBranch(12, round + 1)
      total = total + root:weigh()
   end
   return total % 1000003
end
