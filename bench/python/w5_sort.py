# W5 — fill from the random generator, sort, hash; thirty rounds
seed = 12345


def rnd(r):
    global seed
    seed = (seed * 134775813 + 1) & 0xFFFFFFFF
    return (seed * r) >> 32


a = [0] * 200000
h = 0
for r in range(30):
    for i in range(200000):
        a[i] = rnd(1000000)
    a.sort()
    for i in range(0, 200000, 1000):
        h = (h * 31 + a[i]) % 1000003
print("W5 h=%d min=%d max=%d" % (h, a[0], a[199999]))
