-- Recursive calls: fib(27).
function fib(n)
   if n < 2 then
      return n
   end
   return fib(n - 1) + fib(n - 2)
end

function benchRun()
   return fib(27)
end
