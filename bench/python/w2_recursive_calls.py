# W2 — recursive calls
import sys
sys.setrecursionlimit(10000)


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


print("W2 fib(36)=%d" % fib(36))
