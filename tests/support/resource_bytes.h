// Resource bytes written by hand, the way a module lays them out:
// little-endian integers, four-character codes reversed. ByteBlock builds
// whole blocks for the host's parser tests; the string helpers of
// resource_bytes spell out the bytes the module's own tables must give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Collects bytes in call order, integers low byte first; each adding method returns the block
// itself, so a layout reads as one chain. Property puts a 16-byte header before one block's bytes,
// and ModulePropertyList joins nine such properties behind a 10-byte header. ModuleTerminology
// lays its fields end to end, using AppendParameter and AppendEnumerator for the repeated records.
// Nothing aligns or pads by itself, so callers write padding with Zeros. The functions in
// resource_bytes encode the same kinds of field as separate strings.
class ByteBlock {
 public:
  ByteBlock& Int16(int v) {
    bytes_.push_back(uint8_t(v & 0xFF));
    bytes_.push_back(uint8_t((v >> 8) & 0xFF));
    return *this;
  }
  // The 64-bit parameter takes signed and unsigned 32-bit values alike; only the low four bytes
  // are kept. 0x00040000 gives 00 00 04 00, and -1 gives FF FF FF FF.
  ByteBlock& Int32(int64_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t((uint64_t(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  // The array reference admits only literals of four characters plus the terminator, checked at
  // compile time. "8BIM" is stored as "MIB8".
  ByteBlock& Code(const char (&c)[5]) {
    for (int i = 3; i >= 0; --i) bytes_.push_back(uint8_t(c[i]));
    return *this;
  }
  ByteBlock& Byte(int v) {
    bytes_.push_back(uint8_t(v));
    return *this;
  }
  ByteBlock& Zeros(size_t n) {
    bytes_.insert(bytes_.end(), n, 0);
    return *this;
  }
  // The length has one byte, so the text may hold at most 255 characters. "Map" becomes 03 4D 61
  // 70, without a terminator.
  ByteBlock& Short(const std::string& s) {
    bytes_.push_back(uint8_t(s.size()));
    return Chars(s);
  }
  ByteBlock& ZeroTerminated(const std::string& s) { return Chars(s).Byte(0); }
  ByteBlock& Chars(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  ByteBlock& Append(const std::vector<uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  // Refers into the block, so on a temporary it is valid only within the same full expression.
  // Append copies the bytes in time when given Property(...).bytes().
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

// One property: vendor '8BIM', key, number 0, length, data.
inline ByteBlock Property(const char (&key)[5], const ByteBlock& data) {
  ByteBlock p;
  // The length counts the data alone, with any padding the caller added. "kind" has 4 data bytes,
  // so the whole property takes 16 + 4 = 20.
  p.Code("8BIM").Code(key).Int32(0).Int32(int64_t(data.size())).Append(data.bytes());
  return p;
}

// The module's property list as laid down: 394 bytes.
inline ByteBlock ModulePropertyList() {
  ByteBlock b;
  // The 9 is the number of properties appended below and must change with them.
  b.Int16(1).Int32(0).Int32(9);
  b.Append(Property("kind", ByteBlock().Code("8BFM")).bytes());
  // A length byte, 12 characters and 3 zeros make 16: the zeros bring the data to a multiple of
  // four.
  b.Append(Property("name", ByteBlock().Short("Orbisfold...").Zeros(3)).bytes());
  b.Append(Property("catg", ByteBlock().Short("Map").Zeros(4)).bytes());
  b.Append(Property("vers", ByteBlock().Int32(0x00040000)).bytes());
  b.Append(Property("wx86", ByteBlock().ZeroTerminated("ENTRYPOINT").Zeros(1)).bytes());
  // 4 + 4 + 4 + 2 bytes, 33 characters with their terminator, and 4 zeros: 52 bytes of data.
  b.Append(Property("hstm", ByteBlock()
                                .Int32(0)
                                .Code("@Vnt")
                                .Code("@Vnt")
                                .Int16(16000)
                                .ZeroTerminated("Quill Workshop @Vantro! Orbisfold")
                                .Zeros(4))
               .bytes());
  b.Append(Property("mode", ByteBlock().Byte(0x5F).Byte(0xC0).Zeros(2)).bytes());
  b.Append(Property("enbl", ByteBlock()
                                .ZeroTerminated("in (PSHOP_ImageMode, GrayScaleMode, RGBMode,"
                                                "CMYKMode, HSLMode, HSBMode, MultichannelMode,"
                                                "DuotoneMode, LabMode)")
                                .Zeros(1))
               .bytes());
  ByteBlock cases;
  // Seven groups of four bytes, 28 in all, which differ only in the third byte.
  for (int flags : {0x07, 0x0F, 0x0F, 0x07, 0x0F, 0x07, 0x0F}) cases.Byte(4).Byte(4).Byte(flags).Byte(0);
  b.Append(Property("fici", cases).bytes());
  return b;
}

inline void AppendParameter(ByteBlock& b, const std::string& name, const char (&key)[5],
                            const char (&type)[5], const std::string& description, int flags) {
  // No padding follows the strings, so later fields may start at odd offsets. The "primtype"
  // record takes 9 + 4 + 4 + 10 + 2 = 29 bytes.
  b.Short(name).Code(key).Code(type).Short(description).Int16(flags);
}

inline void AppendEnumerator(ByteBlock& b, const std::string& name, const char (&code)[5],
                             const std::string& description) {
  b.Short(name).Code(code).Short(description);
}

// The module's terminology as laid down: 608 bytes.
inline ByteBlock ModuleTerminology() {
  ByteBlock b;
  b.Int16(1).Byte(1).Byte(0).Int16(0).Int16(0).Int16(1);
  b.Short("Quill Workshop @Vantro!").Short("@Vantro!").Code("@Vnt").Int16(1).Int16(1);
  b.Int16(1).Short("Orbisfold").Short("Texture baking filter plug-in").Code("@Vnt").Code("@Vnt");
  b.Code("null").Short("").Int16(0).Code("#ImR").Short("").Int16(0xB000);
  // Must equal the number of AppendParameter calls below.
  b.Int16(7);
  AppendParameter(b, "primtype", "priM", "mooD", "prim type", 0x2000);
  AppendParameter(b, "subdivide", "subD", "long", "divide count", 0);
  AppendParameter(b, "taperratio", "tapE", "long", "taper ratio for cylinder", 0);
  AppendParameter(b, "make template", "makT", "bool", "output tamplate image", 0);
  AppendParameter(b, "entire image", "entI", "bool", "filter entire image", 0);
  AppendParameter(b, "interpolation image", "intM", "mooI", "interpolation mode", 0x2000);
  AppendParameter(b, "interpolation border", "intW", "bool", "interpolation border", 0);
  b.Int16(0).Int16(0).Int16(2);
  // The code matches the type given to "primtype" above, which ties that parameter to these
  // values; the 3 counts the enumerators that follow.
  b.Code("mooD").Int16(3);
  AppendEnumerator(b, "cylinder", "moD0", "bake cylinder or cone");
  AppendEnumerator(b, "sphere", "moD1", "bake sphere");
  AppendEnumerator(b, "globe", "moD2", "bake globe map");
  b.Code("mooI").Int16(3);
  AppendEnumerator(b, "None", "moI0", "No interpolation");
  AppendEnumerator(b, "Linear", "moI1", "Bilinear interpolation");
  AppendEnumerator(b, "Cubic", "moI2", "Bicubic interpolation");
  return b;
}

namespace resource_bytes {

// A four-character code as stored: its characters in reverse order.
inline std::string Code(const char* text) {
  // Reads four characters without looking at the length, so the text must have at least that many.
  return std::string{text[3], text[2], text[1], text[0]};
}

inline std::string Int16(uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

inline std::string Int32(uint32_t v) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
  return out;
}

inline std::string Short(const std::string& text) {
  return std::string(1, static_cast<char>(text.size())) + text;
}

inline std::string Zeros(size_t n) { return std::string(n, '\0'); }

// Printable form of a byte range for failure messages.
inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // As unsigned char, c >> 4 stays within 0 to 15; a negative plain char would index before the
  // table.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

}  // namespace resource_bytes
