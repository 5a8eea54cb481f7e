-- W1 — numeric loop
local s, t = 0, 0.0
for i = 1, 30000000 do
  s = s + (i % 7) * (i % 13)
  t = t + i / 3.0
end
print(string.format("W1 s=%d t=%.3f", s, t))
