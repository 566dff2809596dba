// The registry stand-in: typed values in a small text file, read with the
// platform's 8-bit ("A") calls, status codes and buffer rules.
//
// The file is $QUINDLE_REGISTRY when set, else Quindle/registry.ini in the
// user's configuration directory ($XDG_CONFIG_HOME or ~/.config). It is UTF-8
// text; names and text values reach the caller as Windows-1252 bytes (a
// character the set lacks becomes "?"). One section per key, values below it:
//
//   ; a comment
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO]
//   "PATH"=sz:/usr/bin/sysinfo          REG_SZ: the rest of the line, stored with its closing zero byte
//   "Count"=dword:00000100              REG_DWORD: up to 8 hex digits, stored in 4 bytes, least significant first
//   "Blob"=hex:00,ff                    REG_BINARY: bytes as hex pairs separated by commas
//   "Raw"=hex(1):41,42                  any type by its number (hex), the bytes exactly as given
//   @=sz:text                           the key's unnamed value
//
// Key paths are backslash-separated and compared case-insensitively, as are
// value names; inside a quoted name \" and \\ stand for " and \. A key exists
// when it has a section or lies above one. Lines that do not parse are
// ignored; the last of two equal names wins. A file that is not a regular file
// or is larger than 1 MiB holds no keys. The file is read when a key is opened;
// an open key keeps what it read.
#pragma once

#include <QByteArray>
#include <cstdint>

using HKEY = std::intptr_t;

constexpr HKEY HKEY_CLASSES_ROOT = static_cast<HKEY>(0x80000000L);
constexpr HKEY HKEY_CURRENT_USER = static_cast<HKEY>(0x80000001L);
constexpr HKEY HKEY_LOCAL_MACHINE = static_cast<HKEY>(0x80000002L);
constexpr HKEY HKEY_USERS = static_cast<HKEY>(0x80000003L);

constexpr unsigned long KEY_QUERY_VALUE = 0x0001;
constexpr unsigned long KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr unsigned long KEY_NOTIFY = 0x0010;
constexpr unsigned long READ_CONTROL = 0x00020000;
constexpr unsigned long KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;

constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_INVALID_HANDLE = 6;
constexpr long ERROR_INVALID_PARAMETER = 87;
constexpr long ERROR_MORE_DATA = 234;

constexpr unsigned long REG_NONE = 0;
constexpr unsigned long REG_SZ = 1;
constexpr unsigned long REG_EXPAND_SZ = 2;
constexpr unsigned long REG_BINARY = 3;
constexpr unsigned long REG_DWORD = 4;

// Opens subKey below root (a predefined root or a key opened before) into
// *result. ERROR_FILE_NOT_FOUND when there is no such key.
long RegOpenKeyExA(HKEY root, const QByteArray& subKey, unsigned long options, unsigned long samDesired,
                   HKEY* result);

// Reads one value (an empty name: the unnamed one). reserved must be null.
// type (when given) receives the value's type. With data null, *dataSize (when
// given) receives the data's size. Otherwise *dataSize is the buffer's size in
// and the data's size out; data that does not fit gives ERROR_MORE_DATA, the
// size needed in *dataSize and the buffer untouched.
long RegQueryValueExA(HKEY key, const QByteArray& valueName, unsigned long* reserved, unsigned long* type,
                      unsigned char* data, unsigned long* dataSize);

long RegCloseKey(HKEY key);
