#pragma once
// The handle OpenCamMicTest returns: one running camera or microphone test.
#include "CCameraTest.h"
#include "CMicLevelTest.h"

#include <memory>

struct CCamMicTest {
  std::unique_ptr<CMicLevelTest> microphone;
  std::unique_ptr<CCameraTest> camera;
};
