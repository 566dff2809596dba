/*
 * Checks the cipher against a second S-DES written on plain integers. The reference is first held
 * to published blocks; then the cipher's steps, its subkeys and its whole blocks are compared with
 * it. The cipher's expansion differs from the published one, so ExpansionOfEIP finds it by probing
 * and hands it to the reference as a parameter. The subkeys in use are the globals zkey1 and
 * zkey2, so tests that call Encrypt or Decrypt load a key first.
 */
#include "cipher.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An independent S-DES on plain integers, written from the published tables:
// output position j (from 1, leftmost) takes input position table[j - 1].
using Table = std::vector<int>;
const Table kP10 = {3, 5, 2, 7, 4, 10, 1, 9, 8, 6};
const Table kP8 = {6, 3, 7, 4, 8, 5, 10, 9};
const Table kIP = {2, 6, 3, 1, 4, 8, 5, 7};
const Table kIPInv = {4, 1, 3, 5, 7, 2, 8, 6};
const Table kP4 = {2, 4, 3, 1};
// Serves to check the reference against published blocks, and as the table the cipher's own
// expansion must differ from.
const Table kPublishedEP = {4, 1, 2, 3, 2, 3, 4, 1};
const int kS0[4][4] = {{1, 0, 3, 2}, {3, 2, 1, 0}, {0, 2, 1, 3}, {3, 1, 3, 2}};
const int kS1[4][4] = {{0, 1, 2, 3}, {2, 0, 1, 3}, {3, 0, 1, 0}, {2, 1, 0, 3}};

// Positions count from 1 at the left of an n-bit value, so Bit(0b1000, 4, 1) is 1. The position
// must lie in 1 to n.
unsigned Bit(unsigned v, int n, int position) { return (v >> (n - position)) & 1u; }

// The result is as wide as the table, so the same function permutes, selects and expands. With
// kP4, 1000 becomes 0001, since input 1 is listed last.
unsigned Permute(unsigned v, int nIn, const Table& t) {
    unsigned out = 0;
    for (int p : t) out = (out << 1) | Bit(v, nIn, p);
    return out;
}

unsigned Rotl5(unsigned v, int by) {
    // The top bit comes round to the bottom and the mask keeps five bits: 10000 becomes 00001.
    for (int i = 0; i < by; ++i) v = ((v << 1) | (v >> 4)) & 0x1F;
    return v;
}

// For key 1010000010, P10 gives 10000 01100; one rotation makes it 00001 11000, from which P8
// picks 10100100, the first subkey.
std::array<unsigned, 2> Subkeys(unsigned key) {
    const unsigned p = Permute(key, 10, kP10);
    unsigned left = Rotl5(p >> 5, 1), right = Rotl5(p & 0x1F, 1);
    const unsigned k1 = Permute((left << 5) | right, 10, kP8);
    // Continues from the halves already rotated once, so the second subkey sees three rotations in
    // total.
    left = Rotl5(left, 2);
    right = Rotl5(right, 2);
    return {k1, Permute((left << 5) | right, 10, kP8)};
}

unsigned SBox(const int box[4][4], unsigned in4) {
    // The outer two bits choose the row and the inner two the column: 0100 is row 0, column 2,
    // which is 3 in S0.
    const unsigned row = (Bit(in4, 4, 1) << 1) | Bit(in4, 4, 4);
    const unsigned column = (Bit(in4, 4, 2) << 1) | Bit(in4, 4, 3);
    return static_cast<unsigned>(box[row][column]);
}

unsigned F(unsigned r, unsigned key, const Table& expansion) {
    const unsigned x = Permute(r, 4, expansion) ^ key;
    // The left four bits go through S0 and the right four through S1; their two-bit results are
    // joined in that order before P4.
    return Permute((SBox(kS0, x >> 4) << 2) | SBox(kS1, x & 0xF), 4, kP4);
}

unsigned Block(unsigned plain, unsigned k1, unsigned k2, const Table& expansion) {
    const unsigned x = Permute(plain, 8, kIP);
    const unsigned left = x >> 4, right = x & 0xF;
    const unsigned l1 = left ^ F(right, k1, expansion);  // then swapped
    // The second round works on the changed half l1 and ends without a swap. Passing the two
    // subkeys in reverse order would therefore decrypt.
    const unsigned l2 = right ^ F(l1, k2, expansion);
    return Permute((l2 << 4) | l1, 8, kIPInv);
}

unsigned FromBits(const std::string& s) { return static_cast<unsigned>(std::stoul(s, nullptr, 2)); }

// The system's own expansion, read off EIP: which input position each
// output position copies. Fails the test when it is no fixed selection.
Table ExpansionOfEIP() {
    Register in(4), out(8);
    // A 0 that remains means the output bit copies no single input bit. Nothing is reported here;
    // ExpansionIsAFixedSelectionOfOurOwn looks for it.
    Table t(8, 0);
    for (int j = 1; j <= 8; ++j) {
        for (int p = 1; p <= 4; ++p) {
            bool copies = true;
            // All 16 inputs must agree, since a bit computed from several inputs could match one
            // of them for some values. No two input positions agree on all 16, so at most one p is
            // stored.
            for (unsigned v = 0; v < 16 && copies; ++v) {
                in.Load(v);
                EIP(in, out);
                copies = Bit(out.Decode(), 8, j) == Bit(v, 4, p);
            }
            if (copies) t[static_cast<std::size_t>(j - 1)] = p;
        }
    }
    return t;
}

// Init derives zkey1 and zkey2, so both hold the subkeys of this key until the next LoadKey or
// Close.
void LoadKey(unsigned key) {
    l.Load(key);
    Init(l);
}

}  // namespace

// The other tests lean on Subkeys and Block, so these must be proved right on their own first.
TEST(Reference, GivesThePublishedBlocksWithThePublishedExpansion) {
    struct Case {
        const char *plain, *key, *cipher;
    };
    const Case cases[] = {{"10010111", "1010000010", "00111000"},
                          {"10111101", "1010000010", "01110101"},
                          {"00000000", "0000000000", "11110000"},
                          {"11111111", "1111111111", "00001111"}};
    for (const Case& c : cases) {
        const auto k = Subkeys(FromBits(c.key));
        EXPECT_EQ(Block(FromBits(c.plain), k[0], k[1], kPublishedEP), FromBits(c.cipher)) << c.plain;
    }
}

TEST(Steps, PermutationsMatchThePublishedTablesForEveryInput) {
    Register r8(8), r10(10), out8(8), r4(4), out4(4);
    for (unsigned v = 0; v < 256; ++v) {
        r8.Load(v);
        IP(r8);
        ASSERT_EQ(r8.Decode(), Permute(v, 8, kIP)) << v;
        // IP has overwritten the register, so the value is loaded again.
        r8.Load(v);
        IPInv(r8);
        ASSERT_EQ(r8.Decode(), Permute(v, 8, kIPInv)) << v;
        // The register still holds the result of IPInv, so IP must bring back v.
        IP(r8);
        ASSERT_EQ(r8.Decode(), v) << "IP undoes IPInv";
    }
    for (unsigned v = 0; v < 1024; ++v) {
        r10.Load(v);
        // P8 runs before P10 because P10 changes r10 in place.
        P8(r10, out8);
        ASSERT_EQ(out8.Decode(), Permute(v, 10, kP8)) << v;
        ASSERT_EQ(r10.Decode(), v) << "P8 leaves its input";
        P10(r10);
        ASSERT_EQ(r10.Decode(), Permute(v, 10, kP10)) << v;
    }
    for (unsigned v = 0; v < 16; ++v) {
        r4.Load(v);
        P4(r4, out4);
        EXPECT_EQ(out4.Decode(), Permute(v, 4, kP4)) << v;
    }
    // Spot checks straight from the table: P10 output position 1 is input 3.
    r10.Load(1u << (10 - 3));
    P10(r10);
    EXPECT_EQ(r10.Decode(), 1u << 9);
}

TEST(Steps, SBoxesGiveThePublishedOutputForEveryInput) {
    // Row v holds the S0 and S1 outputs for input v. They are spelt out rather than taken from kS0
    // and kS1, so a slip in those tables cannot hide here.
    const char* published[16][2] = {{"01", "00"}, {"11", "10"}, {"00", "01"}, {"10", "00"},
                                    {"11", "10"}, {"01", "01"}, {"10", "11"}, {"00", "11"},
                                    {"00", "11"}, {"11", "10"}, {"10", "00"}, {"01", "01"},
                                    {"01", "01"}, {"11", "00"}, {"11", "00"}, {"10", "11"}};
    Register in(4), out(2);
    for (unsigned v = 0; v < 16; ++v) {
        in.Load(v);
        SS0(in, out);
        EXPECT_EQ(out.Decode(), FromBits(published[v][0])) << "S0 of " << v;
        // Reuses out, so SS1 must replace both bits that SS0 left there.
        SS1(in, out);
        EXPECT_EQ(out.Decode(), FromBits(published[v][1])) << "S1 of " << v;
        EXPECT_EQ(in.Decode(), v);
    }
}

TEST(Steps, XorOfEqualSizesOnly) {
    Register a(4), b(4), c(4), eight(8);
    a.Load(0b1100u);
    b.Load(0b1010u);
    Xor(a, b, c);
    EXPECT_EQ(c.Decode(), 0b0110u);
    // The same register may serve as both operands. The 0110 left from the call before must be
    // overwritten for this to pass.
    Xor(a, a, c);
    EXPECT_EQ(c.Decode(), 0u);
    // Filled with ones beforehand, so the check shows that unequal sizes leave the target
    // untouched.
    c.Load(0b1111u);
    Xor(a, eight, c);
    EXPECT_EQ(c.Decode(), 0b1111u);
}

TEST(Steps, SubkeysMatchThePublishedVectors) {
    struct Case {
        const char *key, *k1, *k2;
    };
    const Case cases[] = {
        {"1010000010", "10100100", "01000011"}, {"0000000000", "00000000", "00000000"},
        {"0000000001", "00000010", "00001000"}, {"0000000010", "00100000", "00000010"},
        {"0111111101", "01011111", "11111100"}, {"1111111111", "11111111", "11111111"},
        {"0001000001", "00010010", "00001000"}, {"0001100001", "00010010", "00011000"},
        {"0001111111", "01111011", "10111010"}, {"1000000000", "10000000", "00000001"},
        {"1110000000", "10000100", "01000101"}, {"1100010000", "10000001", "00100101"},
    };
    for (const Case& c : cases) {
        LoadKey(FromBits(c.key));
        EXPECT_EQ(zkey1.Decode(), FromBits(c.k1)) << c.key;
        EXPECT_EQ(zkey2.Decode(), FromBits(c.k2)) << c.key;
    }
}

// Tries two routes to the subkeys: Init, which fills the globals, and GenerateKey, which writes to
// registers of the caller's choice.
TEST(Steps, SubkeysOfAll1024KeysMatchTheIndependentSchedule) {
    Register key(10), k1(8), k2(8);
    for (unsigned v = 0; v < 1024; ++v) {
        const auto want = Subkeys(v);
        LoadKey(v);
        ASSERT_EQ(zkey1.Decode(), want[0]) << v;
        ASSERT_EQ(zkey2.Decode(), want[1]) << v;
        key.Load(v);
        GenerateKey(key, k1, k2);
        ASSERT_EQ(k1.Decode(), want[0]) << v;
        ASSERT_EQ(k2.Decode(), want[1]) << v;
        ASSERT_EQ(key.Decode(), v) << "the key is left as it was";
    }
}

TEST(Steps, ExpansionIsAFixedSelectionOfOurOwn) {
    const Table t = ExpansionOfEIP();
    for (int p : t) EXPECT_NE(p, 0) << "an output bit that copies no input bit";
    // Guards the difference on purpose: changing EIP to the published table would change what
    // Encrypt gives for existing data.
    EXPECT_NE(t, kPublishedEP);
}

TEST(Steps, RoundFunctionAndBlocksFollowSdesAroundTheExpansion) {
    const Table expansion = ExpansionOfEIP();
    Register a(4), b(4), key(8), out(4);
    // The step of 37 takes seven subkeys from 0 to 222, each with all 256 pairs of halves.
    for (unsigned k = 0; k < 256; k += 37) {
        for (unsigned ab = 0; ab < 256; ++ab) {
            a.Load(ab >> 4);
            b.Load(ab & 0xF);
            key.Load(k);
            Fk(a, b, key, out);
            // Fk returns only the new left half, while the loaded registers must come through
            // unchanged.
            ASSERT_EQ(out.Decode(), (ab >> 4) ^ F(ab & 0xF, k, expansion));
            ASSERT_EQ(a.Decode(), ab >> 4);
            ASSERT_EQ(b.Decode(), ab & 0xF);
            ASSERT_EQ(key.Decode(), k);
        }
    }
    Register block(8), k1(8), k2(8), op(8);
    for (unsigned v = 0; v < 256; ++v) {
        // Odd factors make both subkeys run through all 256 values in different orders: v = 1
        // gives 38 and 100. They need not belong to any real key, so the rounds are tested apart
        // from the key schedule.
        const unsigned kk1 = (v * 31 + 7) & 0xFF, kk2 = (v * 97 + 3) & 0xFF;
        block.Load(v);
        k1.Load(kk1);
        k2.Load(kk2);
        DES(block, k1, k2, op);
        const unsigned c = op.Decode();
        ASSERT_EQ(c, Block(v, kk1, kk2, expansion)) << v;
        ASSERT_EQ(block.Decode(), v);
        ASSERT_EQ(k1.Decode(), kk1);
        ASSERT_EQ(k2.Decode(), kk2);
        // The ciphertext is now the input, with the same two subkeys in the same order; RDES has
        // to reverse their use itself.
        block.Load(c);
        RDES(block, k1, k2, op);
        ASSERT_EQ(op.Decode(), v) << "RDES undoes DES";
        ASSERT_EQ(block.Decode(), c);
        ASSERT_EQ(k1.Decode(), kk1);
        ASSERT_EQ(k2.Decode(), kk2);
    }
}

TEST(Cipher, ForEveryKeyEncryptIsAPermutationThatDecryptUndoes) {
    const Table expansion = ExpansionOfEIP();
    for (unsigned key = 0; key < 1024; ++key) {
        LoadKey(key);
        const auto k = Subkeys(key);
        std::bitset<256> seenE, seenD;
        for (short b = 0; b < 256; ++b) {
            const short e = Encrypt(b);
            const short d = Decrypt(b);
            // Checked before the results are used as bit numbers, as bitset::set throws outside 0
            // to 255.
            ASSERT_TRUE(e >= 0 && e < 256 && d >= 0 && d < 256);
            ASSERT_EQ(static_cast<unsigned>(e), Block(static_cast<unsigned>(b), k[0], k[1], expansion));
            ASSERT_EQ(Decrypt(e), b) << "key " << key;
            ASSERT_EQ(Encrypt(d), b) << "key " << key;
            seenE.set(static_cast<std::size_t>(e));
            seenD.set(static_cast<std::size_t>(d));
        }
        // 256 inputs can fill all 256 places only if no two share an output, so both directions
        // are one-to-one.
        ASSERT_TRUE(seenE.all() && seenD.all()) << "key " << key;
    }
}

TEST(Cipher, OnlyTheLowByteOfTheValueCounts) {
    LoadKey(642);
    // Adding or taking away a multiple of 256 leaves the low byte alone: 1 and -255 both end in
    // 01.
    for (int v : {0, 1, 127, 128, 255}) {
        EXPECT_EQ(Encrypt(static_cast<short>(v - 256)), Encrypt(static_cast<short>(v)));
        EXPECT_EQ(Encrypt(static_cast<short>(v + 256)), Encrypt(static_cast<short>(v)));
        EXPECT_EQ(Decrypt(static_cast<short>(v - 256)), Decrypt(static_cast<short>(v)));
        EXPECT_EQ(Decrypt(static_cast<short>(v + 512)), Decrypt(static_cast<short>(v)));
    }
}

TEST(Cipher, CloseClearsTheSubkeysToThoseOfKeyZero) {
    // Results under key 0 are recorded first, as the yardstick for the state after Close.
    LoadKey(0);
    short zeroE[256], zeroD[256];
    for (short b = 0; b < 256; ++b) {
        zeroE[b] = Encrypt(b);
        zeroD[b] = Decrypt(b);
    }
    LoadKey(1023);
    // Shows that the subkeys were not zero before, so the zeros after Close are its doing.
    ASSERT_NE(zkey1.Decode(), 0u);
    Close();
    EXPECT_EQ(zkey1.Decode(), 0u);
    EXPECT_EQ(zkey2.Decode(), 0u);
    // Also compares what is encrypted and decrypted, so state kept outside the two subkeys would
    // show up.
    for (short b = 0; b < 256; ++b) {
        ASSERT_EQ(Encrypt(b), zeroE[b]);
        ASSERT_EQ(Decrypt(b), zeroD[b]);
    }
}

TEST(Cipher, InitAgainGivesTheSameSubkeysWhateverRanBetween) {
    LoadKey(509);
    // Plain copies are taken because the next LoadKey overwrites the globals.
    const unsigned k1 = zkey1.Decode(), k2 = zkey2.Decode();
    LoadKey(784);
    // The results do not matter; the calls only give leftover state a chance to disturb the next
    // Init.
    for (short b = 0; b < 256; ++b) Encrypt(b);
    LoadKey(509);
    EXPECT_EQ(zkey1.Decode(), k1);
    EXPECT_EQ(zkey2.Decode(), k2);
}
