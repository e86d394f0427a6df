// The Win32 window beneath a control, for the tests that look at what the system alone tells
// (fonts, text extents, focus). The program itself never includes this.
#pragma once

#include "Controls.h"

struct HWND__;

HWND__* Win32HandleOf(const TControl& control);
