"""Reads PNG files (8-bit greyscale, RGB or RGBA, not interlaced) and compares two pictures
under a small tolerance, for the desktop tests' snapshots."""
import struct
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace or colour not in (0, 2, 6):
                raise ValueError(f"{path}: unsupported PNG form")
            channels = {0: 1, 2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if f == 1:
                line[x] = (line[x] + a) & 0xFF
            elif f == 2:
                line[x] = (line[x] + b) & 0xFF
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        prev = line
    pixels = []
    for line in rows:
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            pixels.append((px[0],) * 3 if channels == 1 else tuple(px[:3]))
    return width, height, pixels


def compare(actual_path, golden_path, channel_tolerance=48, share=0.01):
    """None when the pictures match: same size, and at most `share` of the pixels differ by
    more than `channel_tolerance` in a channel. Otherwise a description of the difference."""
    aw, ah, a = read_png(actual_path)
    gw, gh, g = read_png(golden_path)
    if (aw, ah) != (gw, gh):
        return f"size {aw}x{ah}, golden {gw}x{gh}"
    bad = sum(1 for p, q in zip(a, g) if max(abs(x - y) for x, y in zip(p, q)) > channel_tolerance)
    if bad > share * len(a):
        return f"{bad} of {len(a)} pixels differ"
    return None
