#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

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

// Decodes the named images on several threads at once into the image cache, and returns them so
// that the caller keeps them alive while it builds its controls (which then find them decoded).
juce::Array<juce::Image> decodeInParallel (const juce::StringArray& resourceNames);

// Every embedded PNG resource's name.
juce::StringArray allImageNames();

// Decodes an image on a background thread and hands it to `done` on the message thread (unless
// `owner` is gone by then). For large decorative strips that need not hold up an editor's opening.
// The owner joins the returned thread before it goes, so no decoding outlives the plug-in.
std::thread decodeInBackground (const char* resourceName, juce::Component* owner, std::function<void (const juce::Image&)> done);

// The embedded face of the editor.
const void* faceData();
size_t faceSize();
} // namespace EmbeddedImages
