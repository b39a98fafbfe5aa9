-- Naive recursion: the Fibonacci numbers by their definition.
local function fibonacci(n)
   if n < 2 then
      return n
   end
   return fibonacci(n - 1) + fibonacci(n - 2)
end

function benchRun()
   return fibonacci(27)
end
