-- A state machine: a scanner that reads a text one character at a time and counts its numbers
-- and words, summing the numbers; the states are strings, tested by an if chain.
local function machine()
   local parts = {}
   for i = 0, 39 do
      parts[#parts + 1] = "ab" .. i .. " x " .. i * 7 .. "  "
   end
   local text = table.concat(parts)
   local numbers, words, sum = 0, 0, 0
   for pass = 0, 99 do
      local state = "idle"
      local value = 0
      for i = 1, #text do
         local c = string.sub(text, i, i)
         local kind
         if c == " " then
            kind = "space"
         elseif string.find("0123456789", c, 1, true) then
            kind = "digit"
         else
            kind = "letter"
         end
         if state == "idle" then
            if kind == "digit" then
               state = "number"
               value = tonumber(c)
            elseif kind == "letter" then
               state = "word"
            end
         elseif state == "number" then
            if kind == "digit" then
               value = value * 10 + tonumber(c)
            else
               numbers = numbers + 1
               sum = (sum + value) % 1000003
               state = kind == "space" and "idle" or "word"
            end
         elseif state == "word" then
            if kind == "space" then
               words = words + 1
               state = "idle"
            end
         end
      end
   end
   return (numbers * 1000 + words + sum) % 1000003
end

function benchRun()
   return machine()
end
