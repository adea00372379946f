#include "foundation/MD5Checksum.h"

#include <cstring>
#include <vector>

namespace {

inline DWORD RotateLeft(DWORD x, int n) { return (x << n) | (x >> (32 - n)); }

// F and G in their select forms: the same values as (x & y) | (~x & z) and
// (x & z) | (y & ~z), one operation shorter each.
inline DWORD F(DWORD x, DWORD y, DWORD z) { return z ^ (x & (y ^ z)); }
inline DWORD G(DWORD x, DWORD y, DWORD z) { return y ^ (z & (x ^ y)); }
inline DWORD H(DWORD x, DWORD y, DWORD z) { return x ^ y ^ z; }
inline DWORD I(DWORD x, DWORD y, DWORD z) { return y ^ (x | ~z); }

inline void FF(DWORD& a, DWORD b, DWORD c, DWORD d, DWORD x, int s, DWORD t) {
  a = b + RotateLeft(a + F(b, c, d) + x + t, s);
}
inline void GG(DWORD& a, DWORD b, DWORD c, DWORD d, DWORD x, int s, DWORD t) {
  a = b + RotateLeft(a + G(b, c, d) + x + t, s);
}
inline void HH(DWORD& a, DWORD b, DWORD c, DWORD d, DWORD x, int s, DWORD t) {
  a = b + RotateLeft(a + H(b, c, d) + x + t, s);
}
inline void II(DWORD& a, DWORD b, DWORD c, DWORD d, DWORD x, int s, DWORD t) {
  a = b + RotateLeft(a + I(b, c, d) + x + t, s);
}

const BYTE kPadding[64] = {0x80};

// Reads of this size keep the system calls per file few; the digest does not
// depend on how the file is cut.
constexpr UINT kReadSize = 64 * 1024;

}  // namespace

CMD5Checksum::CMD5Checksum() {
  std::memset(m_lpszBuffer, 0, sizeof(m_lpszBuffer));
  m_nCount[0] = m_nCount[1] = 0;
  m_lMD5[0] = 0x67452301;
  m_lMD5[1] = 0xefcdab89;
  m_lMD5[2] = 0x98badcfe;
  m_lMD5[3] = 0x10325476;
}

CString CMD5Checksum::GetMD5(const CString& path) {
  // A file that cannot be opened gives the empty text, which matches no
  // key: the caller's check fails instead of an exception escaping a worker.
  CFile file;
  if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyNone)) return CString();
  CString digest = GetMD5(file);
  file.Abort();
  return digest;
}

CString CMD5Checksum::GetMD5(CFile& file) {
  CMD5Checksum md5;
  std::vector<BYTE> buffer(kReadSize);
  try {
    UINT read;
    while ((read = file.Read(buffer.data(), kReadSize)) > 0) md5.Update(buffer.data(), read);
  } catch (CException* error) {
    // A digest of part of the file would be wrong; the empty text fails
    // every check.
    error->Delete();
    return CString();
  }
  return md5.Final();
}

void CMD5Checksum::ByteToDWord(DWORD* output, const BYTE* input, UINT length) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  static_assert(sizeof(DWORD) == 4, "MD5 words are 32 bits");
  // The words are little-endian, as the machine's own.
  std::memcpy(output, input, length);
#else
  for (UINT i = 0, j = 0; j < length; ++i, j += 4) {
    output[i] = static_cast<DWORD>(input[j]) | (static_cast<DWORD>(input[j + 1]) << 8) |
                (static_cast<DWORD>(input[j + 2]) << 16) | (static_cast<DWORD>(input[j + 3]) << 24);
  }
#endif
}

void CMD5Checksum::DWordToByte(BYTE* output, const DWORD* input, UINT length) {
  for (UINT i = 0, j = 0; j < length; ++i, j += 4) {
    output[j] = static_cast<BYTE>(input[i] & 0xff);
    output[j + 1] = static_cast<BYTE>((input[i] >> 8) & 0xff);
    output[j + 2] = static_cast<BYTE>((input[i] >> 16) & 0xff);
    output[j + 3] = static_cast<BYTE>((input[i] >> 24) & 0xff);
  }
}

void CMD5Checksum::Transform(const BYTE block[64]) {
  DWORD a = m_lMD5[0], b = m_lMD5[1], c = m_lMD5[2], d = m_lMD5[3];
  DWORD x[16];
  ByteToDWord(x, block, 64);

  FF(a, b, c, d, x[0], 7, 0xd76aa478);   FF(d, a, b, c, x[1], 12, 0xe8c7b756);
  FF(c, d, a, b, x[2], 17, 0x242070db);  FF(b, c, d, a, x[3], 22, 0xc1bdceee);
  FF(a, b, c, d, x[4], 7, 0xf57c0faf);   FF(d, a, b, c, x[5], 12, 0x4787c62a);
  FF(c, d, a, b, x[6], 17, 0xa8304613);  FF(b, c, d, a, x[7], 22, 0xfd469501);
  FF(a, b, c, d, x[8], 7, 0x698098d8);   FF(d, a, b, c, x[9], 12, 0x8b44f7af);
  FF(c, d, a, b, x[10], 17, 0xffff5bb1); FF(b, c, d, a, x[11], 22, 0x895cd7be);
  FF(a, b, c, d, x[12], 7, 0x6b901122);  FF(d, a, b, c, x[13], 12, 0xfd987193);
  FF(c, d, a, b, x[14], 17, 0xa679438e); FF(b, c, d, a, x[15], 22, 0x49b40821);

  GG(a, b, c, d, x[1], 5, 0xf61e2562);   GG(d, a, b, c, x[6], 9, 0xc040b340);
  GG(c, d, a, b, x[11], 14, 0x265e5a51); GG(b, c, d, a, x[0], 20, 0xe9b6c7aa);
  GG(a, b, c, d, x[5], 5, 0xd62f105d);   GG(d, a, b, c, x[10], 9, 0x02441453);
  GG(c, d, a, b, x[15], 14, 0xd8a1e681); GG(b, c, d, a, x[4], 20, 0xe7d3fbc8);
  GG(a, b, c, d, x[9], 5, 0x21e1cde6);   GG(d, a, b, c, x[14], 9, 0xc33707d6);
  GG(c, d, a, b, x[3], 14, 0xf4d50d87);  GG(b, c, d, a, x[8], 20, 0x455a14ed);
  GG(a, b, c, d, x[13], 5, 0xa9e3e905);  GG(d, a, b, c, x[2], 9, 0xfcefa3f8);
  GG(c, d, a, b, x[7], 14, 0x676f02d9);  GG(b, c, d, a, x[12], 20, 0x8d2a4c8a);

  HH(a, b, c, d, x[5], 4, 0xfffa3942);   HH(d, a, b, c, x[8], 11, 0x8771f681);
  HH(c, d, a, b, x[11], 16, 0x6d9d6122); HH(b, c, d, a, x[14], 23, 0xfde5380c);
  HH(a, b, c, d, x[1], 4, 0xa4beea44);   HH(d, a, b, c, x[4], 11, 0x4bdecfa9);
  HH(c, d, a, b, x[7], 16, 0xf6bb4b60);  HH(b, c, d, a, x[10], 23, 0xbebfbc70);
  HH(a, b, c, d, x[13], 4, 0x289b7ec6);  HH(d, a, b, c, x[0], 11, 0xeaa127fa);
  HH(c, d, a, b, x[3], 16, 0xd4ef3085);  HH(b, c, d, a, x[6], 23, 0x04881d05);
  HH(a, b, c, d, x[9], 4, 0xd9d4d039);   HH(d, a, b, c, x[12], 11, 0xe6db99e5);
  HH(c, d, a, b, x[15], 16, 0x1fa27cf8); HH(b, c, d, a, x[2], 23, 0xc4ac5665);

  II(a, b, c, d, x[0], 6, 0xf4292244);   II(d, a, b, c, x[7], 10, 0x432aff97);
  II(c, d, a, b, x[14], 15, 0xab9423a7); II(b, c, d, a, x[5], 21, 0xfc93a039);
  II(a, b, c, d, x[12], 6, 0x655b59c3);  II(d, a, b, c, x[3], 10, 0x8f0ccc92);
  II(c, d, a, b, x[10], 15, 0xffeff47d); II(b, c, d, a, x[1], 21, 0x85845dd1);
  II(a, b, c, d, x[8], 6, 0x6fa87e4f);   II(d, a, b, c, x[15], 10, 0xfe2ce6e0);
  II(c, d, a, b, x[6], 15, 0xa3014314);  II(b, c, d, a, x[13], 21, 0x4e0811a1);
  II(a, b, c, d, x[4], 6, 0xf7537e82);   II(d, a, b, c, x[11], 10, 0xbd3af235);
  II(c, d, a, b, x[2], 15, 0x2ad7d2bb);  II(b, c, d, a, x[9], 21, 0xeb86d391);

  m_lMD5[0] += a;
  m_lMD5[1] += b;
  m_lMD5[2] += c;
  m_lMD5[3] += d;
}

void CMD5Checksum::Update(const BYTE* input, ULONG length) {
  UINT index = (m_nCount[0] >> 3) & 0x3F;
  // The bit count is 64 bits in two words; carry into the high one.
  const ULONG addLow = length << 3;
  if ((m_nCount[0] += addLow) < addLow) ++m_nCount[1];
  m_nCount[1] += length >> 29;

  UINT i = 0;
  const UINT partLength = 64 - index;
  if (length >= partLength) {
    std::memcpy(&m_lpszBuffer[index], input, partLength);
    Transform(m_lpszBuffer);
    for (i = partLength; i + 63 < length; i += 64) Transform(&input[i]);
    index = 0;
  }
  std::memcpy(&m_lpszBuffer[index], &input[i], length - i);
}

CString CMD5Checksum::Final() {
  BYTE bits[8];
  DWordToByte(bits, m_nCount, 8);

  const UINT index = (m_nCount[0] >> 3) & 0x3f;
  const UINT padLength = (index < 56) ? (56 - index) : (120 - index);
  Update(kPadding, padLength);
  Update(bits, 8);

  BYTE digest[16];
  DWordToByte(digest, m_lMD5, 16);

  // Two lower-case digits per byte, a leading 0 below 16: the update lists
  // compare this text exactly.
  static const wchar_t kHex[] = L"0123456789abcdef";
  wchar_t text[33];
  for (int i = 0; i < 16; ++i) {
    text[2 * i] = kHex[digest[i] >> 4];
    text[2 * i + 1] = kHex[digest[i] & 0x0f];
  }
  text[32] = L'\0';
  return CString(text);
}
