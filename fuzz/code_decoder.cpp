// The decoders of the model database's coded registrations, airline codes and types, on any
// stored text: they raise only their documented exceptions, keep the promised lengths, and
// each encoder's output decodes back to the plain text it was given.
#include "models/code_decoder.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "support/fuzz_support.h"

using dvtn_fuzz::check;

namespace {

template <class Decode, class Encode>
void lf_roundTrip(const std::string& text, Decode decode, Encode encode, const char* what) {
    std::string plain;
    try {
        plain = decode(text);
    } catch (const std::out_of_range&) {
    } catch (const std::runtime_error&) {
    }
    std::string stored;
    try {
        stored = encode(text);
    } catch (const std::invalid_argument&) {
        return;
    } catch (const std::out_of_range&) {
        return;
    }
    check(decode(stored) == text, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(dvtn_fuzz::asText(data, size));
    lf_roundTrip(text, zeb::gf_decodeRegcode, zeb::gf_encodeRegcode, "registration does not decode back");
    lf_roundTrip(text, zeb::gf_decodeAirline, zeb::gf_encodeAirline, "airline code does not decode back");
    lf_roundTrip(text, zeb::gf_decodeModel, zeb::gf_encodeModel, "type does not decode back");
    try {
        const std::string reg = zeb::gf_decodeRegcode(text);
        check(reg.size() == text.size(), "decoded registration of another length");
    } catch (const std::out_of_range&) {
        check(text.size() > zeb::maxCodedRegcodeLength, "short registration refused");
    }
    try {
        const std::string type = zeb::gf_decodeModel(text);
        const std::size_t want = text.empty() ? 0 : (text.size() == 3 || text.size() == 4 ? text.size() : 2);
        check(type.size() == want, "decoded type of an unexpected length");
    } catch (const std::out_of_range&) {
        check(text.size() == 1, "type refused that is not one character");
    }
    return 0;
}
