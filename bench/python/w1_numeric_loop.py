# W1 — numeric loop
s, t = 0, 0.0
for i in range(1, 30000001):
    s = s + (i % 7) * (i % 13)
    t = t + i / 3.0
print("W1 s=%d t=%.3f" % (s, t))
