/*
 * Checks a window's layout and returns each problem as a readable line. LayoutProblems starts at a
 * main window's central content and status bar parts, or at the whole window, and CheckContainer
 * walks down through visible children. Each child must lie inside its container and off a group
 * box caption, its text must fit, table columns must fit, and sibling pairs must not overlap
 * unless a click label lies over a button. Tab and stacked widgets are checked only at their
 * current page, so OnEveryPage switches through every combination of tab pages and runs a check on
 * each. UnreachableControls separately follows each named control up its parents to find parts
 * that are cut away.
 */
#include "layout_check.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

#include "ui/common/control_table.h"

namespace lq::ui::test {

namespace {

// Names a control in a problem line: its object name, or its class name when it has none, followed
// by the quoted text of a button or label so it can be found on screen.
QString Name(const QWidget* w) {
  const QString name =
      w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w))
    return name + QStringLiteral(" \"") + b->text() + QLatin1Char('"');
  if (const auto* l = qobject_cast<const QLabel*>(w))
    return name + QStringLiteral(" \"") + l->text() + QLatin1Char('"');
  return name;
}

// The part of a group box its caption takes.
QRect CaptionRect(const QGroupBox* group) {
  // An untitled group box has no caption; the empty rect is invalid, so CheckContainer skips the
  // caption test.
  if (group->title().isEmpty()) return {};
  // The option is filled as the group box paints itself, with the check box when it is checkable,
  // so the style reports the label where it is really drawn.
  QStyleOptionGroupBox option;
  option.initFrom(group);
  option.text = group->title();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (group->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
  option.textAlignment = group->alignment();
  return group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
}

// Controls a user meets inside `container`: its visible children, except the inner parts of
// composite controls (scroll bars of a list, the line of a drop-down box …).
QList<QWidget*> Controls(QWidget* container) {
  QList<QWidget*> list;
  for (QObject* child : container->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // Hidden children and separate top-level windows take no room in this container, so they are
    // neither bounds-checked nor compared for overlap.
    if (w == nullptr || w->isWindow() || !w->isVisible()) continue;
    if (w->objectName().startsWith(QStringLiteral("qt_"))) continue;  // Qt's own parts
    list << w;
  }
  return list;
}

// Whether the checker looks inside `w` for further controls.
bool IsContainer(const QWidget* w) {
  // These kinds keep their children as their own inner parts; scroll areas and tab and stacked
  // widgets are handled in CheckContainer before this is asked.
  if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
      qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
      qobject_cast<const QToolBar*>(w) || qobject_cast<const QStatusBar*>(w))
    return false;
  return true;
}

// A transparent click label lies over the button it takes the clicks for.
bool MeantToOverlap(const QWidget* a, const QWidget* b) {
  // The order of the pair does not matter: a ClickLabel over a button in either position is
  // accepted.
  auto over_button = [](const QWidget* x, const QWidget* y) {
    return qobject_cast<const ClickLabel*>(x) != nullptr &&
           qobject_cast<const QAbstractButton*>(y) != nullptr;
  };
  return over_button(a, b) || over_button(b, a);
}

QString VisibleText(QString text) {
  // Drops the '&' that marks a shortcut letter, since it is not drawn as text.
  text.remove(QLatin1Char('&'));
  return text;
}

void CheckTextFits(QWidget* w, QStringList& problems) {
  const QFontMetrics fm = w->fontMetrics();
  int needed = 0;
  if (auto* label = qobject_cast<QLabel*>(w)) {
    // Empty labels, picture labels and rich text are skipped, because plain font metrics do not
    // measure them.
    if (label->text().isEmpty() || label->pixmap().isNull() == false) return;
    if (label->textFormat() == Qt::RichText) return;
    if (label->wordWrap()) {
      // Wrapped as the label wraps it, every line inside its height; where the label draws its
      // text itself (no text control), a word longer than a line is drawn past its edge.
      if (label->heightForWidth(label->width()) > label->height())
        problems << QStringLiteral("%1: wrapped text needs %2 px high, has %3")
                        .arg(Name(w))
                        .arg(label->heightForWidth(label->width()))
                        .arg(label->height());
      const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                        -label->margin());
      // A box one line wide and 2^20 px high lets the text wrap freely; the width it returns
      // exceeds the room only when a single word cannot be broken.
      const QRect used = fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap | Qt::AlignLeft,
                                         label->text());
      if (label->textInteractionFlags() == Qt::NoTextInteraction && used.width() > room.width())
        problems << QStringLiteral("%1: a word needs %2 px, has %3")
                        .arg(Name(w))
                        .arg(used.width())
                        .arg(room.width());
      return;
    }
    // A single-line label needs its text's advance plus margin and frame on both sides; e.g. 100
    // px of text with margin 2 and frame 1 needs 106 px.
    needed = fm.horizontalAdvance(label->text()) + 2 * label->margin() + 2 * label->frameWidth();
    if (label->height() < fm.height()) problems << Name(w) + QStringLiteral(": too low for its text");
  } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
    // A check box or radio button's size hint includes its indicator, so that hint is taken whole.
    needed = w->sizeHint().width();
  } else if (auto* button = qobject_cast<QPushButton*>(w)) {
    if (button->text().isEmpty()) return;
    needed = fm.horizontalAdvance(VisibleText(button->text())) + 6;
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // An editable combo shows typed text, so only fixed lists are measured, and the widest item
    // decides.
    if (combo->isEditable()) return;
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
      widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
    needed = widest + 22;  // the drop-down arrow
  } else {
    return;
  }
  // Each measured control is compared only on width, against its current geometry.
  if (needed > w->width())
    problems << QStringLiteral("%1: text needs %2 px, has %3").arg(Name(w)).arg(needed).arg(w->width());
}

// Every column of a list lies whole inside its visible area, as wide as its caption and its
// widest value.
void CheckColumnsFit(QTableView* table, QStringList& problems) {
  const QHeaderView* header = table->horizontalHeader();
  const QAbstractItemView* view = table;
  for (int c = 0; c < header->count(); ++c) {
    if (header->isSectionHidden(c)) continue;
    const QString column = QStringLiteral("%1, column %2").arg(Name(table)).arg(c);
    const int width = table->columnWidth(c);
    // columnViewportPosition is negative when the table is scrolled past the column's start, which
    // counts as leaving the visible area, as does a right edge past the viewport.
    const int left = table->columnViewportPosition(c);
    if (left < 0 || left + width > table->viewport()->width())
      problems << QStringLiteral("%1 (%2..%3) leaves the visible %4 px")
                      .arg(column)
                      .arg(left)
                      .arg(left + width)
                      .arg(table->viewport()->width());
    // A hidden header sets no width; otherwise the wider of the caption's hint and the widest
    // cell's hint is needed, e.g. caption 60 and cells 80 need 80 px.
    const int needed =
        std::max(header->isHidden() ? 0 : header->sectionSizeHint(c), view->sizeHintForColumn(c));
    if (needed > width)
      problems << QStringLiteral("%1: text needs %2 px, has %3").arg(column).arg(needed).arg(width);
  }
}

// Checks one level of controls against `area` in the container's coordinates, then descends; every
// call here passes the container's own rect.
void CheckContainer(QWidget* container, const QRect& area, QStringList& problems) {
  const QList<QWidget*> controls = Controls(container);
  QRect caption;
  if (auto* group = qobject_cast<QGroupBox*>(container)) caption = CaptionRect(group);
  for (QWidget* w : controls) {
    const QRect g = w->geometry();
    // geometry() is already in the container's coordinates, so it is compared with `area`
    // directly.
    if (!area.contains(g))
      problems << QStringLiteral("%1 (%2,%3 %4x%5) leaves %6 (%7x%8)")
                      .arg(Name(w))
                      .arg(g.x())
                      .arg(g.y())
                      .arg(g.width())
                      .arg(g.height())
                      .arg(Name(container))
                      .arg(area.width())
                      .arg(area.height());
    if (caption.isValid() && caption.intersects(g))
      problems << QStringLiteral("%1 covers the caption of %2").arg(Name(w), Name(container));
    CheckTextFits(w, problems);
    if (auto* table = qobject_cast<QTableView*>(w)) CheckColumnsFit(table, problems);
  }
  // Each unordered pair is compared once, so n controls give n(n-1)/2 tests; e.g. 4 controls give
  // 6.
  for (qsizetype i = 0; i < controls.size(); ++i)
    for (qsizetype j = i + 1; j < controls.size(); ++j)
      if (controls[i]->geometry().intersects(controls[j]->geometry()) &&
          !MeantToOverlap(controls[i], controls[j]))
        problems << QStringLiteral("%1 and %2 overlap").arg(Name(controls[i]), Name(controls[j]));

  // Descent starts only after the whole level is checked, so a container's problems are listed
  // before its children's.
  for (QWidget* w : controls) {
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      // The current page fills the tab control's page area.
      if (QWidget* page = tabs->currentWidget()) CheckContainer(page, page->rect(), problems);
      continue;
    }
    if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
      if (QWidget* page = stack->currentWidget()) CheckContainer(page, page->rect(), problems);
      continue;
    }
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
      // What a scroll area holds is all within reach by scrolling: its whole content counts.
      if (QWidget* content = scroll->widget()) CheckContainer(content, content->rect(), problems);
      continue;
    }
    // Plain widgets and group boxes are searched further; the kinds IsContainer excludes stop the
    // descent.
    if (IsContainer(w)) CheckContainer(w, w->rect(), problems);
  }
}

}  // namespace

QStringList LayoutProblems(QWidget* window) {
  QStringList problems;
  // For a main window only its central content and status bar parts are checked; toolbars and the
  // window frame are not.
  if (auto* main = qobject_cast<QMainWindow*>(window)) {
    QWidget* central = main->centralWidget();
    // A central scroll area: its whole content is within reach.
    if (auto* scroll = qobject_cast<QScrollArea*>(central)) central = scroll->widget();
    if (central != nullptr) CheckContainer(central, central->rect(), problems);
    // Only a status bar that is a direct child counts, and each visible part is checked within
    // itself, not against the bar.
    if (QStatusBar* bar = main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
        bar && bar->isVisible())
      for (QWidget* part : Controls(bar)) CheckContainer(part, part->rect(), problems);
    return problems;
  }
  CheckContainer(window, window->rect(), problems);
  return problems;
}

namespace {

// Calls `check` once for every combination of tab pages under `root`, outer pages first.
void VisitPages(QWidget* root, const QString& path, const std::function<void(const QString&)>& check) {
  QTabWidget* tabs = nullptr;
  // Picks the first visible tab widget with no other tab widget between it and `root`, so outer
  // tabs are switched first and inner ones are reached by recursing into each page.
  for (QTabWidget* t : root->findChildren<QTabWidget*>()) {
    if (!t->isVisible()) continue;
    bool nested = false;
    for (QWidget* p = t->parentWidget(); p != nullptr && p != root; p = p->parentWidget())
      nested = nested || qobject_cast<QTabWidget*>(p) != nullptr;
    if (!nested) {
      tabs = t;
      break;
    }
  }
  // With no tabs left below, the current combination of pages is complete and is checked once
  // under its path.
  if (tabs == nullptr) {
    check(path);
    return;
  }
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    // Events are processed so the new page is shown and laid out before it is searched; pages not
    // shown fail the visibility filters.
    QCoreApplication::processEvents();
    VisitPages(tabs->widget(i), path + QLatin1Char('/') + tabs->tabText(i), check);
  }
  // Leaves the tabs on their first page after the walk.
  tabs->setCurrentIndex(0);
}

}  // namespace

QStringList OnEveryPage(QWidget* window, const QString& what,
                        const std::function<QStringList(QWidget*)>& check) {
  QStringList all;
  // `check` always gets the whole window, not the page, so it sees the current tab selection as
  // shown; each problem is prefixed with the page path.
  VisitPages(window, what, [&](const QString& path) {
    for (const QString& problem : check(window)) all << path + QStringLiteral(": ") + problem;
  });
  return all;
}

QStringList UnreachableControls(QWidget* window) {
  QStringList problems;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // Only named, visible, non-window widgets are tracked; Qt's own qt_ parts are skipped.
    if (w->objectName().isEmpty() || w->objectName().startsWith(QStringLiteral("qt_")) || w->isWindow() ||
        !w->isVisible())
      continue;
    // Up through its parents: at each, the part of the control still shown must be all of it,
    // except that a scroll area's content is reached by scrolling, and the scroll area itself
    // must then be reachable in its turn.
    QRect rect(QPoint(0, 0), w->size());
    const QWidget* at = w;
    QString lost;
    // Stops at the first loss found, so each control gets at most one problem line.
    while (at != window && lost.isEmpty()) {
      const QWidget* parent = at->parentWidget();
      if (parent == nullptr) break;
      // The rect is carried into the parent's coordinates at each step; e.g. a 50x20 control at
      // (300,10) in a 320-wide parent becomes (300,10 50x20), which the parent cuts.
      rect.translate(at->pos());
      // When the parent is a scroll area's viewport and `at` is its content, the control need only
      // lie inside the content; the walk then jumps to the scroll area with its full size.
      if (auto* viewport_owner = qobject_cast<const QScrollArea*>(parent->parentWidget());
          viewport_owner != nullptr && viewport_owner->viewport() == parent &&
          viewport_owner->widget() == at) {
        // Translating back by the content's position gives the rect in content coordinates again.
        if (!at->rect().contains(rect.translated(-at->pos())))
          lost = QStringLiteral("outside what %1 scrolls to").arg(Name(viewport_owner));
        at = viewport_owner;
        rect = QRect(QPoint(0, 0), at->size());
        continue;
      }
      if (!parent->rect().contains(rect))
        lost = QStringLiteral("(%1,%2 %3x%4) cut by %5 (%6x%7)")
                   .arg(rect.x())
                   .arg(rect.y())
                   .arg(rect.width())
                   .arg(rect.height())
                   .arg(Name(parent))
                   .arg(parent->width())
                   .arg(parent->height());
      at = parent;
    }
    if (!lost.isEmpty()) problems << Name(w) + QStringLiteral(": ") + lost;
  }
  return problems;
}

}  // namespace lq::ui::test
