#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One whiteboard shape and what to do with it. Plain value: the engine delivers arrays
// of them (event 46) and the session data stores copies.
struct ShapeRecord {
  struct Point {
    float x = 0.0f;  // 0 = left edge of the box, 1 = right edge
    float y = 0.0f;  // 0 = top edge of the box, 1 = bottom edge
  };

  std::string pageKey;    // "%04d%04d": document number, page number
  std::string shapeId;    // records with equal shapeId speak of the same shape
  std::string author;     // member who drew it; carried unchanged
  std::string operation;  // "shapeAdd", "shapeRemove", "shapePositionSizeRotationChange", "shapePropertiesChange"
  float x = 0.0f;         // box in page-picture pixels
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  std::uint32_t shapeType = 0;  // 1 line, 2 rectangle, 3 path, 4 text, 5 arrow, 6 circle
  std::string textMarkup;       // text shapes only: <FONT ... SIZE= COLOR=> <P>..</P></FONT>, UTF-8
  float extra = 0.0f;           // carried unchanged
  std::uint32_t color = 0;      // 0x00RRGGBB
  std::int32_t lineWidth = 1;
  std::vector<Point> points;
};
