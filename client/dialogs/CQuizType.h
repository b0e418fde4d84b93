#pragma once
// The question types of a quiz and what they show and send, shared by the answer and the
// statistics dialogs:
//   1: "A" "B" "C" "D"   2: "1" "2" "3" "4"   3: "对" "错" ("dui", "cuo")
//   5: "懂" "不懂" ("dong", "budong"). Other types have no texts; their answer is empty.
#include <string>

class CQuizType {
public:
  static constexpr int kMaxOptions = 4;

  // The option's label, index 0..3; empty when the type has none there.
  static std::wstring OptionText(int type, int index);
  // The answer text sent for option `index` (0..3); empty for unknown types.
  static std::string AnswerText(int type, int index);
  // How many options the type has: 4 for types 1 and 2, 2 for 3 and 5, 0 otherwise.
  static int OptionCount(int type);
  // The options shown: `offered` (1..4) counted from the first, never more than the type
  // has; 0 or anything out of range means all of the type. Unknown types show the four
  // option rows as they are.
  static int ShownOptions(int type, int offered);
  // Types with only two options (3 and 5).
  static bool IsTwoWay(int type) { return type == 3 || type == 5; }
};
