/*
 * DecodeBase64 accepts only strict standard base64 and returns nullopt for anything else. The
 * input length must be a multiple of four, with padding only at the end and at most two characters
 * of it, no line ends, no characters outside the standard alphabet, and zero leftover bits. For
 * example, "TQ==" gives T = 19 = 010011 and Q = 16 = 010000; the first eight bits 01001101 are "M"
 * and the last four, 0000, are zero. "TR==" has R = 17 = 010001, which leaves 0001 and is
 * rejected.
 */
#include <gtest/gtest.h>

#include "formats/Base64.h"

namespace tombal::testing {
namespace {

// text is the input, valid whether it decodes, and bytes the expected result when it does.
struct Base64Case {
  const char* text;
  bool valid;
  std::string bytes;
};

class Base64Test : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Test, DecodesOnlyStrictBase64) {
  const auto decoded = DecodeBase64(GetParam().text);
  // Validity is checked first; the bytes are only compared when decoding succeeded.
  ASSERT_EQ(decoded.has_value(), GetParam().valid) << GetParam().text;
  if (decoded) {
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), GetParam().bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64Test,
                         ::testing::Values(Base64Case{"", true, ""}, Base64Case{"TWFu", true, "Man"},
                                           Base64Case{"TWE=", true, "Ma"}, Base64Case{"TQ==", true, "M"},
                                           Base64Case{"+/+/", true, "\xfb\xff\xbf"},
                                           Base64Case{"TWF", false, ""},     // length not a multiple of 4
                                           Base64Case{"TWFu\n", false, ""},  // line end inside
                                           Base64Case{"TW=u", false, ""},    // padding inside
                                           Base64Case{"T===", false, ""},    // too much padding
                                           Base64Case{"TR==", false, ""},    // leftover bits set
                                           Base64Case{"TWF*", false, ""},    // outside the alphabet
                                           Base64Case{"TWF-", false, ""}));  // URL-safe alphabet is another one

}  // namespace
}  // namespace tombal::testing
