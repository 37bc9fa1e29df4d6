#pragma once

class QWidget;

// Lets a window whose content is taller or wider than a small screen (1024 x 768) still be
// used there: everything of its top-level box layout except the last row (the OK and Cancel
// buttons) goes into a scroll area, so the window may be made smaller than its content
// while its buttons stay in view; the window then opens at its natural size, bounded by the
// screen's free area, its frame (title bar included) kept on the screen as it is placed. A
// window without a box layout of at least two rows is left alone.
void fitDialogToScreen(QWidget *window);
