// Compiled by the test core.layers.UpwardIncludeDoesNotBuild with the store
// layer's include path: the history layer sits above the store, so its
// header must not be found.
#include "core/history/BookHistory.h"
