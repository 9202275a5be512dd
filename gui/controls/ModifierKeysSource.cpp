/*
 * Holds an optional replacement modifier query. refresh uses it when it is set and stores its
 * answer as the current modifiers.
 */
#include "ModifierKeysSource.h"

namespace ModifierKeysSource
{
namespace
{
Query current = nullptr;
}

juce::ModifierKeys refresh()
{
    if (current != nullptr)
        return juce::ModifierKeys::currentModifiers = current();
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}

void setQuery (Query query) { current = query; }
} // namespace ModifierKeysSource
