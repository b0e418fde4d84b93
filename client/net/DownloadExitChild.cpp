// Starts one download of argv[1] and leaves main at once: the transfer must still end
// through its completion while the process exits.
#include "AsyncWinHttp.h"
#include "TextConv.h"

#include <cstdio>

namespace {

bool PrintOutcome(AsyncWinHttp* transfer) {
  std::printf("completed failed=%d %s\n", transfer->Failed() ? 1 : 0, WideToUtf8(transfer->ErrorText()).c_str());
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return 2;
  auto* transfer = new AsyncWinHttp;
  transfer->SetCompletion(PrintOutcome);
  transfer->OpenSession();
  transfer->SendRequest(Utf8ToWide(argv[1]));
  return 0;
}
