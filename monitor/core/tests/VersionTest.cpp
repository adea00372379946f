/*
 * Table tests for the two steps that decide on an update: ParseVersionString turns a text into
 * four numbers, and IsNewerVersion compares two such versions. Both are called directly, without
 * server or files.
 */
#include <gtest/gtest.h>

#include "monitor/UpdateCheck.h"

namespace {

FileVersion V(DWORD a, DWORD b, DWORD c, DWORD d) {
  FileVersion v;
  v.part[0] = a;
  v.part[1] = b;
  v.part[2] = c;
  v.part[3] = d;
  return v;
}

// A text passes only with exactly four numbers, each at most 65535, and nothing before, between or
// after them but single dots.
TEST(VersionText, ReadsFourNumbersAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    FileVersion version;
  } cases[] = {
      {"1.2.3.4", true, V(1, 2, 3, 4)},
      {"10.0.65535.0", true, V(10, 0, 65535, 0)},
      {"0.0.0.0", true, V(0, 0, 0, 0)},
      {"1.2.3.", false, {}},            // 6 characters
      {"1.2.34", false, {}},            // 6 characters
      {"1.2.3", false, {}},
      {"1.22.333", false, {}},          // 8 characters, three numbers
      {"1.2.3.70000", false, {}},       // a part over 65535
      {"1.2.3.4.5", false, {}},
      {"1.2..3.4", false, {}},
      {"1.2.3.4 ", false, {}},
      {"a.b.c.d.e", false, {}},
      {"-1.2.3.4", false, {}},
      {"1.2.3.99999999999999999999", false, {}},
  };
  for (const Case& c : cases) {
    // No case starts with 9, so a first part that is still 9 after a refusal shows that nothing
    // was written to it.
    FileVersion got = V(9, 9, 9, 9);
    EXPECT_EQ(ParseVersionString(c.text, got) != FALSE, c.ok) << c.text;
    if (c.ok) {
      for (int i = 0; i < 4; ++i) EXPECT_EQ(got.part[i], c.version.part[i]) << c.text << " part " << i;
    } else {
      EXPECT_EQ(got.part[0], 9u) << c.text << ": a refused text leaves the version alone";
    }
  }
}

TEST(VersionRule, OnlyAHigherVersionIsAnUpdate) {
  struct Case {
    FileVersion installed, offered;
    bool newer;
  } cases[] = {
      {V(1, 0, 5, 7), V(1, 0, 5, 7), false},  // equal
      {V(1, 2, 3, 4), V(2, 2, 3, 4), true},   // a higher
      {V(1, 2, 3, 4), V(0, 9, 9, 9), false},  // a lower, the rest higher
      {V(1, 2, 3, 4), V(1, 3, 0, 0), true},   // b higher
      {V(1, 2, 3, 4), V(1, 1, 9, 9), false},  // b lower
      {V(1, 2, 3, 4), V(1, 2, 4, 0), true},   // c higher
      {V(1, 2, 3, 4), V(1, 2, 2, 9), false},  // c lower
      {V(1, 2, 3, 4), V(1, 2, 3, 5), true},   // d higher
      {V(1, 2, 3, 4), V(1, 2, 3, 3), false},  // d lower
      {V(1, 3, 3, 3), V(1, 2, 3, 4), false},  // d higher but b lower: older
      {V(1, 0, 5, 0), V(2, 0, 6, 0), true},   // a third number that differs is no obstacle
      {V(0, 0, 0, 0), V(0, 0, 0, 1), true},
      {V(65535, 65535, 65535, 65534), V(65535, 65535, 65535, 65535), true},
  };
  for (const Case& c : cases) {
    const FileVersion& i = c.installed;
    const FileVersion& o = c.offered;
    // The rows carry no label, so the message prints both versions to identify the failing one.
    EXPECT_EQ(IsNewerVersion(c.installed, c.offered), c.newer)
        << i.part[0] << "." << i.part[1] << "." << i.part[2] << "." << i.part[3] << " offered " << o.part[0] << "."
        << o.part[1] << "." << o.part[2] << "." << o.part[3];
  }
}

}  // namespace
