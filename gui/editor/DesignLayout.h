#pragma once

// Where every control of the editor stands on its design canvas. The panels place their children
// from these rectangles, and the art generator draws each control's caption in the backgrounds
// from the same numbers, so a caption can never drift away from its control.
namespace DesignLayout
{
struct Rect
{
    float x, y, w, h;
    constexpr float right() const { return x + w; }
    constexpr float bottom() const { return y + h; }
    constexpr float centreX() const { return x + w * 0.5f; }
    constexpr float centreY() const { return y + h * 0.5f; }
};

// Main panel, on the 2002 x 1218 canvas.
// The strip along the bottom of each module panel.
struct StripRects
{
    Rect hpf, bandwidth, lpf, input, mix, output;
};

namespace Main
{
constexpr float width = 2002.0f, height = 1218.0f;
constexpr float leftPanelX = 2.0f, rightPanelX = 822.0f, panelWidth = 820.0f;
constexpr Rect bypass { 5, 8, 60, 38 };
constexpr Rect polarity { 70, 8, 58, 38 };
constexpr Rect oversampling { 132, 8, 60, 38 };
constexpr Rect noiseSwitch { 224, 8, 63, 38 };
constexpr Rect noiseKnob { 290, 8, 116, 38 };
constexpr Rect moduleOrder { 414, 8, 126, 38 };
constexpr Rect routing { 550, 8, 62, 38 };
constexpr Rect presetBar { 776, 8, 450, 38 };
constexpr Rect stateSwitch { 1250, 8, 96, 38 };
constexpr Rect stateCopy { 1350, 8, 64, 38 };
constexpr Rect mixType { 1667, 8, 126, 38 };
constexpr Rect mainOut { 1801, 8, 116, 38 };
constexpr Rect optionsButton { 1938, 8, 62, 38 }; // the editor's (969, 4, 31, 19) on this canvas
constexpr Rect starField { 1634, 52, 368, 391 };
constexpr Rect reset { 1655, 350, 90, 90 };
constexpr Rect duckPosition { 1910, 455, 80, 37 };
constexpr Rect duckMode { 1658, 450, 267, 51 };
constexpr Rect duckRing { 1694, 479, 251, 238 };
constexpr Rect duckThreshold { 1743, 529, 151, 185 };
constexpr Rect duckRelease { 1879, 500, 114, 260 };
constexpr Rect duckRatio { 1644, 500, 114, 260 };
constexpr Rect wetMix { 1759, 767, 116, 160 };
constexpr Rect wetOutRing { 1818, 931, 177, 168 };
constexpr Rect wetOut { 1849, 955, 116, 160 };
constexpr Rect wetSatRing { 1642, 931, 177, 168 };
constexpr Rect wetSat { 1673, 955, 116, 160 };
constexpr Rect meterMode { 1691, 1122, 270, 65 };
constexpr Rect levelMeter { 1670, 1155, 300, 35 };
constexpr Rect sizeStore { 1932, 1186, 65, 32 };
constexpr Rect clipLamp { 1842, 240, 87, 87 };
constexpr float indicatorY = 1127.0f, indicatorW = 30.0f, indicatorH = 26.0f;
constexpr float indicatorXLeft = 575.0f, indicatorXRight = 1392.0f;
} // namespace Main

// Delay panel, on its own 820 x 1218 canvas.
namespace Delay
{
constexpr Rect power { 177, 61, 64, 64 };
constexpr Rect tempoLamp { 22, 120, 90, 90 };
constexpr Rect clockRate { 69, 205, 151, 185 };
constexpr Rect clockUnit { 219, 282, 75, 77 };
constexpr Rect lock { 225, 183, 90, 90 };
constexpr Rect noteBox { 343, 210, 90, 37 };
constexpr Rect offsetLeftStereo { 410, 115, 80, 85 };
constexpr Rect offsetRightStereo { 480, 115, 80, 85 };
constexpr Rect offsetMono { 480, 115, 80, 85 };
constexpr Rect monoCaption { 403, 151, 95, 28 };
constexpr Rect rhythm { 419, 183, 142, 90 };
constexpr Rect texture { 606, 205, 151, 185 };
constexpr Rect tapPad { 91, 442, 109, 90 };
constexpr Rect regen { 316, 384, 204, 250 };
constexpr Rect pingPong { 592, 442, 180, 90 };
constexpr Rect modRate { 70, 623, 151, 185 };
constexpr Rect modDepth { 606, 623, 151, 185 };
constexpr Rect sat { 341, 758, 151, 185 };
constexpr Rect satRing { 291, 708, 251, 238 };
constexpr Rect hpf { 39, 934, 113, 260 };
constexpr Rect bandwidth { 119, 963, 151, 185 };
constexpr Rect lpf { 236, 934, 113, 260 };
constexpr Rect input { 475, 934, 113, 260 };
constexpr Rect phase { 372, 995, 90, 90 };
constexpr Rect mix { 555, 963, 151, 185 };
constexpr Rect output { 672, 934, 113, 260 };
constexpr StripRects strip { hpf, bandwidth, lpf, input, mix, output };
constexpr Rect clockLabel { 380, 260, 130, 35 };

// Click targets of the regeneration scale: offsets as fractions of the knob's bounds.
constexpr float regenFx[11] { 0.075f, -0.17f, -0.28f, -0.19f, 0.05f, 0.4f, 0.77f, 1.02f, 1.12f, 1.02f, 0.78f };
constexpr float regenFy[11] { 0.84f, 0.62f, 0.35f, 0.07f, -0.15f, -0.2f, -0.15f, 0.06f, 0.34f, 0.62f, 0.85f };
constexpr float regenButtonSize = 35.0f, regenMiddleButtonWidth = 39.0f;
} // namespace Delay

// Reverb panel. Knobs and image buttons are given on a canvas shifted by 824 (subtract it to get
// the panel's own x); the other children use the panel's own x.
namespace Reverb
{
constexpr float knobCanvasOffset = 824.0f;
constexpr Rect power { 1067, 61, 64, 64 };
constexpr Rect preDelay { 887, 205, 151, 185 };
constexpr Rect lock { 1054, 183, 90, 90 };
constexpr Rect noteBox { 336, 210, 90, 37 }; // panel x
constexpr Rect rhythm { 1243, 183, 142, 90 };
constexpr Rect damping { 1423, 205, 151, 185 };
constexpr Rect tapPad { 87, 442, 109, 90 }; // panel x
constexpr Rect decay { 1098, 349, 277, 310 };
constexpr Rect diffusionOne { 1441, 520, 116, 143 };
constexpr Rect plateSize { 856, 642, 217, 190 };
constexpr Rect sat { 1160, 758, 151, 185 };
constexpr Rect satRing { 285, 708, 251, 238 }; // panel x
constexpr Rect diffusionTwo { 1441, 672, 116, 143 };
constexpr Rect hpf { 857, 934, 114, 260 };
constexpr Rect bandwidth { 938, 963, 151, 185 };
constexpr Rect lpf { 1054, 934, 114, 260 };
constexpr Rect input { 1293, 934, 114, 260 };
constexpr Rect mix { 1374, 963, 151, 185 };
constexpr Rect output { 1490, 934, 114, 260 };
constexpr StripRects strip { hpf, bandwidth, lpf, input, mix, output };
constexpr Rect preDelayLabel { 380, 260, 130, 35 }; // panel x

// Plate buttons: x as a fraction of the knob's width, y as a fraction of its height above it.
constexpr float plateFx[3] { 0.077f, 0.42f, 0.75f };
constexpr float plateGy[3] { 0.022f, 0.18f, 0.022f };
constexpr float plateButtonSize = 40.0f;

constexpr Rect local (Rect r) { return { r.x - knobCanvasOffset, r.y, r.w, r.h }; }
} // namespace Reverb

// Both module panels lay their power mask over these fractions of themselves.
constexpr Rect maskFractions { 0.02f, 0.095f, 0.963f, 0.892f };
} // namespace DesignLayout
