#include "Main.h"

void TForm1::Button1Click(QObject* /*sender*/) {}
