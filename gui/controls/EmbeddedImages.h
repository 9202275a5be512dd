#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's embedded images, by resource name ("KNB_main_png"). Decoding goes through the
// framework's image cache, so every control of one style shares one decoded strip.
namespace EmbeddedImages
{
// The decoded image of a resource; an empty image when no resource has that name.
juce::Image get (const char* resourceName);

// A strip cut into `count` frames of equal height stacked top to bottom (height / count in whole
// pixels). Frames share the strip's pixels; nothing is copied. An empty strip gives `count` empty
// frames.
juce::Array<juce::Image> cutFrames (const juce::Image& strip, int count);

// The embedded face of the editor.
const void* faceData();
size_t faceSize();
} // namespace EmbeddedImages
