#pragma once

#include <QIcon>
#include <QPixmap>

namespace quillet {

// Icon 128, the program's own: a sheet of coded rows with an assessment bar, and a
// quill. The same drawing ships as quillet.svg for the desktop.
QPixmap ApplicationIconPixmap(int size);
QIcon ApplicationIcon();

} // namespace quillet
