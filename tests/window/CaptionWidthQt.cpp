// The label's caption measured by Qt in the label's own font.
#include <QLabel>

#include "BackendTestSupport.h"
#include "qt/QtObjects.h"

int CaptionWidthAsDrawn(const TLabel& label) {
    const QLabel* widget = QtWidget<QLabel>(&label);
    return widget->fontMetrics().horizontalAdvance(widget->text());
}
