#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The real-time modifier-key query asks the windowing system, which needs a display. Controls
// refresh the modifier state through this hook so that tests can stand in for the keyboard.
namespace ModifierKeysSource
{
using Query = juce::ModifierKeys (*)();

// Refreshes juce::ModifierKeys::currentModifiers from the keyboard (or from the test's query).
juce::ModifierKeys refresh();

// Replaces the query; nullptr restores the windowing system's.
void setQuery (Query query);
} // namespace ModifierKeysSource
