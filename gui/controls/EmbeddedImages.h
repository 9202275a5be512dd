#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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

// An image being decoded in the background, for large decorative strips that need not hold up an
// editor's opening. Its owner polls it from its own timer: nothing is ever queued to the message
// thread, and an owner that goes away simply drops the handle, without waiting for the decode.
class PendingImage
{
public:
    PendingImage() = default;
    // Whether the image is there to take (also when it was taken from the cache at once).
    bool isReady() const;
    // The decoded image once ready (and now in the image cache); an empty image before.
    juce::Image take();

    struct State;

private:
    friend PendingImage decodeInBackground (const char*);
    std::shared_ptr<State> state;
};

// Starts decoding a resource on the module's one background decoder, unless the image cache has
// it already or a decode of it is under way, which it then joins: every pending image of one
// decode yields the same image. The decoder's thread lives until the module is unloaded, which
// waits for the one decode in progress; decodes that every owner abandoned before they started
// are skipped.
PendingImage decodeInBackground (const char* resourceName);

// The embedded face of the editor.
const void* faceData();
size_t faceSize();
} // namespace EmbeddedImages
