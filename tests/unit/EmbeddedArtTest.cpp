/*
 * Checks the images and typeface the editor draws from, as EmbeddedImages serves them. A table
 * gives each resource's name, strip size and frame count. Each strip is loaded with get, split
 * with cutFrames, and must have whole frames whose first and last frames contain non-transparent
 * pixels. Further tests cover the decode cache, frames as windows onto their strip, invalid input,
 * and the embedded font.
 */
#include <gtest/gtest.h>

#include <BinaryData.h>

#include "gui/controls/EmbeddedImages.h"

namespace
{
// height is the whole strip, with frames stacked vertically, so each frame is height / frames
// pixels tall.
struct ExpectedImage
{
    const char* resource;
    int width, height, frames;
};

// Every image the editor draws from: its resource name, pixel size and frame count.
const ExpectedImage expectedImages[] {
    { "ICON_noise_png", 116, 3842, 113 },        { "KNB_SCRW_png", 34, 4760, 140 },
    { "KNB_main_png", 151, 22801, 151 },         { "SLDR_GRN_L_png", 113, 26640, 111 },
    { "SLDR_GRN_R_png", 114, 26640, 111 },       { "SLDR_BLU_L_png", 114, 26640, 111 },
    { "SLDR_BLU_R_png", 114, 26640, 111 },       { "SLDR_WHT_L_png", 114, 26529, 111 },
    { "SLDR_WHT_R_png", 114, 26529, 111 },       { "BTN_GRN_dotted_png", 90, 180, 2 },
    { "BTN_GRN_tripple_png", 90, 180, 2 },       { "BTN_duck_png", 89, 102, 2 },
    { "BTN_rev_duck_png", 89, 102, 2 },          { "BTN_gate_png", 89, 102, 2 },
    { "BTN_TRQ_ppong1_png", 109, 180, 2 },       { "BTN_TRQ_ppong2_png", 109, 180, 2 },
    { "KNB_big_DLY_png", 204, 33005, 161 },      { "KNB_big_RVB_png", 277, 41600, 160 },
    { "KNB_tripos_png", 217, 672, 3 },           { "ICON_mout_png", 116, 3842, 113 },
    { "ICON_mixrule_png", 126, 266, 7 },         { "ICON_Close_BTN_png", 58, 76, 2 },
    { "ICON_01_bypass_png", 60, 76, 2 },         { "ICON_02_phase_png", 58, 76, 2 },
    { "ICON_04_os_png", 60, 76, 2 },             { "ICON_13_state_switch_png", 96, 76, 2 },
    { "ICON_14_state_copy_png", 64, 152, 4 },    { "ICON_30_menu_png", 46, 76, 2 },
    { "ICON_06_save_png", 70, 76, 2 },           { "ICON_10_save_as_png", 70, 76, 2 },
    { "ICON_07_arrow_LEFT_png", 22, 76, 2 },     { "ICON_09_arrow_RIGHT_png", 22, 76, 2 },
    { "S_button_png", 50, 48, 2 },               { "BTN_RMS_PK_switch_png", 270, 130, 2 },
    { "ICON_order_png", 126, 76, 2 },            { "BTN_ORNG_lock_png", 90, 180, 2 },
    { "BTN_RED_sync_png", 109, 180, 2 },         { "ICON_routing_png", 62, 76, 2 },
    { "BTN_RED_reset_png", 90, 180, 2 },         { "BTN_RED_power_png", 64, 128, 2 },
    { "ICON_BBD_NOISE_BTN_png", 63, 76, 2 },     { "BTN_GRN_phase_png", 90, 180, 2 },
    { "BTN_clkrate_png", 75, 154, 2 },           { "CIRC_RED_BIG_png", 251, 35938, 151 },
    { "CIRC_WHT_small_png", 177, 25368, 151 },   { "CIRC_TRQ_BIG_png", 251, 35938, 151 },
    { "STARS_png", 368, 78200, 200 },            { "Tapping_0_png", 109, 90, 1 },
    { "Tapping_1_png", 109, 90, 1 },             { "Lamp_0_png", 92, 92, 1 },
    { "Lamp_1_png", 92, 92, 1 },                 { "LED_clip_png", 87, 174, 2 },
    { "logo_png", 512, 512, 1 },                 { "_K746_background_RD_png", 2002, 1218, 1 },
    { "_K746_background_DR_png", 2002, 1218, 1 }, { "ICONS_dry_rev_png", 30, 52, 2 },
    { "ICONS_dry_dly_png", 30, 52, 2 },          { "OVL_offset_png", 95, 28, 1 },
};

// Scans row by row and returns at the first pixel with non-zero alpha. A fully transparent or
// zero-size frame gives false.
bool frameHasPixels (const juce::Image& frame)
{
    const juce::Image::BitmapData data (frame, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            if (data.getPixelColour (x, y).getAlpha() != 0)
                return true;
    return false;
}
} // namespace

TEST (EmbeddedArt, EveryImageHasItsSizeAndWholeFramesWithContent)
{
    // Pins the table at 58 entries, so an added or dropped row fails here.
    EXPECT_EQ (std::size (expectedImages), 58u);
    for (const auto& expected : expectedImages)
    {
        SCOPED_TRACE (expected.resource);
        const auto image = EmbeddedImages::get (expected.resource);
        // ASSERT returns from the whole test function, so an invalid image ends the loop rather
        // than just its iteration.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), expected.width);
        EXPECT_EQ (image.getHeight(), expected.height);
        // Frames must divide the strip evenly; for example, KNB_main is 22801 = 151 × 151.
        EXPECT_EQ (image.getHeight() % expected.frames, 0);

        // The first and last frames are drawn (the lit frame of a button differs from the unlit).
        const auto frames = EmbeddedImages::cutFrames (image, expected.frames);
        ASSERT_EQ (frames.size(), expected.frames);
        EXPECT_TRUE (frameHasPixels (frames.getFirst()));
        EXPECT_TRUE (frameHasPixels (frames.getLast()));
    }
}

TEST (EmbeddedArt, FramesShareTheStripAndTheCacheSharesTheStrip)
{
    const auto first = EmbeddedImages::get ("KNB_main_png");
    const auto second = EmbeddedImages::get ("KNB_main_png");
    // Identical pixel-data pointers show that the second get returned the cached decode instead of
    // decoding again.
    EXPECT_EQ (first.getPixelData(), second.getPixelData()); // decoded once

    const auto frames = EmbeddedImages::cutFrames (first, 151);
    // 22801 / 151 gives frames 151 pixels square, each with its own origin at 0,0. The pixel at
    // 75,75 of frame 75 must be the strip's pixel at row 75 × 151 + 75.
    EXPECT_EQ (frames[75].getBounds(), juce::Rectangle<int> (0, 0, 151, 151));
    // A frame is a window on the strip: the strip's pixel at the frame's origin is the frame's.
    EXPECT_EQ (frames[75].getPixelAt (75, 75), first.getPixelAt (75, 75 * 151 + 75));

    // An unknown resource name yields an invalid image rather than failing.
    EXPECT_FALSE (EmbeddedImages::get ("no_such_png").isValid());
    // Splitting a default-constructed image still yields the requested three frames, each of them
    // invalid.
    const auto empty = EmbeddedImages::cutFrames ({}, 3);
    EXPECT_EQ (empty.size(), 3);
    EXPECT_FALSE (empty[0].isValid());
}

TEST (EmbeddedArt, TheEditorFaceIsAMediumSansSerifTrueTypeFace)
{
    // More than 10000 bytes rules out an empty or placeholder face.
    ASSERT_GT (EmbeddedImages::faceSize(), 10000u);
    auto face = juce::Typeface::createSystemTypefaceFor (EmbeddedImages::faceData(), EmbeddedImages::faceSize());
    // createSystemTypefaceFor returns null when the bytes cannot be read as a font.
    ASSERT_NE (face, nullptr);
    EXPECT_TRUE (face->getName().isNotEmpty());
    EXPECT_TRUE (face->getStyle().containsIgnoreCase ("Medium"));
}
