// The float conversions of <charconv> that the WebAssembly build's C++ library lacks, included ahead of
// every tool source there. Reading is strtof in the "C" locale; writing gives the shortest text that
// reads back to the same float, in fixed or scientific notation, whichever is shorter (fixed on a tie),
// as the desktop's library writes it (bar a few values above 1e25 next to a power of two, where this
// may take one digit more).
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

inline from_chars_result from_chars(const char *first, const char *last, float &value,
                                    chars_format = chars_format::general) {
    // from_chars takes no leading blanks and no '+'; strtof would.
    if (first == last || *first == ' ' || *first == '\t' || *first == '+')
        return {first, errc::invalid_argument};
    const string text(first, last);
    char *end = nullptr;
    errno = 0;
    const float v = strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char *stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc{}};
}

inline to_chars_result to_chars(char *first, char *last, float value) {
    string out;
    if (isnan(value)) {
        out = signbit(value) ? "-nan" : "nan";
    } else if (isinf(value)) {
        out = value < 0 ? "-inf" : "inf";
    } else if (value == 0) {
        out = signbit(value) ? "-0" : "0";
    } else {
        // The fewest significant digits that read back as the same float.
        char sci[32];
        int digits = 1;
        for (; digits < 9; ++digits) {
            snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
            if (strtof(sci, nullptr) == value) break;
        }
        snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        const bool negative = value < 0;
        const char *p = sci + (negative ? 1 : 0);
        string mantissa;
        for (; *p != 'e'; ++p)
            if (*p != '.') mantissa += *p;
        const int exponent = atoi(p + 1);
        // Scientific: d[.ddd]e±XX.
        string s = (negative ? "-" : "") + mantissa.substr(0, 1);
        if (mantissa.size() > 1) s += "." + mantissa.substr(1);
        char e[8];
        snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        s += e;
        // Fixed: the same digits about the decimal point; a whole number past the digits is written out
        // in full, as printf would.
        string f = negative ? "-" : "";
        const int n = static_cast<int>(mantissa.size());
        if (exponent < 0) {
            f += "0." + string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
        } else if (exponent + 1 >= n) {
            char whole[64];
            snprintf(whole, sizeof whole, "%.0f", static_cast<double>(fabs(value)));
            f += whole;
        } else {
            f += mantissa.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                 mantissa.substr(static_cast<size_t>(exponent + 1));
        }
        out = f.size() <= s.size() ? f : s;
    }
    if (static_cast<size_t>(last - first) < out.size()) return {last, errc::value_too_large};
    memcpy(first, out.data(), out.size());
    return {first + out.size(), errc{}};
}

}  // namespace std
