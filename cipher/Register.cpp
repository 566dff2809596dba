/*
 * Keeps each bit in its own short and supplies the operations the cipher is built from: copying,
 * packing to and from integers, joining, halving and rotating. A constructor sets storage and size
 * together, and when it cannot, size stays 0 and members that test valid() do nothing or return 0.
 * Storage is never resized afterwards, so transfers between registers require matching sizes and
 * otherwise leave the target untouched.
 */
#include "Register.h"

#include <cstdio>
#include <iostream>
#include <new>

#include "console.h"

Register::Register() : reg(nullptr), size(0), init(0) {}

Register::Register(short s) : reg(nullptr), size(0), init(0) {
    if (s < 1 || s > 500) {
        std::cout << "Error in  register...";
        return;
    }
    reg = new (std::nothrow) short[s];
    if (reg == nullptr) return;  // no storage: stays a register without bits
    for (short i = 0; i < s; ++i) reg[i] = 0;
    // Set only once the array exists and is zeroed, so a nonzero size implies storage.
    size = s;
    init = 1;
}

// Deep copy: the new register has its own array, so later changes to one do not show in the other.
Register::Register(Register& obj) : reg(nullptr), size(0), init(0) {
    if (!obj.valid()) return;
    reg = new (std::nothrow) short[obj.size];
    if (reg == nullptr) return;
    for (short i = 0; i < obj.size; ++i) reg[i] = obj.reg[i];
    size = obj.size;
    init = 1;
}

void Register::Out() {
    if (!valid()) return;
    for (short i = 0; i < size; ++i) std::cout << reg[i];
}

// A bad index still yields a usable reference after the message and Getch: bit 0, so a write
// through it changes that bit.
short& Register::operator[](short k) {
    if (valid() && k >= 0 && k < size) return reg[k];
    std::cout << "error out of bound....";
    std::cout.flush();
    dos::Getch();
    if (reg != nullptr) return reg[0];
    // A register without bits has no element 0; hand out a scratch cell.
    static short none;
    // The cell is shared by all such calls; clearing it keeps an earlier write from being read
    // back.
    none = 0;
    return none;
}

void Register::operator=(Register& reg1) {
    if (!valid() || !reg1.valid() || reg1.size != size) return;
    for (short i = 0; i < size; ++i) reg[i] = reg1.reg[i];
}

// Copies outward, from this register into a; Load(Register&) copies the other way.
void Register::Read(Register& a) {
    if (!valid() || a.get_size() != size) return;
    for (short i = 0; i < size; ++i) a.reg[i] = reg[i];
}

void Register::Load(Register& a) {
    if (!valid() || a.get_size() != size) return;
    for (short i = 0; i < size; ++i) reg[i] = a.reg[i];
}

short Register::get_size() { return size; }

std::uint32_t Register::Decode() {
    if (!valid()) return 0;
    std::uint32_t sum = 0;
    // Weights from 2^32 up vanish modulo 2^32.
    for (short i = 0; i < size && i < 32; ++i)
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(reg[i])) << i;
    return sum;
}

// Bits that do not fit are dropped: 300 loaded into 8 bits leaves 44. Places past bit 31 become 0.
void Register::Load(std::uint32_t a) {
    if (!valid()) return;
    for (short i = 0; i < size; ++i) {
        reg[i] = static_cast<short>(a & 1u);
        a >>= 1;
    }
}

// Writes z into bits y to x, lowest first: x = 3, y = 1, z = 5 sets bits 1 and 3 and clears bit 2.
// A register without bits fails x < size.
void Register::Load(short x, short y, short z) {
    if (!(x > y && x < size && y >= 0)) return;
    for (short i = y; i <= x; ++i) {
        reg[i] = static_cast<short>(z % 2);
        z = static_cast<short>(z / 2);
    }
}

// Group b counts from 1 at the low end: with 8 bits, b = 2 reads indexes 4 to 7.
short Register::Decode(short b) {
    if (!valid() || size % 4 != 0 || b < 1 || b > size / 4) return 0;
    int sum = 0;
    for (int i = 0; i < 4; ++i) sum += reg[4 * (b - 1) + i] * (1 << i);
    return static_cast<short>(sum);
}

// Bit y gets weight 1: for 10110100, Decode(5, 2) reads 1101, which is 13. The limit on i - y
// keeps the shift below 32, beyond which it is undefined.
std::uint32_t Register::Decode(short x, short y) {
    if (!valid() || !(0 <= y && y < x && x < size)) return 0;
    std::uint32_t sum = 0;
    for (short i = y; i <= x && i - y < 32; ++i)
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(reg[i])) << (i - y);
    return sum;
}

void Register::Display() {
    if (!valid()) return;
    std::cout.setf(std::ios::hex, std::ios::basefield);
    std::cout.setf(std::ios::uppercase);
    for (short b = static_cast<short>(size / 4); b >= 1; --b) std::cout << Decode(b);
    std::cout.unsetf(std::ios::hex);
}

// x1 becomes the high half and x2 the low: 1010 and 0011 give 10100011. Split undoes this.
void Register::Merge(Register& x1, Register& x2) {
    if (x1.get_size() + x2.get_size() != size || x1.get_size() != x2.get_size()) return;
    const short half = static_cast<short>(size / 2);
    for (short i = static_cast<short>(size - 1); i >= half; --i)
        reg[i] = x1[static_cast<short>(i - half)];
    for (short i = static_cast<short>(half - 1); i >= 0; --i) reg[i] = x2[i];
}

void Register::Split(Register& x1, Register& x2) {
    if (x1.get_size() + x2.get_size() != size || x1.get_size() != x2.get_size()) return;
    const short half = static_cast<short>(size / 2);
    for (short i = static_cast<short>(size - 1); i >= half; --i)
        x1[static_cast<short>(i - half)] = reg[i];
    for (short i = static_cast<short>(half - 1); i >= 0; --i) x2[i] = reg[i];
}

// Highest bit first, the reverse of Out(): a 4-bit 1 prints as 0001 here, 1000 there.
std::ostream& operator<<(std::ostream& out, Register& obj) {
    if (!obj.valid()) return out;
    for (short i = static_cast<short>(obj.size - 1); i >= 0; --i) out << obj.reg[i];
    return out;
}

// Moves one place per pass, so 10010 becomes 00101. The top bit is saved first, and the loop runs
// downwards so each bit is read before it is overwritten.
void RotateLeft(Register& r, short u) {
    const short n = r.get_size();
    if (u < 0) {
        std::printf("Error in rotating...");
        return;
    }
    for (short t = 0; t < u; ++t) {
        short top = r[static_cast<short>(n - 1)];
        for (short i = static_cast<short>(n - 1); i >= 1; --i) r[i] = r[static_cast<short>(i - 1)];
        r[0] = top;
    }
}

void RotateRight(Register& r, short u) {
    const short n = r.get_size();
    if (u < 0) {
        std::printf("Error in rotating...");
        return;
    }
    for (short t = 0; t < u; ++t) {
        short bottom = r[0];
        for (short i = 0; i <= n - 2; ++i) r[i] = r[static_cast<short>(i + 1)];
        r[static_cast<short>(n - 1)] = bottom;
    }
}
