-- W3 — arrays: sieve of Eratosthenes, five rounds, a fresh zero-filled array each round
local n = 5000000
local count, total = 0, 0
for r = 1, 5 do
  local flags = {}
  for i = 0, n do flags[i] = 0 end
  count = 0
  for i = 2, n do
    if flags[i] == 0 then
      count = count + 1
      if i <= 2236 then
        for j = i * i, n, i do flags[j] = 1 end
      end
    end
  end
  total = total + count
end
print("W3 count=" .. count .. " total=" .. total)
