# W4 — strings: build by joining, then search and cut
total = hits = ones = dlen = 0
for k in range(1, 400001):
    s = ""
    for j in range(1, 9):
        s = s + chr(65 + (k + j) % 26) + str(k * j) + ";"
    total += len(s)
    pat = str(k % 10) + ";"
    p = s.find(pat)
    while p >= 0:
        hits += 1
        p = s.find(pat, p + 1)
    p = 0
    q = s.find(";", p)
    while q >= 0:
        f = s[p:q]
        d = f[1:]
        if d[:1] == "1":
            ones += 1
        dlen += len(d)
        p = q + 1
        q = s.find(";", p)
print("W4 total=%d hits=%d ones=%d dlen=%d" % (total, hits, ones, dlen))
