-- Texts joined a few characters at a time, then read back one character at a time.
local function text()
   local found = 0
   for round = 0, 2999 do
      local line = ""
      for k = 0, 11 do
         line = line .. "x" .. (round + k) % 10 .. ","
      end
      local length = #line
      for at = 0, length - 1, 3 do
         if string.sub(line, at + 2, at + 2) == "7" then
            found = found + 1
         end
      end
   end
   return found
end

function benchRun()
   return text()
end
