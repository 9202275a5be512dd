#pragma once

#include <juce_core/juce_core.h>

// Starts a program that outlives its caller and is never its child: the desktop's document opener
// runs as long as it likes without leaving a zombie process in the host. The arguments go to the
// program as they are, without a shell. The program inherits none of the host's descriptors: it
// gets /dev/null as 0-2, an empty signal mask and every signal at its default action, whatever the
// host opened, blocked or ignored. Returns false when the program could not be started.
bool launchDetached (const juce::StringArray& command);

// Opens a document with the desktop's default application (xdg-open).
bool openWithDesktop (const juce::File& document);

// Opens an address (a web page, say) with the desktop's default application (xdg-open).
bool openAddressWithDesktop (const juce::URL& address);
