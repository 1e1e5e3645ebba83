/*
 * Passes the platform and the box's template to the Dialog base.
 */
#include "forms/AboutBox.h"

#include "resources/Resources.h"

namespace quillet {

AboutBox::AboutBox(Platform& platform) : Dialog(platform, kAboutBoxTemplate) {}

} // namespace quillet
