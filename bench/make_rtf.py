#!/usr/bin/python3
"""Writes an RTF document of about SIZE bytes (default 10 MiB) to OUT, in the
shape rich-edit controls and word processors write: a font and colour table,
paragraphs of mixed bold/italic/underline/colour/size runs, alignments,
Windows-1252 escapes, \\u characters and a few skipped destinations."""
import random
import sys

out = sys.argv[1]
size = int(sys.argv[2]) if len(sys.argv) > 2 else 10 * 1024 * 1024
rng = random.Random(4)
words = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore "
         "et dolore magna aliqua caf\\'e9 na\\'efve \\'80 \\u937\\'3f \\u1055\\'3f \\{brace\\} back\\\\slash").split()
head = ("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}"
        "{\\f2\\fmodern\\fcharset0 Courier New;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator bench;}{\\info{\\title Benchmark}}\\viewkind4\\uc1")
parts = [head]
total = len(head)
n = 0
while total < size:
    n += 1
    para = ["\\pard" + rng.choice(["", "", "\\qc", "\\qr", "\\qj"]) + "\\f%d\\fs%d " % (rng.randrange(3), rng.choice([20, 24, 28]))]
    for _ in range(rng.randrange(20, 120)):
        w = rng.choice(words)
        r = rng.random()
        if r < 0.06:
            w = "\\b " + w + "\\b0 "
        elif r < 0.10:
            w = "{\\i " + w + "}"
        elif r < 0.12:
            w = "\\ul " + w + "\\ulnone "
        elif r < 0.14:
            w = "{\\cf%d %s}" % (rng.randrange(1, 4), w)
        para.append(w + " ")
    if n % 50 == 0:
        para.append("{\\*\\bkmkstart b%d}{\\*\\bkmkend b%d}" % (n, n))
    para.append("\\par\r\n")
    s = "".join(para)
    parts.append(s)
    total += len(s)
parts.append("}")
with open(out, "w", encoding="ascii") as f:
    f.write("".join(parts))
