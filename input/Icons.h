#pragma once
// Context icons around the selection.

#include "runtime/Instance.h"

// Every context icon derives from this group kind.
struct ObjIconParent : rt::Instance {};

// The control that resizes the table while it is held. Its drag comes with the context
// icons; the border follows it on the screen while it is the pointer's object.
struct ObjIconResizer : rt::Instance {};
