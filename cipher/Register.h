// A bit vector of 1 to 500 bits, one 16-bit integer per bit, index 0 the
// least significant. Every value of the byte cipher is one of these.
#pragma once

#include <cstdint>
#include <ostream>

class Register {
public:
    Register();
    Register(short s);
    Register(Register& obj);

    void Out();
    short& operator[](short k);
    void operator=(Register& reg1);
    void Read(Register& a);
    void Load(Register& a);
    short get_size();
    std::uint32_t Decode();
    void Load(std::uint32_t a);
    void Load(short x, short y, short z);
    short Decode(short b);
    std::uint32_t Decode(short x, short y);
    void Display();
    void Merge(Register& x1, Register& x2);
    void Split(Register& x1, Register& x2);

    friend std::ostream& operator<<(std::ostream& out, Register& obj);

private:
    bool valid() const { return size > 0 && size <= 500; }

    short* reg;  // never freed: registers live as long as the program
    short size;
    short init;
};

std::ostream& operator<<(std::ostream& out, Register& obj);
void RotateLeft(Register& r, short u);
void RotateRight(Register& r, short u);
