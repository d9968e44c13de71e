// Little-endian bytes for the replay files: a writer that appends, and a reader that stops at the first
// value it cannot read whole and remembers that it failed.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace replay {

class byte_writer {
  public:
    std::vector<unsigned char> bytes;

    void u8(unsigned v) { bytes.push_back(static_cast<unsigned char>(v)); }
    void u16(unsigned v) { fixed(v, 2); }
    void u32(std::uint32_t v) { fixed(v, 4); }
    void u64(std::uint64_t v) { fixed(v, 8); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    void f32(float v) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);  // the bits as they are (the browser's library has no bit_cast)
        u32(bits);
    }
    // Seven bits a byte, the low ones first; the top bit says another byte follows.
    void var(std::uint64_t v) {
        for (; v >= 0x80; v >>= 7) u8(static_cast<unsigned>(v & 0x7F) | 0x80);
        u8(static_cast<unsigned>(v));
    }
    // A signed value folded so that small magnitudes stay small: 0, -1, 1, -2 ... as 0, 1, 2, 3 ...
    void svar(std::int64_t v) {
        var((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    void text(const std::string &s) {
        var(s.size());
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void raw(std::span<const unsigned char> b) { bytes.insert(bytes.end(), b.begin(), b.end()); }

  private:
    void fixed(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) u8(static_cast<unsigned>(v >> (8 * i)) & 0xFF);
    }
};

class byte_reader {
  public:
    explicit byte_reader(std::span<const unsigned char> b) : bytes_(b) {}

    bool ok() const { return ok_; }
    bool at_end() const { return at_ == bytes_.size(); }
    std::size_t left() const { return bytes_.size() - at_; }
    std::size_t position() const { return at_; }

    unsigned u8() { return static_cast<unsigned>(fixed(1)); }
    unsigned u16() { return static_cast<unsigned>(fixed(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(fixed(4)); }
    std::uint64_t u64() { return fixed(8); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    float f32() {
        const std::uint32_t bits = u32();
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::uint64_t var() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const unsigned b = u8();
            if (!ok_) return 0;
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return v;
        }
        ok_ = false;  // more than ten bytes: no number of ours
        return 0;
    }
    std::int64_t svar() {
        const std::uint64_t v = var();
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    // A text of at most `limit` bytes.
    std::string text(std::size_t limit) {
        const std::uint64_t n = var();
        if (!ok_ || n > limit || n > left()) {
            ok_ = false;
            return {};
        }
        std::string s(reinterpret_cast<const char *>(bytes_.data() + at_), static_cast<std::size_t>(n));
        at_ += static_cast<std::size_t>(n);
        return s;
    }
    std::span<const unsigned char> raw(std::size_t n) {
        if (!ok_ || n > left()) {
            ok_ = false;
            return {};
        }
        const std::span<const unsigned char> s = bytes_.subspan(at_, n);
        at_ += n;
        return s;
    }
    void fail() { ok_ = false; }

  private:
    std::uint64_t fixed(int n) {
        if (!ok_ || left() < static_cast<std::size_t>(n)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(bytes_[at_ + i]) << (8 * i);
        at_ += static_cast<std::size_t>(n);
        return v;
    }

    std::span<const unsigned char> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace replay
