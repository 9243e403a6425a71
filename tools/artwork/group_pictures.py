# The two pictures of the group screens, our own drawings: the bin of the delete sheets
# (assets/icons/delete_icon.png) and the empty folder of the user's groups
# (assets/icons/empty_group.png), rasterised with supersampling and written as PNG.
#   python3 tools/artwork/group_pictures.py assets/icons
import math, struct, zlib, sys

def png(path, w, h, px):
    raw = b''.join(b'\x00' + bytes(px[y*w*4:(y+1)*w*4]) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def rrect(x, y, cx, cy, hw, hh, r):
    dx = abs(x - cx) - (hw - r); dy = abs(y - cy) - (hh - r)
    return math.hypot(max(dx, 0), max(dy, 0)) + min(max(dx, dy), 0) - r

def render(w, h, layers, ss=4):
    px = bytearray(w * h * 4)
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    fx = x + (sx + 0.5) / ss; fy = y + (sy + 0.5) / ss
                    col = (0, 0, 0, 0)
                    for inside, c in layers:
                        if inside(fx, fy):
                            a = c[3] / 255.0
                            col = tuple(col[i] * (1 - a) + c[i] * a for i in range(3)) + (col[3] + (255 - col[3]) * a,)
                    # premultiplied-ish accumulation
                    acc[0] += col[0] * col[3]; acc[1] += col[1] * col[3]; acc[2] += col[2] * col[3]; acc[3] += col[3]
            n = ss * ss
            a = acc[3] / n
            i = (y * w + x) * 4
            if a > 0:
                px[i] = int(acc[0] / acc[3]); px[i+1] = int(acc[1] / acc[3]); px[i+2] = int(acc[2] / acc[3])
            px[i+3] = int(round(a))
    return px

def delete_icon(path):
    S = 128
    coral = (0xF2, 0x5D, 0x5A, 255); soft = (0xF2, 0x5D, 0x5A, 46); white = (255, 255, 255, 255)
    c = S / 2
    layers = [
        (lambda x, y: math.hypot(x - c, y - c) <= 62, soft),
        (lambda x, y: math.hypot(x - c, y - c) <= 46, coral),
        # lid and handle
        (lambda x, y: rrect(x, y, c, 44, 22, 3.2, 3) <= 0, white),
        (lambda x, y: rrect(x, y, c, 37.5, 8, 4, 3) <= 0 and not rrect(x, y, c, 39, 4.5, 2.5, 1) <= 0, white),
        # body with two slots
        (lambda x, y: rrect(x, y, c, 68, 15, 19, 4) <= 0 and not (abs(x - (c - 6)) < 2 and 56 < y < 80)
            and not (abs(x - (c + 6)) < 2 and 56 < y < 80), white),
    ]
    png(path, S, S, render(S, S, layers))

def empty_group(path):
    W, H = 256, 200
    blue = (0x43, 0x63, 0xD8, 255); tint = (0x43, 0x63, 0xD8, 40); pale = (0x43, 0x63, 0xD8, 90)
    white = (255, 255, 255, 255)
    def folder_back(x, y):
        return rrect(x, y, 128, 112, 86, 58, 12) <= 0 or rrect(x, y, 84, 56, 40, 12, 8) <= 0
    def folder_front(x, y):
        return rrect(x, y, 128, 124, 90, 50, 12) <= 0
    layers = [
        (lambda x, y: math.hypot((x - 128) / 118, (y - 186) / 10) <= 1, tint),
        (folder_back, pale),
        (folder_front, blue),
        (lambda x, y: rrect(x, y, 128, 124, 78, 38, 8) <= 0 and rrect(x, y, 128, 124, 74, 34, 6) > 0, (255, 255, 255, 120)),
        # three empty dots
        (lambda x, y: min(math.hypot(x - 100, y - 124), math.hypot(x - 128, y - 124), math.hypot(x - 156, y - 124)) <= 7, white),
    ]
    png(path, W, H, render(W, H, layers, ss=3))

delete_icon(sys.argv[1] + '/delete_icon.png')
empty_group(sys.argv[1] + '/empty_group.png')
