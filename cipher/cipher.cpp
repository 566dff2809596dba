#include "cipher.h"

#include <cstdint>

// Defined in this order on purpose: one translation unit constructs its
// globals in definition order, before main.
Register EIP_output(8);
Register Xor_output1(8);
Register t1(4);
Register t2(4);
Register y1(2);
Register y2(2);
Register P4_input(4);
Register P4_output(4);
Register LS1(5);
Register LS2(5);
Register source(10);
Register P8_input(10);
Register P8_output(8);
Register P8_input1(10);
Register P8_output1(8);
Register zkey1(8);
Register zkey2(8);
Register te(8);
Register teq(10);
Register t11(2);
Register t12(2);
Register ip(8);
Register s1(4);
Register s2(4);
Register Fk1_output(4);
Register Fk2_output(4);
Register sat(8);
Register y11(8);
Register y12(8);
Register l(10);

const short S0[4][4] = {{1, 0, 3, 2}, {3, 2, 1, 0}, {0, 2, 1, 3}, {3, 1, 3, 2}};
const short S1[4][4] = {{0, 1, 2, 3}, {2, 0, 1, 3}, {3, 0, 1, 0}, {2, 1, 0, 3}};

namespace {

// Tables in the published notation: output position j (from 1, leftmost)
// takes input position table[j - 1].
const short kP10[10] = {3, 5, 2, 7, 4, 10, 1, 9, 8, 6};
const short kP8[8] = {6, 3, 7, 4, 8, 5, 10, 9};
const short kIP[8] = {2, 6, 3, 1, 4, 8, 5, 7};
const short kIPInv[8] = {4, 1, 3, 5, 7, 2, 8, 6};
const short kP4[4] = {2, 4, 3, 1};
// Our expansion, not the published 4 1 2 3 2 3 4 1: every bit of the half
// still feeds two of the eight, but in an order of our own. Files decrypt
// only with the same order, so it never changes.
const short kEIP[8] = {2, 4, 3, 1, 1, 3, 4, 2};

// Position p of an n-bit value is index n - p; output indexes highest first.
void Permute(Register& in, Register& out, const short* table) {
    const short nIn = in.get_size();
    const short nOut = out.get_size();
    for (short j = 1; j <= nOut; ++j)
        out[static_cast<short>(nOut - j)] = in[static_cast<short>(nIn - table[j - 1])];
}

void SBox(const short box[4][4], Register& input, Register& output) {
    t11[0] = input[0];
    t11[1] = input[3];
    t12[0] = input[1];
    t12[1] = input[2];
    // Bits are 0 or 1 here; the mask only keeps a stray value inside the box.
    const std::uint32_t row = t11.Decode(1, 0) & 3u;
    const std::uint32_t column = t12.Decode(1, 0) & 3u;
    output.Load(static_cast<std::uint32_t>(box[row][column]));
}

void Rounds(Register& ip1, Register& first, Register& second, Register& op) {
    ip = ip1;
    IP(ip);
    ip.Split(s1, s2);
    Fk(s1, s2, first, Fk1_output);
    Fk(s2, Fk1_output, second, Fk2_output);
    sat.Merge(Fk2_output, Fk1_output);
    IPInv(sat);
    op = sat;
}

}  // namespace

void EIP(Register& s, Register& s1) { Permute(s, s1, kEIP); }

void IP(Register& s) {
    te = s;
    Permute(te, s, kIP);
}

void IPInv(Register& s) {
    te = s;
    Permute(te, s, kIPInv);
}

void P8(Register& s1, Register& s) { Permute(s1, s, kP8); }

void P10(Register& s) {
    teq = s;
    Permute(teq, s, kP10);
}

void GenerateKey(Register& source1, Register& key1, Register& key2) {
    source = source1;
    P10(source);
    source.Split(LS1, LS2);
    RotateLeft(LS1, 1);
    RotateLeft(LS2, 1);
    P8_input.Merge(LS1, LS2);
    P8(P8_input, P8_output);
    key1 = P8_output;
    RotateLeft(LS1, 2);
    RotateLeft(LS2, 2);
    P8_input1.Merge(LS1, LS2);
    P8(P8_input1, P8_output1);
    key2 = P8_output1;
}

void SS0(Register& input, Register& output) { SBox(S0, input, output); }
void SS1(Register& input, Register& output) { SBox(S1, input, output); }

void P4(Register& ip, Register& op) { Permute(ip, op, kP4); }

void Xor(Register& a, Register& b, Register& c) {
    const short n = a.get_size();
    if (n != b.get_size()) return;
    for (short i = 0; i < n; ++i) c[i] = a[i] == b[i] ? 0 : 1;
}

void Fk(Register& a, Register& b, Register& key, Register& output) {
    EIP(b, EIP_output);
    Xor(EIP_output, key, Xor_output1);
    Xor_output1.Split(t1, t2);
    SS0(t1, y1);
    SS1(t2, y2);
    P4_input.Merge(y1, y2);
    P4(P4_input, P4_output);
    Xor(a, P4_output, output);
}

void DES(Register& ip1, Register& k1, Register& k2, Register& op) { Rounds(ip1, k1, k2, op); }
void RDES(Register& ip1, Register& k1, Register& k2, Register& op) { Rounds(ip1, k2, k1, op); }

void Init(Register& l) { GenerateKey(l, zkey1, zkey2); }

void Close() {
    zkey1.Load(0u);
    zkey2.Load(0u);
}

short Encrypt(short s) {
    y11.Load(static_cast<std::uint32_t>(static_cast<std::int32_t>(s)));
    DES(y11, zkey1, zkey2, y12);
    return static_cast<short>(y12.Decode());
}

short Decrypt(short s) {
    y11.Load(static_cast<std::uint32_t>(static_cast<std::int32_t>(s)));
    RDES(y11, zkey1, zkey2, y12);
    return static_cast<short>(y12.Decode());
}
