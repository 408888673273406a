// What a scene can hold.  Numbers read from outside files (layout files and
// the layouts the journal carries) beyond these bounds are refused as
// damaged records, as non-finite ones are.
#pragma once

// The largest group coordinate, in scene units (a cell is 10 units wide):
// far beyond any packed set, yet a float still resolves a unit there and a
// coordinate, or a count of cells across it, fits an int.
constexpr float kSceneCoordinateLimit = 1e7f;
