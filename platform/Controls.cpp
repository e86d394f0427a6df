#include "Controls.h"

TControl::TControl(TControl* parent, TNativeControl* native) : NativeControl(native) {
    if (parent != nullptr) parent->Own(this);
}

// The system destroys a window's children with it: they go first, so that each goes once.
TControl::~TControl() {
    while (!Owned.empty()) Owned.pop_back();
}
