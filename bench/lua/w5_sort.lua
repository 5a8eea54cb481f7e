-- W5 — fill from the random generator, sort, hash; thirty rounds
local seed = 12345
local function rnd(r)
  seed = (seed * 134775813 + 1) & 0xFFFFFFFF
  return (seed * r) >> 32
end
local a = {}
local h = 0
for r = 1, 30 do
  for i = 1, 200000 do a[i] = rnd(1000000) end
  table.sort(a)
  for i = 1, 200000, 1000 do h = (h * 31 + a[i]) % 1000003 end
end
print("W5 h=" .. h .. " min=" .. a[1] .. " max=" .. a[200000])
