#!/usr/bin/perl
# Writes platform/symbol_font.inc: what each byte 0x20-0xFF of the Symbol
# font stands for in Unicode, taken from Perl's Encode "symbol" encoding.
# Bytes it maps to no character, to a control or to a private-use code get 0
# (they stay the font's own code). Run by hand; the build uses the committed file.
#     perl scripts/make_symbol_table.pl
use strict;
use warnings;
use Encode ();
use File::Basename qw(dirname);

my $out = dirname(__FILE__) . "/../platform/symbol_font.inc";
open(my $fh, '>', $out) or die "$out: $!";
print $fh "// Made by scripts/make_symbol_table.pl from Perl's Encode \"symbol\"; do not edit.\n";
print $fh "// The Symbol font's bytes 0x20-0xFF in Unicode, 0 where it names no character.\n";
for my $row (0 .. 27) {
    my @cells;
    for my $col (0 .. 7) {
        my $b = 0x20 + $row * 8 + $col;
        my $s = Encode::decode("symbol", chr($b), Encode::FB_DEFAULT);
        my $u = length($s) == 1 ? ord($s) : 0;
        $u = 0 if $u < 0x20 || ($u >= 0x7F && $u < 0xA0) || ($u >= 0xE000 && $u <= 0xF8FF) || $u == 0xFFFD;
        push @cells, sprintf("0x%04X", $u);
    }
    print $fh "    ", join(", ", @cells), ",\n";
}
close($fh) or die "$out: $!";
