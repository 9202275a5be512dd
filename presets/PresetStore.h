#pragma once

// Everything the preset store offers: the folder, the listing, the Default preset, the order and
// the settings kept inside the files.
#include "presets/DefaultPreset.h"
#include "presets/PresetFileIO.h"
#include "presets/PresetFolder.h"
#include "presets/PresetListing.h"
#include "presets/PresetNames.h"
#include "presets/PresetOrder.h"
#include "presets/PresetPipeline.h"
#include "presets/PresetSettingsWriter.h"
