#pragma once
// A window whose content cannot shrink below a size a small screen still has room for: the
// content sits in a frameless scroll area that fills the window. At the content's own size or
// larger the window looks as the content alone; made smaller (a small screen, a large scale
// factor) it shows scroll bars and the user scrolls to what lies beyond.
class QScrollArea;
class QWidget;

namespace lq::ui {

// Puts `content` into a scroll area that fills `window` (a window without a layout of its own)
// and gives it the margins the window's own layout would have had. Returns the scroll area.
QScrollArea* ScrollWhenCramped(QWidget* window, QWidget* content);

// A frameless scroll area holding `content`, for a main window's central widget.
QScrollArea* ContentScrollArea(QWidget* content, QWidget* parent);

}  // namespace lq::ui
