// Simplified DES on single bytes, with an expansion of our own. All state is
// in global working registers: nothing here is re-entrant.
#pragma once

#include "Register.h"

// The working registers, constructed before main in this order. y1 and y2
// (the S-box outputs inside Fk) are kept out of this header: glibc's
// <math.h> declares Bessel functions under those names.
extern Register EIP_output, Xor_output1, t1, t2;
extern Register P4_input, P4_output, LS1, LS2, source, P8_input, P8_output, P8_input1,
    P8_output1, zkey1, zkey2, te, teq, t11, t12, ip, s1, s2, Fk1_output, Fk2_output, sat, y11,
    y12, l;

extern const short S0[4][4];
extern const short S1[4][4];

void EIP(Register& s, Register& s1);
void IP(Register& s);
void IPInv(Register& s);
void P8(Register& s1, Register& s);
void P10(Register& s);
void GenerateKey(Register& source1, Register& key1, Register& key2);
void SS0(Register& input, Register& output);
void SS1(Register& input, Register& output);
void P4(Register& ip, Register& op);
void Xor(Register& a, Register& b, Register& c);
void Fk(Register& a, Register& b, Register& key, Register& output);
void DES(Register& ip1, Register& k1, Register& k2, Register& op);
void RDES(Register& ip1, Register& k1, Register& k2, Register& op);
void Init(Register& l);
void Close();
short Encrypt(short s);
short Decrypt(short s);
