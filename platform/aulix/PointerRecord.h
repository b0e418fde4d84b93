#pragma once

// The teacher's laser pointer (event 49): position as fractions 0..1 of the board.
struct PointerRecord {
  float x = 0.0f;
  float y = 0.0f;
};
