// Names as people read them: the one form under which the host presents a
// name and reads a typed one, so that case and the composed or decomposed
// spelling of a letter make no difference; and how long a character is.
//
// Contract: pure functions, safe from any thread. Text that is not valid
// UTF-8 is taken byte for byte, a to z upper-cased, as a DOS would.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

namespace host_names {

// The name upper-cased: ASCII a to z as always; beyond ASCII, valid UTF-8
// is case-folded, put in composed form (NFC) and upper-cased, so that
// "Ärzte", "ärzte" and "a" + combining diaeresis + "rzte" are all "ÄRZTE".
std::string Fold(std::string_view name);

// Appends Fold(name) to `out`; for ASCII names the cost of a copy.
void AppendFolded(std::string_view name, std::string& out);

// Writes `length` bytes of `from` to `to` with a to z upper-cased and every
// other byte as it is, eight at a time: a byte at a time this was most of
// what making a walk's paths cost.
void UpperAscii(const char* from, size_t length, char* to);

// The number of bytes of the character that begins at `bytes`: the length
// of a valid UTF-8 sequence there, else 1. `length` is at least 1.
size_t CharacterLength(const uint8_t* bytes, size_t length);

// The terminal columns that the character at `bytes` (CharacterLength bytes)
// takes: 2 for a wide letter, 0 for a combining mark, 1 for anything else,
// a byte that is not UTF-8 included.
int CharacterColumns(const uint8_t* bytes, size_t length);

}  // namespace host_names
