#!/usr/bin/env python3
"""Reads and rewrites replay files for the checks: prints a replay's header and events, or writes a
changed copy of it (damaged, from another version, with an event moved), sealed again with the right
size and checksum unless the change is to the seal itself.

  replay_tool.py show FILE                    the header, then one event a line in the script's words
  replay_tool.py field FILE NAME              one value of the header: version, mini, score, frames, end
  replay_tool.py edit FILE OUT CHANGE [ARG]   CHANGE: format N, version TEXT, crc, backwards, move-a-pixel
                                              (move-a-pixel prints the frame of the first check after the
                                              moved click's move)
"""
import struct
import sys
import zlib

MAGIC = b'\x89SBR\r\n\x1a\n'
KINDS = ['key', 'click', 'joy', 'move', 'joyaxis', 'inactive', 'close', 'joygone']


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError('cut short')
        out = self.data[self.at:self.at + n]
        self.at += n
        return out

    def fixed(self, fmt):
        return struct.unpack('<' + fmt, self.take(struct.calcsize('<' + fmt)))[0]

    def var(self):
        value, shift = 0, 0
        while True:
            b = self.take(1)[0]
            value |= (b & 0x7F) << shift
            shift += 7
            if not b & 0x80:
                return value

    def svar(self):
        v = self.var()
        return (v >> 1) ^ -(v & 1)


def var(v):
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def svar(v):
    return var((v << 1) ^ (v >> 63) if v < 0 else v << 1)


def parse(data):
    r = Reader(data)
    if r.take(8) != MAGIC:
        raise ValueError('not a replay')
    rep = {'format': r.fixed('H')}
    r.fixed('I')
    rep['version'] = r.take(r.var()).decode()
    for name, fmt in (('mini', 'B'), ('date', 'q'), ('score', 'i'), ('frames', 'I'), ('end', 'B'),
                      ('flags', 'B')):
        rep[name] = r.fixed(fmt)
    rep['snapshot'] = r.take(r.var())
    size, count, packed = r.var(), r.var(), r.var()
    rep['events'] = decode_events(zlib.decompress(r.take(packed)), count)
    rep['checks'] = [r.fixed('Q') for _ in range(r.var())]
    return rep


def decode_events(raw, count):
    r, frame, x, y, events = Reader(raw), 0, 0, 0, []
    for _ in range(count):
        head = r.take(1)[0]
        delta = head >> 4
        if delta == 15:
            delta = r.svar()
        frame += delta
        kind, between = KINDS[head & 7], bool(head & 8)
        if kind in ('key', 'click', 'joy'):
            v = r.var()
            events.append([frame, kind, v // 3, v % 3 - 1, between])
        elif kind == 'move':
            x += r.svar()
            y += r.svar()
            events.append([frame, kind, x, y, between])
        elif kind == 'joyaxis':
            events.append([frame, kind, r.take(1)[0], r.fixed('f'), between])
        elif kind == 'inactive':
            events.append([frame, kind, r.var(), 0, between])
        else:
            events.append([frame, kind, 0, 0, between])
    return events


def encode_events(events):
    out, frame, x, y = bytearray(), 0, 0, 0
    for f, kind, a, b, between in events:
        delta, frame = f - frame, f
        small = 0 <= delta < 15
        out.append(KINDS.index(kind) | (8 if between else 0) | ((delta if small else 15) << 4))
        if not small:
            out += svar(delta)
        if kind in ('key', 'click', 'joy'):
            out += var(a * 3 + b + 1)
        elif kind == 'move':
            out += svar(a - x) + svar(b - y)
            x, y = a, b
        elif kind == 'joyaxis':
            out += bytes([a]) + struct.pack('<f', b)
        elif kind == 'inactive':
            out += var(a)
    return bytes(out)


def encode(rep):
    raw = encode_events(rep['events'])
    packed = zlib.compress(raw, 9)
    version = rep['version'].encode()
    body = bytearray(MAGIC + struct.pack('<HI', rep['format'], 0) + var(len(version)) + version)
    body += struct.pack('<BqiIBB', rep['mini'], rep['date'], rep['score'], rep['frames'], rep['end'], rep['flags'])
    body += var(len(rep['snapshot'])) + rep['snapshot']
    body += var(len(raw)) + var(len(rep['events'])) + var(len(packed)) + packed
    body += var(len(rep['checks'])) + b''.join(struct.pack('<Q', c) for c in rep['checks'])
    body[10:14] = struct.pack('<I', len(body) + 4)
    return bytes(body) + struct.pack('<I', zlib.crc32(body) & 0xFFFFFFFF)


def script_words(e):
    words = event_words(e[:4])
    return words + '  # between frames' if e[4] else words


def event_words(e):
    frame, kind, a, b = e
    if kind in ('key', 'click', 'joy'):
        name = {'key': 'key', 'click': 'mouse', 'joy': 'joy'}[kind]
        if b == -1:
            return f'{frame} {kind} {a}'
        return f'{frame} {name}{"down" if b == 1 else "up"} {a}'
    if kind == 'move':
        return f'{frame} move {a} {b}'
    if kind == 'joyaxis':
        return f'{frame} joyaxis {"xy"[a] if a < 2 else a} {b:g}'
    if kind == 'inactive':
        return f'{frame} inactive {a}'
    return f'{frame} {kind}'


def first_check(frame, between, frames):
    """The first frame whose state is checked after an event of `frame`: that frame's own check sees an
    event that came with its picture, not one that came between frames after it."""
    if between:
        frame += 1
    return min(-(-frame // 60) * 60, frames) if frame > 0 else min(60, frames)


def move_a_pixel(rep):
    """Moves one pointer position one pixel to the right: the last move inside the play area that the
    pointer keeps until the first check after it, a click's move where there is one. Returns that check."""
    events, frames = rep['events'], rep['frames']
    top = 60 if rep['mini'] == 2 else 120  # the play area's top in "Bladeburst!" and the others
    found = []
    for i, (frame, kind, x, y, between) in enumerate(events):
        if kind != 'move' or not (100 <= x < 540 and top <= y <= 400):
            continue
        check = first_check(frame, between, frames)
        later = [e for e in events[i + 1:] if e[0] < check or (e[0] == check and not e[4])]
        if any(e[1] == 'move' for e in later):
            continue
        clicked = any(e[1] == 'click' and e[3] != 0 for e in later)
        found.append((clicked, i, check))
    if not found:
        return None
    clicked, i, check = max(found)
    events[i][2] += 1
    return check


def main(argv):
    what, path = argv[1], argv[2]
    data = open(path, 'rb').read()
    rep = parse(data)
    if what == 'show':
        print(f"# Saltburst {rep['version']}, mini game {rep['mini']}, score {rep['score']}, "
              f"{rep['frames']} frames, end {rep['end']}, {len(rep['checks'])} check values")
        for e in rep['events']:
            print(script_words(e))
        return 0
    if what == 'field':
        print(rep[argv[3]])
        return 0
    out, change = argv[3], argv[4]
    if change == 'format':
        rep['format'] = int(argv[5])
    elif change == 'version':
        rep['version'] = argv[5]
    elif change == 'backwards':
        rep['events'] = [[9, 'key', 65, -1, False], [5, 'key', 66, -1, False]]
    elif change == 'move-a-pixel':
        check = move_a_pixel(rep)
        if check is None:
            print('no move whose place lasts until a check', file=sys.stderr)
            return 1
        print(check)
    data = encode(rep)
    if change == 'crc':
        data = data[:-1] + bytes([data[-1] ^ 0xFF])
    open(out, 'wb').write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
