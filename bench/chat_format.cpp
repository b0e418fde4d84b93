// Chat messages per second through the TextFlow reader and writer, one core.
#include "PubUtils.h"
#include "TextConv.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A typical chat line: three spans around an emoticon, as peers send them.
const std::string kIncoming =
    "<TextFlow whiteSpaceCollapse=\"preserve\" version=\"3.0.0\" xmlns=\"http://ns.adobe.com/textLayout/2008\"><p>"
    "<span>老师好，第三题</span><span>的答案 &lt;B&gt; 对吗？</span>"
    "<img source=\"https://www.lumora.example/liveclass/teacher/assets/images/chat/12.png\"></img>"
    "<span>谢谢 ok</span></p></TextFlow>";

std::string TypedText() {
  return WideToUtf8(L"老师好，第三题的答案 <B> 对吗？" + PubUtils::MakeFaceImgTag(L"face/12.png") + L"谢谢 ok");
}

void BM_GetContentByFlexText(benchmark::State& state) {
  int seconds = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(PubUtils::GetContentByFlexText(kIncoming, seconds));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetContentByFlexText);

void BM_MakeFlexText(benchmark::State& state) {
  const std::string typed = TypedText();
  for (auto _ : state)
    benchmark::DoNotOptimize(PubUtils::MakeFlexText(typed));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeFlexText);

// The longest text the chat input lets through (200 characters), all picture look-alikes.
void BM_MakeFlexTextHostile(benchmark::State& state) {
  std::string typed;
  while (typed.size() < 600)
    typed += "<img source=\"https://www.lumora.example/liveclass/teacher/assets/images/chat/.png.png";
  for (auto _ : state)
    benchmark::DoNotOptimize(PubUtils::MakeFlexText(typed));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeFlexTextHostile);

}  // namespace

BENCHMARK_MAIN();
