// Remembered passwords: only this installation with this key gets them back.
#include "PeloraApi.h"
#include "TempDataDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Declared after the TempDataDir in each test and so destroyed before it: the service is released
// while the folder object still exists.
struct Service {
  explicit Service(const std::filesystem::path& folder)
      : service(CreateUserlib(folder.c_str(), nullptr, 0, "http://127.0.0.1:1", nullptr)) {}
  ~Service() { ReleaseUserlib(&service); }
  CPelora* service;
};

}  // namespace

TEST(TextCipherTest, RoundTripOnlyWithTheSameKeyAndInstallation) {
  testsupport::TempDataDir data;
  Service mine(data.Root() / "mine");
  std::filesystem::create_directories(data.Root() / "mine");
  std::filesystem::create_directories(data.Root() / "other");
  Service other(data.Root() / "other");

  const std::wstring password = L"密码pass word!";
  std::wstring sealed = mine.service->EncodeText(password, L"K8-key01");
  ASSERT_FALSE(sealed.empty());
  // The readable part of the password must not show through in the sealed text.
  EXPECT_EQ(sealed.find(L"pass"), std::wstring::npos);
  EXPECT_NE(mine.service->EncodeText(password, L"K8-key01"), sealed) << "every sealing uses a fresh nonce";
  EXPECT_EQ(mine.service->DecodeText(sealed, L"K8-key01"), password);

  // A wrong key yields an empty string, the same answer as for foreign or altered text, so callers
  // need only one check.
  EXPECT_EQ(mine.service->DecodeText(sealed, L"K8-key02"), L"");
  EXPECT_EQ(other.service->DecodeText(sealed, L"K8-key01"), L"") << "another installation";
  std::wstring tampered = sealed;
  // Swaps the middle character for A, or for B if it already is A, so the text is sure to differ
  // while its length stays the same.
  tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == L'A' ? L'B' : L'A';
  EXPECT_EQ(mine.service->DecodeText(tampered, L"K8-key01"), L"");
  for (const wchar_t* foreign : {L"", L"password", L"v1:", L"v1:AAAA", L"v1:not*base64*"})
    EXPECT_EQ(mine.service->DecodeText(foreign, L"K8-key01"), L"") << foreign;
  EXPECT_EQ(mine.service->EncodeText(L"", L"K8-key01"), L"");
}

TEST(TextCipherTest, SecretIsReadableByTheOwnerOnly) {
  testsupport::TempDataDir data;
  Service service(data.Root());
  // Sealing a text is what brings the secret file into being, so this must come before the stat.
  service.service->EncodeText(L"x", L"key");
  struct stat info {};
  ASSERT_EQ(stat((data.Root() / "pelora.secret").c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}
