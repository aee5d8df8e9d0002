#pragma once

// Indices of the transform handles in the operation manager's element list.
enum HandleIndex {
    kScaleMinusX = 0,
    kCornerMinusXMinusY = 1,
    kCornerPlusXPlusY = 5,
    kScalePlusX = 4,
    kScaleTop = 8,
    kRingZ = 9,
    kArrowUp = 12,
    kArrowX = 13,
    kArrowY = 14,
    kFreeMove = 15,
};
