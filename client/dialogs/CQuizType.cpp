/*
 * One table maps a question type to its labels and answer texts, and the lookups turn an unknown
 * type, a bad index or an unused slot into an empty string.
 */
#include "CQuizType.h"

namespace {

struct TypeTexts {
  int type;
  const wchar_t* shown[CQuizType::kMaxOptions];
  const char* sent[CQuizType::kMaxOptions];
};

// Two-way types fill their last two slots with nullptr, which the lookups test before they build a
// string.
const TypeTexts kTypes[] = {
    {1, {L"A", L"B", L"C", L"D"}, {"A", "B", "C", "D"}},
    {2, {L"1", L"2", L"3", L"4"}, {"1", "2", "3", "4"}},
    {3, {L"对", L"错", nullptr, nullptr}, {"dui", "cuo", nullptr, nullptr}},
    {5, {L"懂", L"不懂", nullptr, nullptr}, {"dong", "budong", nullptr, nullptr}},
};

const TypeTexts* Find(int type) {
  for (const auto& texts : kTypes)
    if (texts.type == type)
      return &texts;
  return nullptr;
}

bool InRange(int index) { return index >= 0 && index < CQuizType::kMaxOptions; }

}  // namespace

std::wstring CQuizType::OptionText(int type, int index) {
  const TypeTexts* texts = Find(type);
  return texts && InRange(index) && texts->shown[index] ? texts->shown[index] : L"";
}

std::string CQuizType::AnswerText(int type, int index) {
  const TypeTexts* texts = Find(type);
  return texts && InRange(index) && texts->sent[index] ? texts->sent[index] : "";
}

int CQuizType::OptionCount(int type) {
  if (type == 1 || type == 2)
    return 4;
  return IsTwoWay(type) ? 2 : 0;
}

int CQuizType::ShownOptions(int type, int offered) {
  int count = OptionCount(type);
  if (count == 0)
    return kMaxOptions;
  // Type 1 with 3 offered shows 3; type 3 with 4 offered exceeds its count and shows both.
  return offered >= 1 && offered <= count ? offered : count;
}
