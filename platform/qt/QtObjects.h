// The Qt objects beneath the program's controls and components, for the tests that look at what
// Qt alone tells (fonts, frames, focus, dialogs). The program itself never includes this.
#pragma once

#include <QObject>
#include <QWidget>

#include "Controls.h"

QWidget& QtWidgetOf(const TControl& control);
QObject& QtObjectOf(const TComponent& component);

// The widget beneath a control as the Qt class of its kind (QLabel beneath a TLabel, and so on).
template <class TWidget>
TWidget* QtWidget(const TControl* control) {
    return qobject_cast<TWidget*>(&QtWidgetOf(*control));
}
