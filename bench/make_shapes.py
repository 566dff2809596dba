#!/usr/bin/python3
"""Writes a file of at most SIZE bytes in one of the shapes the open benchmark
uses:  make_shapes.py random|line|word|paras|formats SIZE OUT
  random  random bytes
  line    plain text of words with no line break at all
  word    plain text of letters and digits with no place for a line to break
  paras   an RTF document of one-word paragraphs
  formats an RTF document of one paragraph, bold and italic in turn word by word"""
import random
import sys

shape, size, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rng = random.Random(7)
words = "lorem ipsum dolor sit amet consectetur adipiscing elit".split()
if shape == "random":
    data = rng.randbytes(size)
elif shape == "line":
    parts, n = [], 0
    while n < size:
        w = rng.choice(words) + " "
        parts.append(w)
        n += len(w)
    data = "".join(parts)[:size].encode("ascii")
elif shape == "word":
    alphabet = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    data = bytes(alphabet[b % len(alphabet)] for b in rng.randbytes(size))
elif shape == "paras":
    head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\viewkind4\\uc1\\pard\\f0\\fs20 "
    parts, n = [head], len(head)
    while True:
        p = rng.choice(words) + "\\par\r\n"
        if n + len(p) + 1 > size:
            break
        parts.append(p)
        n += len(p)
    parts.append("}")
    data = "".join(parts).encode("ascii")
elif shape == "formats":
    head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\viewkind4\\uc1\\pard\\f0\\fs20 "
    parts, n, i = [head], len(head), 0
    while True:
        p = ("{\\b %s }" if i % 2 else "{\\i %s }") % rng.choice(words)
        if n + len(p) + 1 > size:
            break
        parts.append(p)
        n += len(p)
        i += 1
    parts.append("}")
    data = "".join(parts).encode("ascii")
else:
    sys.exit("unknown shape " + shape)
with open(out, "wb") as f:
    f.write(data)
