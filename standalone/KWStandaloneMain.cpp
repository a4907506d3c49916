#include "KWStandaloneFilterApp.h"

// The program's entry point, compiled by the toolkit's standalone client into this target only,
// creates this application in place of the toolkit's own (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP).
JUCE_CREATE_APPLICATION_DEFINE (KWStandaloneFilterApp)
