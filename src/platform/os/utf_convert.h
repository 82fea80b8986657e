#pragma once
// Strict conversion between UTF-8 (the program's texts) and UTF-16 (the texts of the window
// system and of UTF-16 files). Overlong forms, surrogate code points in UTF-8, values above
// U+10FFFF, truncated sequences, stray continuation bytes and unpaired surrogates are rejected.
#include <stdexcept>
#include <string>

namespace win32 {

// The system's error value for "no mapping for the Unicode character".
inline constexpr int errorNoUnicodeTranslation = 1113;

// A failed conversion. kind 0: from UTF-8 to UTF-16; kind 1: from UTF-16 to UTF-8.
class Utf8ConversionException : public std::runtime_error {
  public:
    static constexpr int fromUtf8 = 0;
    static constexpr int fromUtf16 = 1;

    Utf8ConversionException(const char* message, int errorCode, int kind)
        : std::runtime_error(message), errorCode_(errorCode), kind_(kind) {}

    int errorCode() const noexcept { return errorCode_; }
    int kind() const noexcept { return kind_; }

  private:
    int errorCode_;
    int kind_;
};

// The messages of the exception, by kind and failure.
inline constexpr const char* invalidUtf8Message = "Invalid UTF-8 sequence found in input string.";
inline constexpr const char* utf8LengthMessage =
    "Cannot get result string length when converting from UTF-8 to UTF-16 (MultiByteToWideChar failed).";
inline constexpr const char* utf8ConvertMessage = "Cannot convert from UTF-8 to UTF-16 (MultiByteToWideChar failed).";
inline constexpr const char* invalidUtf16Message = "Invalid UTF-16 sequence found in input string.";
inline constexpr const char* utf16LengthMessage =
    "Cannot get result string length when converting from UTF-16 to UTF-8 (WideCharToMultiByte failed).";
inline constexpr const char* utf16ConvertMessage = "Cannot convert from UTF-16 to UTF-8 (WideCharToMultiByte failed).";
// The text of the std::overflow_error raised for an input longer than the largest int.
inline constexpr const char* inputTooLongMessage = "Input string too long: size_t-length doesn't fit into int.";

}  // namespace win32

namespace zeb {

// UTF-8 to UTF-16. Empty gives empty. Raises std::overflow_error for an input longer than the
// largest int and win32::Utf8ConversionException (kind 0) for invalid UTF-8.
std::u16string gf_utf8ToWide(const std::string& text);
// UTF-16 to UTF-8, with the same rules and kind 1.
std::string gf_wideToUtf8(const std::u16string& text);

}  // namespace zeb
