/*
 * Checks how a command tail is split into arguments and how a key turns into a 256-entry
 * substitution table. MapFor hands a key to BuildMap through the shared keys and len and copies
 * the answer out of the shared map; EncryptThrough works out the expected values by running the
 * cipher directly. Both sides use the same cipher, so these tests pin the handling of the key and
 * not the cipher's own output.
 */
#include "tool.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "cipher.h"
#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// The table for a key, built by the tool's own step.
std::array<short, 256> MapFor(Tool tool, const std::string& key) {
    std::vector<short> values;
    // The cast fixes the sign whatever the platform's plain char is: 0x80 becomes -128, whose low
    // ten bits are 128 + 768.
    for (char c : key) values.push_back(static_cast<signed char>(c));
    keys = values.data();
    len = static_cast<short>(values.size());
    BuildMap(tool);
    // keys points into the local vector, so it is cleared before the vector goes.
    keys = nullptr;
    len = 0;
    std::array<short, 256> out{};
    // A copy is needed because the next BuildMap writes into the same map, and some tests hold two
    // tables at once.
    for (int m = 0; m < 256; ++m) out[static_cast<std::size_t>(m)] = map[m];
    return out;
}

// One encryption per 10-bit key, first to last, straight through the cipher.
short EncryptThrough(short v, const std::vector<unsigned>& tenBitKeys) {
    for (unsigned k : tenBitKeys) {
        // The cipher is set up anew for each key, and each result is the input of the next round.
        l.Load(k);
        Init(l);
        v = Encrypt(v);
    }
    return v;
}

}  // namespace

TEST(SplitTail, FollowsTheSplittingRules) {
    struct Case {
        std::string tail;
        Strings args;
    };
    const Case cases[] = {
        {"\r", {}},
        {" in out key\r", {"in", "out", "key"}},
        {"  \t in\t\tout   key \r", {"in", "out", "key"}},  // runs separate like one
        {" in out \"two words\"\r", {"in", "out", "two words"}},
        {" in out \"a\tb\"\r", {"in", "out", "a\tb"}},
        {" in out \"\"\r", {"in", "out"}},        // an empty group gives nothing
        {" in out \"\r", {"in", "out", "\r"}},    // an open group takes the CR
        {" in out \"ab\r", {"in", "out", "ab\r"}},
        {" in out a\"b c\"d\r", {"in", "out", "a", "b c", "d"}},
        {" in out a\\\"b\r", {"in", "out", "a\"b"}},
        {" in out \"x\\\" y\"\r", {"in", "out", "x\" y"}},  // \" neither opens nor closes
        {" in out a\\\\\"b\r", {"in", "out", "a\\\"b"}},  // \\" is \ and "
        {" in out a\\b\\\r", {"in", "out", "a\\b\\"}},
        {" in out k\nx\x80\xff\r", {"in", "out", "k\nx\x80\xff"}},
        {" in out a\rb\r", {"in", "out", "a\rb"}},  // only the closing CR separates
        {" a b c d\r", {"a", "b", "c", "d"}},
        {" no closing cr", {"no", "closing", "cr"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitTail(c.tail), c.args) << testing::PrintToString(c.tail);
    }
}

TEST(BuildMap, NoKeyGivesTheIdentity) {
    // With no key character there is no round, so both tools leave each value as it is.
    for (Tool tool : {Tool::Zarn1, Tool::Zarn2}) {
        const auto m = MapFor(tool, "");
        for (int v = 0; v < 256; ++v) ASSERT_EQ(m[static_cast<std::size_t>(v)], v);
    }
}

TEST(BuildMap, EachCharacterIsOneEncryptionUnderItsTenBitKey) {
    struct Case {
        std::string key;
        std::vector<unsigned> tenBit;
    };
    const Case cases[] = {
        {"A", {65}},
        {"\x7f", {127}},
        {"\x80", {128 + 768}},
        {"\xff", {1023}},
        {"\x01", {1}},
        {"Ab\xe9", {65, 98, 0xE9 + 768}},
    };
    for (const Case& c : cases) {
        const auto m = MapFor(Tool::Zarn1, c.key);
        for (short v = 0; v < 256; ++v)
            ASSERT_EQ(m[static_cast<std::size_t>(v)], EncryptThrough(v, c.tenBit))
                << testing::PrintToString(c.key) << " at " << v;
    }
}

TEST(BuildMap, TwoCharactersEqualTwoOneCharacterRuns) {
    const auto first = MapFor(Tool::Zarn1, "q");
    const auto second = MapFor(Tool::Zarn1, "\xd7");
    const auto both = MapFor(Tool::Zarn1, "q\xd7");
    // The character q comes first in the key, so its table is the inner lookup and that of \xd7
    // the outer one.
    for (std::size_t v = 0; v < 256; ++v)
        ASSERT_EQ(both[v], second[static_cast<std::size_t>(first[v])]);
    // The order matters, so the composition above is a real check.
    EXPECT_NE(both, MapFor(Tool::Zarn1, "\xd7q"));
}

TEST(BuildMap, DecryptingTableIsTheInverseAndBothArePermutations) {
    for (const std::string& key : std::vector<std::string>{"K", "aa", "\x80\xff\x80", "zz\x90\x90q", "two words",
                                  std::string(105, '\xfe')}) {
        SCOPED_TRACE(testing::PrintToString(key));
        const auto enc = MapFor(Tool::Zarn1, key);
        const auto dec = MapFor(Tool::Zarn2, key);
        std::bitset<256> seen;
        for (std::size_t v = 0; v < 256; ++v) {
            // The value serves as an index in the next lines, so one out of range ends the test
            // here.
            ASSERT_TRUE(enc[v] >= 0 && enc[v] < 256);
            ASSERT_EQ(dec[static_cast<std::size_t>(enc[v])], static_cast<short>(v));
            seen.set(static_cast<std::size_t>(enc[v]));
        }
        // 256 distinct results for 256 values make the table a permutation.
        EXPECT_TRUE(seen.all());
    }
}
