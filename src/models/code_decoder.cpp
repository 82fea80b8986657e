/*
 * Codes and decodes short texts by rotating characters within a 36-character alphabet. An encoder
 * adds a shift and its decoder subtracts the same one, so the alphabet, the keys and the shift
 * formulas are part of the stored format: changing one makes existing data unreadable.
 * Registrations and types go through lf_codeStep, which lets other characters pass, while airline
 * codes use lf_rotate directly and reject them.
 */
#include "models/code_decoder.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

#include "base/log.h"

namespace zeb {

namespace {

constexpr std::string_view lf_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int lf_alphabetSize = static_cast<int>(lf_alphabet.size());

// The array's size is the length limit of a registration: both coders read it with at(), which
// throws for the 17th character.
constexpr std::array<int, maxCodedRegcodeLength> lf_regcodeKey = {17, 4,  29, 11, 23, 8, 31, 2,
                                                                  19, 26, 5,  14, 33, 9, 21, 12};
constexpr std::array<int, 4> lf_modelKey = {13, 27, 6, 20};
constexpr std::array<int, 3> lf_airlineKey = {22, 7, 15};

int lf_alphabetIndex(char c) {
    const auto pos = lf_alphabet.find(c);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

char lf_rotate(int index, int shift) {
    // In C++ the remainder of a negative number is negative, hence the second step: index 2 with
    // shift -17 gives -15, then 21, which is 'V'.
    const int r = ((index + shift) % lf_alphabetSize + lf_alphabetSize) % lf_alphabetSize;
    return lf_alphabet[static_cast<std::size_t>(r)];
}

// One step of the coding: a character of the alphabet rotated by shift; others unchanged.
char lf_codeStep(char c, int shift) {
    const int index = lf_alphabetIndex(c);
    return index < 0 ? c : lf_rotate(index, shift);
}

// position must be below 4; the callers limit the length to that. For the first of four characters
// the shift is 13 + 28 = 41, which rotates like 5.
int lf_modelShift(std::size_t position, std::size_t length) {
    return lf_modelKey[position] + 7 * static_cast<int>(length);
}

[[noreturn]] void lf_airlineError(const std::string& stored) {
    throw std::runtime_error(fmt::format("decrypt airl \"{}\" error", stored));
}

}  // namespace

std::string gf_decodeRegcode(const std::string& stored) {
    std::string plain(stored.size(), ' ');
    // A character outside the alphabet is copied but still uses up its key position. 'N' in first
    // place is index 13, stored as 13 + 17 = 30, '4', and comes back here as 'N'.
    for (std::size_t i = 0; i < stored.size(); ++i)
        plain[i] = lf_codeStep(stored[i], -lf_regcodeKey.at(i));
    return plain;
}

std::string gf_encodeRegcode(const std::string& plain) {
    std::string stored(plain.size(), ' ');
    for (std::size_t i = 0; i < plain.size(); ++i)
        stored[i] = lf_codeStep(plain[i], lf_regcodeKey.at(i));
    return stored;
}

std::string gf_decodeAirline(const std::string& stored) {
    if (stored.empty())
        return {};
    if (stored.size() == 3) {
        gf_logHighlighted(fmt::format("Unencrypted airline {} in decrypt airl?", stored));
        return stored;
    }
    if (stored.size() != 6)
        lf_airlineError(stored);
    std::string plain(3, ' ');
    for (std::size_t i = 0; i < 3; ++i) {
        const int filler = lf_alphabetIndex(stored[2 * i]);
        const int coded = lf_alphabetIndex(stored[2 * i + 1]);
        if (filler < 0 || coded < 0)
            lf_airlineError(stored);
        // Undoes both shifts of the pair. "WL" in first place has filler 22 and code 11: 11 - 22 -
        // 22 = -33, which wraps to 3, 'D'.
        plain[i] = lf_rotate(coded, -filler - lf_airlineKey[i]);
    }
    return plain;
}

std::string gf_encodeAirline(const std::string& plain) {
    if (plain.empty())
        return {};
    if (plain.size() != 3)
        throw std::invalid_argument(fmt::format("airline code \"{}\" is not 3 characters", plain));
    std::string stored;
    for (std::size_t i = 0; i < 3; ++i) {
        const int index = lf_alphabetIndex(plain[i]);
        if (index < 0)
            throw std::invalid_argument(fmt::format("airline code \"{}\" has a character outside A-Z, 0-9", plain));
        // The filler depends on the neighbouring character, so equal letters of different
        // codes are stored differently.
        const int neighbour = std::max(0, lf_alphabetIndex(plain[(i + 1) % 3]));
        // For "DLH" the first filler is (11 * 5 + 0 + 3) % 36 = 22, 'W', and 'D' becomes 'L'. The
        // decoder reads the filler from the stored text and does not recompute it. A neighbour
        // outside the alphabet counts as 0 here and is rejected in its own turn.
        const int filler = (neighbour * 5 + static_cast<int>(i) * 11 + 3) % lf_alphabetSize;
        stored += lf_alphabet[static_cast<std::size_t>(filler)];
        stored += lf_rotate(index, filler + lf_airlineKey[i]);
    }
    return stored;
}

std::string gf_decodeModel(const std::string& stored) {
    if (stored.empty())
        return {};
    // The length is settled first because the shift depends on it. A stored text of five
    // characters gives 2, so its last three are not read.
    const std::size_t length = (stored.size() == 3 || stored.size() == 4) ? stored.size() : 2;
    std::string plain(length, ' ');
    for (std::size_t i = 0; i < length; ++i)
        plain[i] = lf_codeStep(stored.at(i), -lf_modelShift(i, length));
    return plain;
}

std::string gf_encodeModel(const std::string& plain) {
    if (plain.empty())
        return {};
    if (plain.size() < 2 || plain.size() > 4) {
        throw std::invalid_argument(fmt::format("type designator \"{}\" is not 2 to 4 characters", plain));
    }
    std::string stored(plain.size(), ' ');
    for (std::size_t i = 0; i < plain.size(); ++i)
        stored[i] = lf_codeStep(plain[i], lf_modelShift(i, plain.size()));
    // The stored text becomes five long, a length that three- and four-character types do not
    // have, which is how gf_decodeModel recognises it.
    if (plain.size() == 2) {
        // Filler, so that two-character designators do not stand out by their length.
        for (std::size_t i = 0; i < 3; ++i)
            stored += lf_rotate(lf_alphabetIndex(stored[i % 2]) + 1, 5 * static_cast<int>(i) + 9);
    }
    return stored;
}

}  // namespace zeb
