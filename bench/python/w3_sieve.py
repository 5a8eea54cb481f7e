# W3 — arrays: sieve of Eratosthenes, five rounds, a fresh zero-filled array each round
n = 5000000
count = total = 0
for r in range(5):
    flags = bytearray(n + 1)
    count = 0
    for i in range(2, n + 1):
        if flags[i] == 0:
            count += 1
            if i <= 2236:
                for j in range(i * i, n + 1, i):
                    flags[j] = 1
    total += count
print("W3 count=%d total=%d" % (count, total))
