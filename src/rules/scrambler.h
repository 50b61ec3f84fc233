#pragma once
// The password scrambler: the company password (ACCOUNT.COMP_EPW), the SMTP
// password (ACCOUNT.SMTP_EPW) and each employee's payslip PDF password
// (EMPLOYEE.EPIN_PS) are stored in a scrambled, reversible, printable form.
// It keeps the passwords from casual reading of the table files; it is not
// encryption.
//
// A keyed byte stream (each byte XOR the high byte of a running 16-bit
// value) followed by a 6-bit text encoding over the RFC 4648 Base64
// alphabet, low bits first and without padding: three bytes give four
// characters, a final one or two bytes give two or three.  Passwords are
// scrambled as their Windows-1252 bytes.
//
// The keys, one per kind of stored password, are program-wide settings whose
// defaults are the values every stored company was written with; the two
// stream constants are fixed.  Nothing here reads the settings: the key in
// use is handed in.  Changing any of them makes stored passwords
// unreadable.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// The stream constants: K := (K + scrambled byte) * multiplier + addend.
inline constexpr std::uint16_t kScrambleMultiplier = 41263;
inline constexpr std::uint16_t kScrambleAddend = 18731;

enum class ScrambledPassword { Company, Smtp, PayslipPdf };

// The built-in key of each kind of password (the settings' defaults).
std::uint16_t DefaultScramblerKey(ScrambledPassword kind);
// The settings key under which a kind's key may be set ("Scrambler/...").
std::string ScramblerKeySetting(ScrambledPassword kind);
// The key in use given the value stored under ScramblerKeySetting(kind):
// that value when it is a whole number from 0 to 65535, else the built-in
// default.  The caller reads the setting (data/scrambler_keys.h) and passes
// nullopt when it is missing or not a whole number.
std::uint16_t ScramblerKeyFromSetting(ScrambledPassword kind, std::optional<std::int64_t> stored);

// The stream step.  Both directions compute the same sequence of K.
std::string ScrambleBytes(std::string_view bytes, std::uint16_t key);
std::string UnscrambleBytes(std::string_view bytes, std::uint16_t key);

// The text encoding.  A group holds one to three bytes / two to four
// characters; a character outside the alphabet counts as 0 and a final
// single character gives no byte.
std::string EncodeGroup64(std::string_view bytes);
std::string DecodeGroup64(std::string_view chars);
std::string EncodeText64(std::string_view bytes);
std::string DecodeText64(std::string_view text);

// UTF-8 password -> stored form, and back.  A character that Windows-1252
// cannot hold is stored as "?".  Trailing blanks of the stored form (the
// padding of a fixed-width field) are ignored: the stored form never
// contains a blank.
std::string ScrambleText(std::string_view text, std::uint16_t key);
std::string UnscrambleText(std::string_view stored, std::uint16_t key);
// The same on Windows-1252 bytes: stored form -> password bytes.
std::string UnscrambleAnsiText(std::string_view stored, std::uint16_t key);

}  // namespace tv
