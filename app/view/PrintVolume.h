#pragma once

namespace ZEL {

// The print volume as the settings store gives it ("machine_width",
// "machine_depth", "machine_height", millimetres, single precision). Read
// afresh for every frame, so a changed setting shows at the next paint.
struct PrintVolume {
    float width = 0.0f;
    float depth = 0.0f;
    float height = 0.0f;

    // Reads the three settings. A key the store does not know as a number
    // reads as the store's own default for it, never as the store's
    // "unknown" marker, so the bed is never drawn from a nonsense size.
    static PrintVolume read();

    // The setting's value, or its default as above.
    static float number(const char* key);

    // Width and depth truncated toward zero, as the plate, the shadow
    // projection and the plate shader use them.
    int widthInt() const { return static_cast<int>(width); }
    int depthInt() const { return static_cast<int>(depth); }
};

}  // namespace ZEL
