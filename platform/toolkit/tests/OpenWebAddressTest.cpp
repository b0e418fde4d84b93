// Only web addresses reach the desktop's browser.
#include "OpenWebAddress.h"

#include <gtest/gtest.h>

// The scheme is compared without regard to case, and a host is required: "https:relative" has the
// right scheme but none. OpenWebAddress is called only with an address it must refuse, so the test
// opens no browser.
TEST(OpenWebAddressTest, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses) {
  struct Case {
    const char* url;
    bool web;
  };
  const Case cases[] = {
      {"http://www.lumora.example/help/help-mirova.html?app=1&random=5", true},
      {"HTTPS://example.org", true},
      {"file:///etc/passwd", false},
      {"/etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/x", false},
      {"mailto:a@example.org", false},
      {"http://", false},
      {"https:relative", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
  EXPECT_FALSE(OpenWebAddress("file:///bin/sh"));
}
