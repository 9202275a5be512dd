#pragma once

// Everything the preset store offers: the folder and its lock, the listing, the Default preset, the
// order and the settings kept inside the files.
#include "presets/DefaultPreset.h"
#include "presets/PresetFileIO.h"
#include "presets/PresetFolder.h"
#include "presets/PresetFolderLock.h"
#include "presets/PresetListing.h"
#include "presets/PresetNames.h"
#include "presets/PresetOrder.h"
#include "presets/PresetPipeline.h"
#include "presets/PresetSettingsWriter.h"
