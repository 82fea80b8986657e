/*
 * Converts one code point at a time: each direction decodes and checks a character, then an append
 * helper encodes it in the other form. Invalid input throws on the spot, so a caller gets a whole
 * result or none.
 */
#include "platform/os/utf_convert.h"

#include <climits>
#include <cstdint>

namespace zeb {

namespace {
[[noreturn]] void lf_invalid(int kind) {
    throw win32::Utf8ConversionException(
        kind == win32::Utf8ConversionException::fromUtf8 ? win32::invalidUtf8Message : win32::invalidUtf16Message,
        win32::errorNoUnicodeTranslation, kind);
}

void lf_checkLength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX))
        throw std::overflow_error(win32::inputTooLongMessage);
}

void lf_appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // U+1F600 leaves 0xF600: its upper ten bits 0x3D give D83D, its lower ten 0x200 give DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

void lf_appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+20AC splits into 2, 2 and 0x2C, which gives E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}
}  // namespace

std::u16string gf_utf8ToWide(const std::string& text) {
    if (text.empty())
        return {};
    lf_checkLength(text.size());
    constexpr int kind = win32::Utf8ConversionException::fromUtf8;
    std::u16string out;
    // Enough for the whole result: one to three bytes become one unit and four bytes become two.
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char b0 = *p++;
        if (b0 < 0x80) {
            out.push_back(b0);
            continue;
        }
        int extra;
        char32_t cp;
        // The allowed range of the second byte excludes overlong forms, surrogates and values
        // above U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2;
            cp = b0 & 0x0F;
            // After E0 a second byte below A0 would encode a value under 0x800, which has a
            // shorter form; F0 has the same limit at 0x10000.
            if (b0 == 0xE0)
                lo = 0xA0;
            // ED A0 would begin the surrogates at U+D800.
            if (b0 == 0xED)
                hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3;
            cp = b0 & 0x07;
            if (b0 == 0xF0)
                lo = 0x90;
            if (b0 == 0xF4)
                hi = 0x8F;
        } else {
            lf_invalid(kind);  // stray continuation byte, C0/C1 or F5..FF
        }
        // Checked up front, so the loop below can read its bytes without testing for the end.
        if (end - p < extra)
            lf_invalid(kind);  // truncated sequence
        for (int i = 0; i < extra; ++i) {
            const unsigned char b = *p++;
            const unsigned char min = i == 0 ? lo : 0x80;
            const unsigned char max = i == 0 ? hi : 0xBF;
            if (b < min || b > max)
                lf_invalid(kind);
            // Each byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (b & 0x3F);
        }
        lf_appendUtf16(out, cp);
    }
    return out;
}

std::string gf_wideToUtf8(const std::u16string& text) {
    if (text.empty())
        return {};
    lf_checkLength(text.size());
    constexpr int kind = win32::Utf8ConversionException::fromUtf16;
    std::string out;
    // Only a starting size, as one unit can need three bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u < 0xD800 || u > 0xDFFF) {
            lf_appendUtf8(out, u);
        } else if (u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            lf_appendUtf8(out, cp);
            // The second half of the pair is used up as well.
            ++i;
        } else {
            lf_invalid(kind);  // unpaired surrogate
        }
    }
    return out;
}

}  // namespace zeb
