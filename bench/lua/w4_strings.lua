-- W4 — strings: build by joining, then search and cut
local total, hits, ones, dlen = 0, 0, 0, 0
local find, sub, char = string.find, string.sub, string.char
for k = 1, 400000 do
  local s = ""
  for j = 1, 8 do
    s = s .. char(65 + (k + j) % 26) .. tostring(k * j) .. ";"
  end
  total = total + #s
  local pat = tostring(k % 10) .. ";"
  local p = find(s, pat, 1, true)
  while p do
    hits = hits + 1
    p = find(s, pat, p + 1, true)
  end
  p = 1
  local q = find(s, ";", p, true)
  while q do
    local f = sub(s, p, q - 1)
    local d = sub(f, 2, #f)
    if sub(d, 1, 1) == "1" then ones = ones + 1 end
    dlen = dlen + #d
    p = q + 1
    q = find(s, ";", p, true)
  end
end
print("W4 total=" .. total .. " hits=" .. hits .. " ones=" .. ones .. " dlen=" .. dlen)
