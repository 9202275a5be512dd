#pragma once

class PluginProcessor;

// What a new instance does with the preset store, once its parameters and listeners exist: run
// the construction pipeline on its preset folder (the result becomes presetFiles), then start from
// the preset that the state's stored preset index names (the Default preset, entry 0, for a fresh
// state) and put that state into both A/B slots with slot 0 live. When that preset cannot be read,
// the instance keeps the state it was built with and both slots stay empty.
void restoreStartState (PluginProcessor& processor);
