#pragma once

// Little-endian bytes built by hand, field by field, to pin a file layout independently of the
// writer under test.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct THandBytes {
  std::vector<uint8_t> B;
  THandBytes& I32(int32_t v) { return Raw(&v, 4); }
  THandBytes& I16(int16_t v) { return Raw(&v, 2); }
  THandBytes& U8(uint8_t v) { return Raw(&v, 1); }
  THandBytes& F(float v) { return Raw(&v, 4); }
  THandBytes& S(const std::string& s) { return Raw(s.data(), s.size()); }
  THandBytes& Raw(const void* p, std::size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    B.insert(B.end(), c, c + n);
    return *this;
  }
  THandBytes& Raw(const THandBytes& b) { return Raw(b.B.data(), b.B.size()); }
  // A chunk: its tag, the body's size, the third field, then the body.
  THandBytes& Chunk(const std::string& tag, int32_t third, const std::vector<uint8_t>& body) {
    S(tag).I32(static_cast<int32_t>(body.size())).I32(third);
    return Raw(body.data(), body.size());
  }
};
