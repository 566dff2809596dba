/*
 * Checks a fixed-width register of bits kept as short elements, with element 0 as the lowest bit.
 * A typical test loads an integer, applies one operation and decodes the result, while Printed
 * captures what construction, element access, rotation and output write. A refused operation shows
 * in its message, where it has one, and in contents that stay as they were. Standard input is
 * replaced during static initialization, before the test bodies run.
 */
#include "Register.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// The failure path of element access waits for a key; with no terminal on
// standard input that wait returns at once, so a test never blocks.
const bool kStdinDetached = [] {
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) {
        // Descriptor 0 keeps the null device open after the dup2, so the extra descriptor can be
        // closed.
        dup2(null, STDIN_FILENO);
        close(null);
    }
    return true;
}();

// Runs f and returns what reached standard output, cout and printf alike.
template <class F>
std::string Printed(F f) {
    testing::internal::CaptureStdout();
    f();
    // Both buffers are emptied while the capture is still running, so text held in them counts for
    // this call and not for a later one.
    std::cout.flush();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

std::string Bits(Register& r) {  // element 0 first
    std::string s;
    for (short i = 0; i < r.get_size(); ++i) s += std::to_string(r[i]) + ",";
    return s;
}

}  // namespace

TEST(Register, SizedConstructorTakesOneTo500Bits) {
    std::string said = Printed([] {
        Register r(500);
        EXPECT_EQ(r.get_size(), 500);
        EXPECT_EQ(r.Decode(), 0u);
        EXPECT_EQ(r[499], 0);
        Register one(1);
        EXPECT_EQ(one.get_size(), 1);
    });
    EXPECT_EQ(said, "");
}

TEST(Register, SizedConstructorOutsideTheRangeGivesARegisterWithoutBits) {
    for (short s : {short{501}, short{0}, short{-1}, short{32767}}) {
        SCOPED_TRACE(s);
        Register* r = nullptr;
        EXPECT_EQ(Printed([&] { r = new Register(s); }), "Error in  register...");
        EXPECT_EQ(r->get_size(), 0);
        // With no elements to fill, the load changes nothing, and each form of Decode gives 0.
        r->Load(0xFFu);
        EXPECT_EQ(r->Decode(), 0u);
        EXPECT_EQ(r->Decode(1), 0);
        EXPECT_EQ(r->Decode(1, 0), 0u);
        // Nothing to write, and nothing said about it.
        EXPECT_EQ(Printed([&] {
                      r->Out();
                      r->Display();
                      std::cout << *r;
                  }),
                  "");
        Register copy(*r);
        EXPECT_EQ(copy.get_size(), 0);
    }
    Register none;
    EXPECT_EQ(none.get_size(), 0);
    EXPECT_EQ(none.Decode(), 0u);
}

TEST(Register, ElementAccessOutOfRangeSaysSoAndGivesElementZero) {
    Register r(8);
    r.Load(0x81u);  // bits 0 and 7
    for (short k : {short{8}, short{-1}, short{500}}) {
        SCOPED_TRACE(k);
        short* got = nullptr;
        // The address is taken so that the next check can tell element 0 itself from a copy of it.
        // Bit 0 was loaded as 1 to tell it from a plain zero.
        EXPECT_EQ(Printed([&] { got = &r[k]; }), "error out of bound....");
        EXPECT_EQ(got, &r[0]);
        EXPECT_EQ(*got, 1);
    }
    short top = 0;
    EXPECT_EQ(Printed([&] { top = r[7]; }), "");
    EXPECT_EQ(top, 1);
    // A write through the reference lands in the bit it names.
    r[3] = 1;
    EXPECT_EQ(r.Decode(), 0x89u);

    Register none;
    // There is no element 0 to fall back on here. The write of 5 must leave no trace, as the next
    // access has to read 0.
    EXPECT_EQ(Printed([&] { none[0] = 5; }), "error out of bound....");
    EXPECT_EQ(Printed([&] { EXPECT_EQ(none[0], 0); }), "error out of bound....");
}

TEST(Register, LoadAndDecodeOfIntegers) {
    Register r(8);
    r.Load(0x1FFu);
    EXPECT_EQ(Bits(r), "1,1,1,1,1,1,1,1,");
    EXPECT_EQ(r.Decode(), 255u);

    r.Load(0xA5u);
    EXPECT_EQ(r.Decode(), 0xA5u);
    // Groups are four bits wide and counted from 1 at the low end: 0xA5 gives 5 for group 1 and 10
    // for group 2.
    EXPECT_EQ(r.Decode(1), 5);
    EXPECT_EQ(r.Decode(2), 10);
    EXPECT_EQ(r.Decode(3), 0);  // no third group
    EXPECT_EQ(r.Decode(0), 0);
    // Bits 3 down to 1 of 0xA5 are 010, and bit 1 becomes the lowest bit of the result, which
    // gives 2.
    EXPECT_EQ(r.Decode(3, 1), 2u);
    EXPECT_EQ(r.Decode(7, 0), 0xA5u);
    EXPECT_EQ(r.Decode(3, 3), 0u);  // one bit is no range
    EXPECT_EQ(r.Decode(8, 0), 0u);  // x must lie below the size
    EXPECT_EQ(r.Decode(2, -1), 0u);
    EXPECT_EQ(Printed([&] { r.Display(); }), "A5");
}

TEST(Register, WideRegistersKeepOnly32BitsOfAnInteger) {
    Register r(40);
    // Setting the elements one by one fills bits 32 to 39 too, so the later load has to clear them
    // for Decode(39, 32) to give 0.
    for (short i = 0; i < 40; ++i) r[i] = 1;
    EXPECT_EQ(r.Decode(), 0xFFFFFFFFu);
    EXPECT_EQ(r.Decode(39, 0), 0xFFFFFFFFu);
    r.Load(0x80000001u);
    EXPECT_EQ(r.Decode(39, 32), 0u);
    EXPECT_EQ(r[31], 1);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r.Decode(), 0x80000001u);
}

TEST(Register, DisplayWritesOneHexDigitPerGroupAndLeavesDecimal) {
    Register ten(10);
    ten.Load(0x3FFu);
    EXPECT_EQ(ten.Decode(1), 0);  // 10 is no multiple of 4
    // Ten bits hold two whole groups, so two digits come out, both 0 although each bit is set.
    // Three bits hold no whole group and print nothing.
    EXPECT_EQ(Printed([&] { ten.Display(); }), "00");
    Register three(3);
    three.Load(7u);
    EXPECT_EQ(Printed([&] { three.Display(); }), "");
    Register sixteen(16);
    sixteen.Load(0xBEEFu);
    EXPECT_EQ(Printed([&] {
                  sixteen.Display();
                  std::cout << 255 << std::hex << 255 << std::dec;
              }),
              "BEEF255FF");  // decimal again, uppercase kept
}

TEST(Register, LoadOfARangeFromASignedValue) {
    Register r(8);
    r.Load(5, 2, 6);
    EXPECT_EQ(r.Decode(), 24u);
    r.Load(0u);
    // A negative value leaves negative elements, as signed remainders do: -3 % 2 is -1, -3 / 2 is
    // -1, -1 % 2 is -1 again, and then 0 remains.
    r.Load(3, 0, -3);
    EXPECT_EQ(r[0], -1);
    EXPECT_EQ(r[1], -1);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[3], 0);
    r.Load(0xFFu);
    // The low four bits of 0x35 are 5, which replaces the upper F; the lower F stays.
    r.Load(7, 4, 0x35);  // bits beyond the range are dropped
    EXPECT_EQ(r.Decode(), 0x5Fu);

    struct Case {
        short x, y;
    };
    // Refused ranges: x equal to y, x below y, x equal to the size, and y below 0.
    for (Case c : {Case{2, 2}, Case{1, 2}, Case{8, 0}, Case{3, -1}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        r.Load(0x0Fu);
        r.Load(c.x, c.y, 0x7FFF);
        EXPECT_EQ(r.Decode(), 0x0Fu);
    }
}

TEST(Register, SplitAndMergeOnlyIntoTwoEqualHalves) {
    Register r(8), hi(4), lo(4);
    r.Load(0xA5u);
    r.Split(hi, lo);
    EXPECT_EQ(hi.Decode(), 10u);
    EXPECT_EQ(lo.Decode(), 5u);
    Register back(8);
    back.Merge(hi, lo);
    EXPECT_EQ(back.Decode(), 0xA5u);

    Register ten(10), four(4), six(6), four2(4);
    ten.Load(0x3FFu);
    four.Load(1u);
    six.Load(2u);
    four2.Load(3u);
    // 4 + 6 fills ten bits with unequal halves, and 4 + 4 has equal halves but too few bits. The
    // parts hold values of their own, so a partial copy would show.
    ten.Split(four, six);
    ten.Split(four, four2);
    EXPECT_EQ(four.Decode(), 1u);
    EXPECT_EQ(six.Decode(), 2u);
    EXPECT_EQ(four2.Decode(), 3u);
    ten.Merge(four, six);
    ten.Merge(four, four2);
    EXPECT_EQ(ten.Decode(), 0x3FFu);
}

TEST(Register, CopiesOnlyBetweenEqualWidths) {
    Register ten(10), eight(8), other(8);
    ten.Load(0x3FFu);
    eight.Load(0x12u);
    eight = ten;
    EXPECT_EQ(eight.Decode(), 0x12u);
    eight.Load(ten);
    EXPECT_EQ(eight.Decode(), 0x12u);
    // Read copies into its argument, so eight is the target here as well, although the call is
    // made on ten.
    ten.Read(eight);
    EXPECT_EQ(eight.Decode(), 0x12u);

    other.Load(0x34u);
    eight = other;
    EXPECT_EQ(eight.Decode(), 0x34u);
    other.Load(0x56u);
    eight.Load(other);
    EXPECT_EQ(eight.Decode(), 0x56u);
    eight.Load(0x78u);
    eight.Read(other);  // the other direction
    EXPECT_EQ(other.Decode(), 0x78u);

    Register copy(eight);
    EXPECT_EQ(copy.get_size(), 8);
    EXPECT_EQ(copy.Decode(), 0x78u);
    copy.Load(0u);  // an array of its own
    EXPECT_EQ(eight.Decode(), 0x78u);
}

TEST(Register, RotationsByWholeBits) {
    struct Case {
        void (*rotate)(Register&, short);
        short count;
        unsigned want;
    };
    // 21 is 10101 in five bits. One step left gives 01011 = 11, one step right 11010 = 26; a count
    // of 7 acts like 7 - 5 = 2 and gives 10110 = 22.
    const Case cases[] = {
        {RotateLeft, 1, 11}, {RotateRight, 1, 26}, {RotateLeft, 0, 21},  {RotateRight, 0, 21},
        {RotateLeft, 5, 21}, {RotateRight, 5, 21}, {RotateLeft, 7, 22}, {RotateRight, 2, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Register r(5);
        r.Load(21u);
        EXPECT_EQ(Printed([&] { c.rotate(r, c.count); }), "");
        EXPECT_EQ(r.Decode(), c.want);
    }
    for (auto rotate : {RotateLeft, RotateRight}) {
        Register r(5);
        r.Load(21u);
        EXPECT_EQ(Printed([&] { rotate(r, -1); }), "Error in rotating...");
        EXPECT_EQ(r.Decode(), 21u);
        Register one(1);
        one.Load(1u);
        rotate(one, 3);
        EXPECT_EQ(one.Decode(), 1u);
    }
}

TEST(Register, TextOutputOfTheBits) {
    Register r(4);
    r.Load(3u);
    // Out starts at element 0 and the stream operator at the highest one, so 3 reads 1100 in one
    // and 0011 in the other.
    EXPECT_EQ(Printed([&] { r.Out(); }), "1100");
    std::ostringstream out;
    std::ostream& same = out << r;
    EXPECT_EQ(&same, &out);
    EXPECT_EQ(out.str(), "0011");
    Register none;
    std::ostringstream empty;
    empty << none;
    EXPECT_EQ(empty.str(), "");
}
